#include "memedit/core/Form1.h"

#include "memedit/core/CharTable.h"
#include "memedit/core/ColumnFit.h"
#include "memedit/core/SharedState.h"
#include "memedit/core/StateFilePort.h"
#include "platform/serial/CommPort.h"
#include "platform/text/TextFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Progress.h"
#include "platform/ui/Timer.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <sstream>

namespace memedit {

namespace {

constexpr int kProgressBoxWidth = 60;

QString fromUtf8(const std::string &s) {
  return QString::fromStdString(s);
}

QString stateFilePath() {
  return QDir(platform::CommPort::programDir()).filePath(kStateFileName);
}

} // namespace

Form1::Form1(QWidget *parent) : QMainWindow(parent) {
  createControls();
  Form_Load();
  resizeToStartSize();
}

Form1::~Form1() = default;

// ---- Controls as the window is designed ---------------------------------------------------

void Form1::createControls() {
  setWindowTitle(QStringLiteral("QZ-K3 Memory Editor"));
  MSComm1 = new platform::CommPort(this);
  MSComm1->setInBufferSize(kInBufferSize);
  MSComm1->setOutBufferSize(kOutBufferSize);

  SIRIAL_TIMER = new platform::IntervalTimer(this);
  SIRIAL_TIMER->setInterval(kReplyTimeoutMs);
  connect(SIRIAL_TIMER, &platform::IntervalTimer::timer, this, &Form1::SIRIAL_TIMER_Timer);

  auto *central = new QWidget(this);
  auto *layout = new QVBoxLayout(central);
  TabStrip1 = new QTabBar(central);
  layout->addWidget(TabStrip1);
  createMemoryPage();
  layout->addWidget(A_FRAME[0], 1);

  auto *progressRow = new QHBoxLayout;
  Progress = new QLineEdit(QStringLiteral("0%"), central);
  Progress->setObjectName(QStringLiteral("Progress"));
  // The percentage is the program's to write: typing into the box changes nothing.
  Progress->setReadOnly(true);
  Progress->setFixedWidth(kProgressBoxWidth);
  ProgressBar1 = new platform::PlainProgressBar(central);
  progressRow->addWidget(Progress);
  progressRow->addWidget(ProgressBar1, 1);
  layout->addLayout(progressRow);
  setCentralWidget(central);

  createPages();
  createFileMenu();
  createComPortMenu();
  createTransferMenu();
  createFontControls(progressRow);
}

void Form1::createMemoryPage() {
  auto *frame = new QWidget;
  frame->setObjectName(QStringLiteral("A_FRAME_0"));
  A_FRAME[0] = frame;
  TabStrip1->addTab(QStringLiteral("Memory"));

  auto *layout = new QVBoxLayout(frame);
  MSFlexGrid1 = new platform::FlexGrid(frame);
  MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
  MSFlexGrid1->setRows(kGridRowCount);
  MSFlexGrid1->setCols(kColumnCount);
  MSFlexGrid1->setFixedRows(1);
  MSFlexGrid1->setFixedCols(1);
  layout->addWidget(MSFlexGrid1, 1);

  auto *buttons = new QHBoxLayout;
  const auto button = [&](const char *name, const char *caption, void (Form1::*handler)()) {
    auto *b = new QPushButton(QString::fromLatin1(caption), frame);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, handler);
    buttons->addWidget(b);
    return b;
  };
  READ_Botton = button("READ_Botton", "Memory Read", &Form1::READ_Botton_Click);
  WRITE_Botton = button("WRITE_Botton", "Memory Write", &Form1::WRITE_Botton_Click);
  MEM_ONE_READ = button("MEM_ONE_READ", "One Memory Read", &Form1::MEM_ONE_READ_Click);
  MEM_ONE_WRITE = button("MEM_ONE_WRITE", "One Memory Write", &Form1::MEM_ONE_WRITE_Click);
  createEditingControls(frame, buttons);
  buttons->addStretch(1);
  layout->addLayout(buttons);
}

void Form1::createComPortMenu() {
  MenuComPort = menuBar()->addMenu(QStringLiteral("COMPort(&C)"));
  MenuComPort->setObjectName(QStringLiteral("MenuComPort"));
  for (int n = 1; n <= kComPortCount; ++n) {
    QAction *item = MenuComPort->addAction(QStringLiteral("COM%1").arg(n));
    item->setObjectName(QStringLiteral("MenuSetCom_%1").arg(n));
    item->setCheckable(true);
    MenuSetCom[n] = item;
    // The handler alone decides the check marks, so undo the menu's own toggle first.
    connect(item, &QAction::triggered, this, [this, item, n] {
      item->setChecked(!item->isChecked());
      MenuSetCom_Click(n);
    });
  }
}

// ---- Set-up ---------------------------------------------------------------------------------

// The set-up, in a fixed order: each page presets its boxes at its numbered place, since some
// presets run click behaviour that relies on what the steps before them built.
void Form1::Form_Load() {
  SharedState &s = shared();
  // 1. The identification command of the clone link.
  IdCommand = identCommand();
  // 2. No communication event when the send buffer drains.
  MSComm1->setSThreshold(0);
  // 3. DualMap is a constant table of the channel layout.
  // 4. No bank slider has the focus; no channel opened for editing; COM1.
  FocusBank = kNoFocusBank;
  s.EditIndex = 0;
  s.ComPortNo = 1;
  // 5. Empty progress bar.
  ProgressBar1->setValue(0);
  // 6. StepList, ToneList, DcsList, CarrierList and TvSoundFreq are constant tables.
  // 7. Headings of columns 1 to 12.
  writeHeadings();
  // 8. Per-channel start values.
  s.setChannelStartValues();
  // 9. Column widths.
  setColumnWidths();
  // 10. CharTable is built on its first use.
  (void)CharTable();
  // 11. Row labels, unless the bank page is shown or the bank sizes do not total 1,000.
  if (TabStrip1->currentIndex() != 1 && totalMemValue() == kBankChannelTotal)
    writeRowLabels();
  // 12. One-touch keys.
  presetOneTouchBoxes();
  // 13. One-touch bank positions 0 to 9 stand for banks 0 to 9.
  BankMap = defaultBankMap();
  // 14. DTMF timings.
  presetDtmfBoxes();
  // 15. Keyboard order of the bank sliders.
  presetBankSliderTabOrder();
  // 16. The BUG rows, then the CALL rows.
  writeDefaultRows();
  // 17. Set-mode boxes.
  presetSetModeBoxes();
  // 18. SetModeCodes is a constant table.
  // 19. Force the Japanese pass of the captions.
  CurLanguage = kLanguageEnglish;
  ApplyLanguage(kLanguageJapanese);
  // 20. Scan timer off; no tab chosen yet.
  ScanTimerOn = 0;
  CurTab = 0;
  // 21. Current cell row 1, columns 12 back to 1 selected.
  selectRowAcross(1);
  // 22. The port of the last session.
  (void)LoadComPort();
  // 23. English captions and lists.
  selectEnglishInLanguageBox();
}

void Form1::writeHeadings() {
  const int savedRow = MSFlexGrid1->row();
  for (int c = 1; c < kColumnCount; ++c)
    MSFlexGrid1->setTextMatrix(0, c, fromUtf8(kColumnHeadings[c]));
  MSFlexGrid1->setRow(savedRow);
}

void Form1::setColumnWidths() {
  for (int c = 0; c < kColumnCount; ++c)
    MSFlexGrid1->setColWidth(c, fittedColumnWidth(*MSFlexGrid1, c));
}

void Form1::writeRowLabels() {
  const BankSizes sizes = bankSizes();
  const int savedRow = MSFlexGrid1->row();
  const int savedRowSel = MSFlexGrid1->rowSel();
  const bool redraw = MSFlexGrid1->redraw();
  MSFlexGrid1->setRedraw(false);
  const std::vector<std::string> labels = rowLabels(sizes);
  for (int r = 1; r <= kLastRow; ++r)
    MSFlexGrid1->setTextMatrix(r, kColLabel, fromUtf8(labels[r]));
  MSFlexGrid1->setRow(savedRow);
  MSFlexGrid1->setCol(kColName);
  MSFlexGrid1->setRowSel(savedRowSel);
  MSFlexGrid1->setColSel(kColFreq);
  MSFlexGrid1->setRedraw(redraw);
}

void Form1::writeDefaultRows() {
  for (const auto &[row, channel] : defaultRows())
    showChannelInRow(row, channel);
}

void Form1::selectRowAcross(int row) {
  MSFlexGrid1->setRow(row);
  MSFlexGrid1->setCol(kColName);
  MSFlexGrid1->setColSel(kColFreq);
}

// ---- COM port -------------------------------------------------------------------------------

void Form1::showComPortCheck(int checkedItem) {
  for (int n = 1; n <= kComPortCount; ++n)
    MenuSetCom[n]->setChecked(n == checkedItem);
}

// Only the head of the file up to its port line is read; a file longer than any state file can
// be counts as unreadable.
int Form1::LoadComPort() {
  StateFilePort port = unreadableStateFile();
  // Read the way every file is read: only a regular file, never waiting on a FIFO or device.
  const platform::text::ReadFileResult file =
      platform::text::readWholeFile(stateFilePath(), kMaxStateFileBytes);
  if (file.error == platform::text::ReadFileError::None) {
    std::istringstream in(file.bytes);
    port = comPortFromStateFile(in);
  }
  shared().ComPortNo = static_cast<std::int16_t>(port.comPortNo);
  if (port.checkedItem > 0)
    showComPortCheck(port.checkedItem);
  return port.readOk ? 1 : 0;
}

void Form1::MenuSetCom_Click(int index) {
  if (TusinState != 0 || index < 1 || index > kComPortCount)
    return;
  HandlerScope scope(*this); // the message box below runs the event loop
  showComPortCheck(index);
  shared().ComPortNo = static_cast<std::int16_t>(index);
  SaveFileName = stateFilePath();
  // The port choice holds whether or not its record in the state file could be written.
  if (!WriteMemoryFile())
    MsgResult = platform::MsgBox(QStringLiteral("Save File Error"), platform::vbOKOnly,
                                 QStringLiteral(" Error"), this);
}

// ---- Closing --------------------------------------------------------------------------------

void Form1::closeEvent(QCloseEvent *event) {
  if (!unloadStarted) {
    unloadStarted = true;
    Form_Unload();
  }
  event->accept();
}

} // namespace memedit
