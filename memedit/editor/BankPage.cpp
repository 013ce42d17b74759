/*
 * Builds and runs the bank-size page: fifty sliders, each paired with a text box, laid out in five
 * columns of ten. Below them sit a read-only total and the transfer, step and reset buttons.
 * setSize keeps each slider, its box and the held array in step. held records the last accepted
 * size per bank, so a change made while TusinState shows a transfer can be snapped back. The total
 * is recounted from the box texts and decides both its red colour and whether Bank Write is
 * enabled. FocusBank on the main window records which slider Up and Down act on.
 */
#include "memedit/editor/BankPage.h"

#include "memedit/core/ChannelLayout.h"
#include "memedit/core/Form1.h"
#include "memedit/editor/BankRules.h"
#include "platform/ui/TextBox.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace memedit {

namespace {

constexpr int kBanksPerColumn = 10;
// 50 / 10 gives 5 columns.
constexpr int kBankColumns = kBankCount / kBanksPerColumn;
constexpr int kLargeStep = 5;
constexpr int kBoxWidth = 48;
constexpr int kSliderWidth = 120;
constexpr int kTotalWidth = 64;
const QColor kTotalRed(255, 0, 0);

QLabel *heading(const QString &text, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

} // namespace

BankPage::BankPage(Form1 &f, QWidget *parent) : QWidget(parent), form(f) {
  setObjectName(QStringLiteral("A_FRAME_1"));
  auto *outer = new QVBoxLayout(this);
  auto *caption = new QLabel(QStringLiteral("Bank Setting"), this);
  outer->addWidget(caption);

  // Five columns of ten: bank b stands under heading 10 * (b / 10), in the row headed b % 10.
  auto *grid = new QGridLayout;
  for (int r = 0; r < kBanksPerColumn; ++r)
    grid->addWidget(heading(QString::number(r), this), r + 1, 0);
  for (int c = 0; c < kBankColumns; ++c)
    grid->addWidget(heading(QString::number(c * kBanksPerColumn), this), 0, 1 + 2 * c, 1, 2);
  const BankSizes start = defaultBankSizes();
  for (int b = 0; b < kBankCount; ++b) {
    auto *slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(QStringLiteral("Slider1_%1").arg(b));
    slider->setRange(0, kMaxBankSize);
    slider->setSingleStep(1);
    slider->setPageStep(kLargeStep);
    slider->setMinimumWidth(kSliderWidth);
    // Set before valueChanged is connected, so no handler runs for the start value.
    slider->setValue(start[b]);
    // Lets eventFilter see this slider's focus-in and record it in FocusBank.
    slider->installEventFilter(this);
    connect(slider, &QSlider::valueChanged, this, [this, b](int value) { sliderMoved(b, value); });
    Slider1[b] = slider;

    auto *box = new platform::TextBox(this);
    box->setText(QString::number(start[b]));
    box->setObjectName(QStringLiteral("Text1_%1").arg(b));
    box->setFixedWidth(kBoxWidth);
    // The box goes on with whatever key Text1_KeyPress returns, and 0 means the key is dropped.
    connect(box, &platform::TextBox::KeyPress, this,
            [this, b](int *keyAscii) { *keyAscii = Text1_KeyPress(b, *keyAscii); });
    connect(box, &platform::TextBox::LostFocus, this, [this, b] { Text1_LostFocus(b); });
    Text1[b] = box;
    // held starts at the start size, so a snap-back before any edit restores it.
    held[b] = start[b];

    // Example: bank 23 lands in grid row 1 + 3 = 4, slider column 1 + 2 * 2 = 5, box column 6.
    const int row = 1 + b % kBanksPerColumn;
    const int col = 1 + 2 * (b / kBanksPerColumn);
    grid->addWidget(slider, row, col);
    grid->addWidget(box, row, col + 1);
  }
  outer->addLayout(grid);

  auto *bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel(QStringLiteral("Total"), this));
  // showTotal replaces this text at the end of the constructor.
  Total_Mem = new QLineEdit(QStringLiteral("1000"), this);
  Total_Mem->setObjectName(QStringLiteral("Total_Mem"));
  Total_Mem->setReadOnly(true); // Total_Mem_KeyPress: every key is discarded
  Total_Mem->setFixedWidth(kTotalWidth);
  bottom->addWidget(Total_Mem);
  const auto button = [&](const char *name, const char *text) {
    auto *b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::fromLatin1(name));
    bottom->addWidget(b);
    return b;
  };
  WRITE_BANK = button("WRITE_BANK", "Bank Write");
  READ_BANK = button("READ_BANK", "Bank Read");
  BANK_UP[kBankUp] = button("BANK_UP_0", "Up");
  BANK_UP[kBankDown] = button("BANK_UP_1", "Down");
  Bank_Clear = button("Bank_Clear", "Reset");
  GROUP_SET = button("GROUP_SET", "Bank_Link");
  bottom->addStretch(1);
  outer->addLayout(bottom);
  outer->addStretch(1);

  connect(WRITE_BANK, &QPushButton::clicked, this, &BankPage::WRITE_BANK_Click);
  connect(READ_BANK, &QPushButton::clicked, this, &BankPage::READ_BANK_Click);
  for (int i = 0; i < 2; ++i)
    connect(BANK_UP[i], &QPushButton::clicked, this, [this, i] { BANK_UP_Click(i); });
  connect(Bank_Clear, &QPushButton::clicked, this, &BankPage::Bank_Clear_Click);
  connect(GROUP_SET, &QPushButton::clicked, this, [this] { (void)GROUP_SET_Click(); });
  showTotal(bankTotalOf(start));
}

bool BankPage::busy() const {
  return form.TusinState != 0;
}

// ---- Sizes from code --------------------------------------------------------------------------

BankSizes BankPage::sizes() const {
  BankSizes s{};
  for (int b = 0; b < kBankCount; ++b)
    s[b] = Slider1[b]->value();
  return s;
}

void BankPage::setSize(int b, int size) {
  // The flag makes sliderMoved ignore the valueChanged that this setValue emits.
  settingFromCode = true;
  Slider1[b]->setValue(size);
  settingFromCode = false;
  // Read back from the slider rather than taken from size, so held and the box get the value as
  // the slider clamped it to 0..kMaxBankSize.
  held[b] = Slider1[b]->value();
  Text1[b]->setText(QString::number(held[b]));
}

void BankPage::applySizes(const BankSizes &s) {
  for (int b = 0; b < kBankCount; ++b)
    setSize(b, s[b]);
}

// Sums what the boxes show, through numericValueOfText, rather than the slider values.
void BankPage::recount() {
  std::int64_t total = 0;
  for (const platform::TextBox *box : Text1)
    total += numericValueOfText(box->text().toStdString());
  showTotal(total);
}

void BankPage::showTotal(std::int64_t total) {
  Total_Mem->setText(QString::number(total));
  QPalette palette = Total_Mem->palette();
  // The normal text colour when the total passes isCompleteTotal, red otherwise.
  palette.setColor(QPalette::Text, isCompleteTotal(total)
                                       ? QApplication::palette(Total_Mem).color(QPalette::Text)
                                       : kTotalRed);
  Total_Mem->setPalette(palette);
  // Bank Write follows the same test, so an incomplete total cannot be written.
  WRITE_BANK->setEnabled(isCompleteTotal(total));
}

// Parsed back from the box, so the step buttons and totalIsComplete work from the last total
// shown.
std::int64_t BankPage::shownTotal() const {
  return numericValueOfText(Total_Mem->text().toStdString());
}

bool BankPage::totalIsComplete() const {
  return isCompleteTotal(shownTotal());
}

void BankPage::bankReset() {
  const BankSizes s = defaultBankSizes();
  applySizes(s);
  showTotal(bankTotalOf(s));
}

// ---- Handlers -----------------------------------------------------------------------------------

// Every value change the user makes lands here; changes from code are not the user's.
void BankPage::sliderMoved(int b, int value) {
  if (settingFromCode)
    return;
  if (busy()) { // snaps back: a transfer may be sending these sizes
    settingFromCode = true;
    // Restoring held emits valueChanged again; the flag keeps that from re-entering this handler.
    Slider1[b]->setValue(held[b]);
    settingFromCode = false;
    return;
  }
  held[b] = value;
  // Box and total follow the accepted slider value.
  Slider1_Click(b);
}

void BankPage::Slider1_Click(int b) {
  Text1[b]->setText(QString::number(Slider1[b]->value()));
  recount();
}

void BankPage::Slider1_GotFocus(int b) {
  form.FocusBank = static_cast<std::int16_t>(b);
}

void BankPage::applyBox(int b, int size, const std::string &text) {
  Text1[b]->setText(QString::fromStdString(text));
  setSize(b, size);
  recount();
}

int BankPage::Text1_KeyPress(int b, int keyAscii) {
  // While a transfer runs, every key is dropped.
  if (busy())
    return 0;
  // filterBoxKey decides from the key and the current text length whether to keep it, drop it, or
  // apply the box as on Enter.
  switch (filterBoxKey(keyAscii, static_cast<int>(Text1[b]->text().size()))) {
  case BoxKey::Accept:
    return keyAscii;
  case BoxKey::Discard:
    return 0;
  case BoxKey::Apply: {
    const AppliedBox box = applyBoxOnEnter(Text1[b]->text().toStdString());
    applyBox(b, box.size, box.text);
    // After applying, the key itself is handed back unchanged.
    return keyAscii;
  }
  }
  return 0;
}

void BankPage::Text1_LostFocus(int b) {
  if (busy()) { // whatever got into the box meanwhile is not an edit
    Text1[b]->setText(QString::number(held[b]));
    return;
  }
  // applyBoxOnLeave turns the typed text into a size and the text to show, which applyBox then
  // sets on the slider, the box and the total.
  const AppliedBox box = applyBoxOnLeave(Text1[b]->text().toStdString());
  applyBox(b, box.size, box.text);
}

void BankPage::BANK_UP_Click(int index) {
  // Acts only on a bank in 0..49 in FocusBank, which only a slider's focus-in sets here.
  if (busy() || form.FocusBank < 0 || form.FocusBank >= kBankCount)
    return;
  const int b = form.FocusBank;
  // stepBank takes the current size, the shown total and the direction index, and decides whether
  // the size moves. The new total is shown even when nothing changed.
  const BankStep step = stepBank(Slider1[b]->value(), shownTotal(), index);
  if (step.changed)
    setSize(b, step.size);
  showTotal(step.total);
}

void BankPage::Bank_Clear_Click() {
  if (busy())
    return;
  bankReset();
}

// ---- Focus -----------------------------------------------------------------------------

bool BankPage::eventFilter(QObject *watched, QEvent *event) {
  // Finds which slider got focus; the event still goes on to the base filter, so the slider
  // handles it as usual.
  if (event->type() == QEvent::FocusIn)
    for (int b = 0; b < kBankCount; ++b)
      if (watched == Slider1[b])
        Slider1_GotFocus(b);
  return QWidget::eventFilter(watched, event);
}

// ---- Set-up and the end of a transfer -----------------------------------------------------------

void BankPage::presetTabOrder() {
  // Chains the sliders from bank 0 to bank 49 in Tab order.
  for (int b = 1; b < kBankCount; ++b)
    QWidget::setTabOrder(Slider1[b - 1], Slider1[b]);
}

// "Bank Write" only while the total is complete, so the end of a transfer cannot undo it.
void BankPage::enableControls() {
  // These buttons always come back at a transfer's end; only Bank Write depends on the total.
  for (QPushButton *b : {READ_BANK, Bank_Clear, BANK_UP[0], BANK_UP[1], GROUP_SET})
    b->setEnabled(true);
  WRITE_BANK->setEnabled(totalIsComplete());
}

} // namespace memedit
