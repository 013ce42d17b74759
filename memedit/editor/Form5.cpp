#include "memedit/editor/Form5.h"

#include "memedit/core/Form1.h"
#include "memedit/core/SharedState.h"
#include "memedit/editor/GroupBlock.h"
#include "platform/serial/CommPort.h"
#include "platform/serial/Exchange.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Twips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace memedit {

namespace {

constexpr int kLabelColTwips = 700;
constexpr int kSeparatorTwips = 20;
constexpr int kBankColTwips = 200;
constexpr int kRowTwips = 200;
constexpr int kGridWidthTwips = 10585;
constexpr int kGridHeightTwips = 2400;
constexpr int kDialogRightTwips = 2000;
constexpr int kDialogDownTwips = 1000;
constexpr int kDecades = 5;
constexpr int kBanksPerDecade = 10;

enum CellState { kNotMember = 0, kMember = 1, kBankOff = 2 };

const QColor kMemberBack(0, 0, 128);
const QColor kRedText(255, 0, 0);
const QColor kGreyBack(128, 128, 128);

bool isSeparator(int col) {
  return col > 0 && !bankOfGroupColumn(col).has_value();
}

} // namespace

Form5::Form5(Form1 &mainWindow) : QDialog(&mainWindow), form(mainWindow) {
  setWindowTitle(QStringLiteral("BANK-LINK Setting"));
  setModal(true);
  MSComm1 = new platform::CommPort(this);
  SIRIAL_TIMER = new platform::IntervalTimer(this);
  SIRIAL_TIMER->setInterval(kGroupReplyTimeoutMs);
  connect(SIRIAL_TIMER, &platform::IntervalTimer::timer, this, &Form5::SIRIAL_TIMER_Timer);
  platform::AbortCondition abort([this] { return stopping(); });
  abort.wakeOn(&form, &Form1::unloading);
  link = std::make_unique<platform::Link>(*MSComm1, *SIRIAL_TIMER, abort);
  // The dialog waits only 200 ms, but the radio may answer as late as the main window allows it:
  // a garbled line must stay quiet that long before a retry, and an owed answer is given up
  // only ten such times after its time-out, as in the main window.
  link->setSettleTime(std::chrono::milliseconds(kReplyTimeoutMs));
  // The main window's close takes the dialog with it.
  connect(&form, &Form1::unloading, this, &Form5::reject);

  auto *layout = new QVBoxLayout(this);
  auto *captions = new QHBoxLayout;
  captions->addSpacing(platform::twipsToPixelsX(kLabelColTwips));
  for (int d = 0; d < kDecades; ++d) {
    Label1[d] = new QLabel(QString::fromUtf8("BANK%1～%2")
                               .arg(d * kBanksPerDecade)
                               .arg(d * kBanksPerDecade + kBanksPerDecade - 1),
                           this);
    Label1[d]->setObjectName(QStringLiteral("Label1_%1").arg(d));
    captions->addWidget(Label1[d], 1);
  }
  layout->addLayout(captions);

  MSFlexGrid1 = new platform::FlexGrid(this);
  MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
  MSFlexGrid1->setRows(kGroupGridRows);
  MSFlexGrid1->setCols(kGroupGridCols);
  MSFlexGrid1->setFixedRows(1);
  MSFlexGrid1->setFixedCols(1);
  connect(MSFlexGrid1, &platform::FlexGrid::Click, this, &Form5::MSFlexGrid1_Click);
  layout->addWidget(MSFlexGrid1);

  auto *buttons = new QHBoxLayout;
  const auto button = [&](const char *name, const char *caption, void (Form5::*handler)()) {
    auto *b = new QPushButton(QString::fromLatin1(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, handler);
    buttons->addWidget(b);
    return b;
  };
  GROUP_WRITE = button("GROUP_WRITE", "Write", &Form5::GROUP_WRITE_Click);
  GROUP_READ = button("GROUP_READ", "Read", &Form5::GROUP_READ_Click);
  Command1 = button("Command1", "Clear", &Form5::Command1_Click);
  Command2 = button("Command2", "OK", &Form5::Command2_Click);
  layout->addLayout(buttons);
}

Form5::~Form5() = default;

void Form5::Form_Load() {
  IdCommand = identCommand();
  MSComm1->setRThreshold(0);
  MSComm1->setSThreshold(0);
  if (shared().AllSeq == 1)
    GROUP_READ_Click();
}

// ---- Grid -------------------------------------------------------------------------------------

void Form5::paintCell(int group, int bank, int state) {
  MSFlexGrid1->setRow(group + 1);
  MSFlexGrid1->setCol(groupColumnOfBank(bank));
  switch (state) {
  case kMember:
    MSFlexGrid1->setCellBackColor(kMemberBack);
    MSFlexGrid1->setCellForeColor(kRedText);
    break;
  case kBankOff:
    MSFlexGrid1->setCellBackColor(kGreyBack);
    MSFlexGrid1->setCellForeColor(kRedText);
    break;
  default: // the grid's own colours
    MSFlexGrid1->setCellBackColor(QColor());
    MSFlexGrid1->setCellForeColor(QColor());
    break;
  }
}

void Form5::layOutGrid() {
  for (int c = 0; c < kGroupGridCols; ++c)
    MSFlexGrid1->setColWidth(c, c == 0 ? kLabelColTwips
                                       : (isSeparator(c) ? kSeparatorTwips : kBankColTwips));
  for (int r = 0; r < kGroupGridRows; ++r)
    MSFlexGrid1->setRowHeight(r, kRowTwips);
  for (int b = 0; b < kBankCount; ++b)
    MSFlexGrid1->setTextMatrix(0, groupColumnOfBank(b), QString::number(b % kBanksPerDecade));
  for (int g = 0; g < kGroupCount; ++g)
    MSFlexGrid1->setTextMatrix(g + 1, 0, QString::fromLatin1(groupLabel(g)));
  MSFlexGrid1->setFixedSize(platform::twipsToPixelsX(kGridWidthTwips),
                            platform::twipsToPixelsY(kGridHeightTwips));
}

void Form5::placeBesideMainWindow() {
  const QPoint corner = form.pos();
  move(corner + QPoint(platform::twipsToPixelsX(kDialogRightTwips),
                       platform::twipsToPixelsY(kDialogDownTwips)));
}

// Empty banks get grey columns and lose their memberships; the others show theirs.
void Form5::showBankColumns(const BankMapArray &bankList) {
  SharedState &s = shared();
  for (int b = 0; b < kBankCount; ++b) {
    bool listed = false;
    for (const std::uint8_t bank : bankList)
      listed = listed || bank == b;
    s.BankOff[b] = listed ? 0 : 1;
    if (s.BankOff[b] == 1)
      for (int g = 0; g < kGroupCount; ++g)
        paintCell(g, b, kBankOff);
  }
  RepaintGroupGrid();
}

// A grid click during a transfer would leave half-old groups in the radio: it is ignored.
void Form5::MSFlexGrid1_Click() {
  if (COM_TYPE != 0)
    return;
  const auto group = groupOfGridRow(MSFlexGrid1->row());
  const auto bank = bankOfGroupColumn(MSFlexGrid1->col());
  if (!group || !bank || shared().BankOff[*bank] == 1)
    return;
  std::uint8_t &member = shared().GroupMatrix[*group][*bank];
  member = member != 0 ? 0 : 1;
  paintCell(*group, *bank, member == 1 ? kMember : kNotMember);
}

void Form5::Command1_Click() {
  if (COM_TYPE != 0)
    return;
  MSFlexGrid1->setRedraw(false);
  for (auto &group : shared().GroupMatrix)
    group.fill(0);
  for (int b = 0; b < kBankCount; ++b)
    if (shared().BankOff[b] == 0)
      for (int g = 0; g < kGroupCount; ++g)
        paintCell(g, b, kNotMember);
  MSFlexGrid1->setRedraw(true);
}

void Form5::Command2_Click() {
  if (COM_TYPE != 0)
    return;
  accept();
}

// Banks without channels keep their grey and lose their memberships.
void Form5::RepaintGroupGrid() {
  SharedState &s = shared();
  for (int b = 0; b < kBankCount; ++b)
    for (int g = 0; g < kGroupCount; ++g) {
      if (s.BankOff[b] == 1)
        s.GroupMatrix[g][b] = 0;
      else
        paintCell(g, b, s.GroupMatrix[g][b] == 1 ? kMember : kNotMember);
    }
}

// ---- Closing ----------------------------------------------------------------------------------

// However the dialog closes (OK, its close box, Escape, the main window's close, or the end of
// read-all's run), a running transfer stops at once, and the port is let go before the close
// returns. The wait of that transfer is still on the stack and unwinds only once the event that
// closed the dialog has been handled; meanwhile a transfer of the main window may already start
// on the same device, which the dialog's open port would keep from it. The unwinding wait finds
// the port closed and the abort set: it ends as stopped, and nothing of the dialog opens the port
// again, since every further step asks the abort first.
void Form5::done(int result) {
  closed = true;
  if (COM_TYPE != 0) {
    closing = true;
    link->wakeUp();
  }
  closePort();
  QDialog::done(result);
}

} // namespace memedit
