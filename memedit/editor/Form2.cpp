/*
 * The "Memory Setting" dialog builds two identical columns of controls, one per memory, then
 * points the named members at them and wires their handlers. The main window fills the columns
 * through fillMemory, which also records each list's index at opening, and sizes the dialog with
 * setWidthTwips, which shows the second column only when it fits. While the dialog is open, key
 * handlers filter the number boxes, lists and names, and each step option that is turned on
 * records its index in the shared state. OK runs each shown memory through acceptEntryBoxes,
 * writes the detail record, MemName and MemUsed, and leaves a DetailState code. Cancel and every
 * other way of closing leave kDetailNothing.
 */
#include "memedit/editor/Form2.h"

#include "memedit/core/SharedState.h"
#include "memedit/core/ValueTables.h"
#include "memedit/editor/DetailRecord.h"
#include "memedit/editor/NameRules.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace memedit {

namespace {

// The whole dialog uses this point size, and the number boxes' widths follow from its digit width.
constexpr double kDialogPointSize = 8.0;
// Column m starts m of these widths from the left, and the dialog's default width shows only
// column 0.
constexpr int kSingleWidthTwips = 6555; // one memory
constexpr int kMarginPx = 8;
constexpr int kStepColumns = 4;
// Index of the TSQ/DCS option that is built but hidden.
constexpr int kHiddenTrainType = 5;

QString utf8(const char *s) {
  return QString::fromUtf8(s);
}

// The dialog's hidden carrier list ends in half-width letters, unlike CarrierList.
QStringList carrierItems() {
  // The count stays kCarrierCount, so index i names the same entry as in CarrierList for every i
  // below the last.
  QStringList items;
  for (int i = 0; i < kCarrierCount - 1; ++i)
    items << QString::fromStdString(CarrierList[static_cast<std::size_t>(i)]);
  items << QStringLiteral("JR");
  return items;
}

template <std::size_t N> QStringList itemsOf(const std::array<std::string, N> &list) {
  QStringList items;
  for (const std::string &s : list)
    items << QString::fromStdString(s);
  return items;
}

// Index of the first option that is on, 0 when none is.
template <std::size_t N> std::uint8_t firstChecked(const std::array<QRadioButton *, N> &options) {
  for (std::size_t i = 0; i < N; ++i)
    if (options[i]->isChecked())
      return static_cast<std::uint8_t>(i);
  return 0;
}

// An index outside the options, such as -1, leaves the current choice. Radio buttons in one group
// box exclude each other, so checking one clears the rest.
template <std::size_t N> void choose(const std::array<QRadioButton *, N> &options, int index) {
  if (index >= 0 && static_cast<std::size_t>(index) < N)
    options[static_cast<std::size_t>(index)]->setChecked(true);
}

platform::TextBox *numberBox(QWidget *parent, int digits) {
  auto *box = new platform::TextBox(parent);
  // Digits only: nothing composed by an input method gets in.
  box->setAttribute(Qt::WA_InputMethodEnabled, false);
  // The width fits one digit more than the box holds, plus both margins: a 4-digit box is five
  // widths of "0" plus 16 px.
  box->setFixedWidth(box->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (digits + 1) +
                     2 * kMarginPx);
  return box;
}

QComboBox *listBox(QWidget *parent, const QStringList &items, const QString &name) {
  auto *box = new QComboBox(parent);
  box->setObjectName(name);
  box->addItems(items);
  return box;
}

// The box's text as UTF-8, the form the rule functions take.
std::string text(const QLineEdit *box) {
  return box->text().toStdString();
}

} // namespace

Form2::Form2(QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Memory Setting"));
  setObjectName(QStringLiteral("Form2"));
  setModal(true);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  QFont small = font();
  small.setPointSizeF(kDialogPointSize);
  setFont(small);

  // bindMemory1 and bindMemory2 point the members at the built panels, so they must run after
  // buildPanel.
  buildPanel(0);
  buildPanel(1);
  bindMemory1();
  bindMemory2();

  DETAIL_ENTER = new QPushButton(QStringLiteral("OK"), this);
  DETAIL_ENTER->setObjectName(QStringLiteral("DETAIL_ENTER"));
  DETAIL_CANCEL = new QPushButton(QStringLiteral("Cancel"), this);
  DETAIL_CANCEL->setObjectName(QStringLiteral("DETAIL_CANCEL"));
  for (QPushButton *b : {DETAIL_ENTER, DETAIL_CANCEL}) {
    // Enter in a box must not press a button: the boxes' own filters decide about it.
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  connect(DETAIL_ENTER, &QPushButton::clicked, this, &Form2::DETAIL_ENTER_Click);
  connect(DETAIL_CANCEL, &QPushButton::clicked, this, &Form2::DETAIL_CANCEL_Click);

  // The dialog starts at one memory's width, so the second column stays hidden until the main
  // window widens it; the same call places both buttons below the columns.
  setWidthTwips(kSingleWidthTwips);
  setLeftTwips(DETAIL_ENTER, 120);
  setLeftTwips(DETAIL_CANCEL, 5040);
}

Form2::~Form2() = default;

// ---- Building -------------------------------------------------------------------------------

void Form2::buildPanel(int memory) {
  Panel &p = panels[static_cast<std::size_t>(memory)];
  // Column 1's object names carry the suffix "_2", as in DETAIL_FREQ_1_2.
  const QString suffix = memory == 0 ? QString() : QStringLiteral("_2");
  const auto named = [&suffix](QWidget *w, const char *name) {
    w->setObjectName(QString::fromLatin1(name) + suffix);
  };
  p.column = new QWidget(this);
  auto *layout = new QVBoxLayout(p.column);
  layout->setContentsMargins(0, 0, 0, 0);

  auto *heading = new QHBoxLayout;
  heading->addWidget(
      new QLabel(memory == 0 ? QStringLiteral("Memory") : QStringLiteral("Memory 2")));
  p.rowLabel = new QLabel(p.column);
  p.rowLabel->setObjectName(memory == 0 ? QStringLiteral("Label2") : QStringLiteral("Label3"));
  heading->addWidget(p.rowLabel, 1);
  layout->addLayout(heading);

  auto *freq = new QHBoxLayout;
  freq->addWidget(new QLabel(QStringLiteral("Frequency")));
  p.freqMhz = numberBox(p.column, 4);
  p.freqDecimals = numberBox(p.column, 5);
  named(p.freqMhz, "DETAIL_FREQ_1");
  named(p.freqDecimals, "DETAIL_FREQ_2");
  freq->addWidget(p.freqMhz);
  freq->addWidget(new QLabel(utf8("．")));
  freq->addWidget(p.freqDecimals);
  freq->addWidget(new QLabel(utf8("ＭＨｚ")));
  freq->addStretch(1);
  layout->addLayout(freq);

  // Makes one radio option per caption, laid out row by row in `columns` columns: with four
  // columns, option 5 sits in row 1, column 1. Names join name, suffix and index, as in
  // DETAIL_MODE_2_3. The options array must hold at least as many entries as there are captions;
  // option 0 starts checked.
  const auto optionFrame = [&](const char *title, const QStringList &captions, auto &options,
                               int columns, const char *name) {
    auto *frame = new QGroupBox(QString::fromLatin1(title), p.column);
    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setSpacing(2);
    for (int i = 0; i < captions.size(); ++i) {
      auto *option = new QRadioButton(captions[i], frame);
      option->setObjectName(
          QStringLiteral("%1%2_%3").arg(QString::fromLatin1(name), suffix).arg(i));
      options[static_cast<std::size_t>(i)] = option;
      grid->addWidget(option, i / columns, i % columns);
    }
    options[0]->setChecked(true);
    layout->addWidget(frame);
  };
  optionFrame("Modulation Mode", itemsOf(ModeList), p.mode, 4, "DETAIL_MODE");
  optionFrame("Step", itemsOf(StepList), p.step, kStepColumns, "DETAIL_STEP");
  optionFrame("TSQ/DCS", itemsOf(ToneTypeList), p.toneType, 6, "PALSE_TYPE");
  // The hidden option still counts for choose and firstChecked, so a memory whose tone type is 5
  // keeps it through OK without it being shown.
  p.toneType[kHiddenTrainType]->setVisible(false);

  auto *lists = new QGridLayout;
  p.txTone = listBox(p.column, itemsOf(ToneList), QStringLiteral("TX_TONE_COMBO") + suffix);
  p.rxTone = listBox(p.column, itemsOf(ToneList), QStringLiteral("RX_TONE_COMBO") + suffix);
  p.dcs = listBox(p.column, itemsOf(DcsList), QStringLiteral("DCS_COMBO") + suffix);
  p.carrier = listBox(p.column, carrierItems(), QStringLiteral("TRAIN_COMBO") + suffix);
  auto *trainLabel = new QLabel(QStringLiteral("Train"), p.column);
  lists->addWidget(new QLabel(QStringLiteral("Tx-Tone")), 0, 0);
  lists->addWidget(new QLabel(QStringLiteral("Rx-Tone")), 0, 1);
  lists->addWidget(new QLabel(QStringLiteral("DCS-No")), 0, 2);
  lists->addWidget(trainLabel, 0, 3);
  lists->addWidget(p.txTone, 1, 0);
  lists->addWidget(p.rxTone, 1, 1);
  lists->addWidget(p.dcs, 1, 2);
  lists->addWidget(p.carrier, 1, 3);
  // The carrier list and its label stay hidden, but the list is still filled, set by showControls
  // and read at OK like the others.
  trainLabel->setVisible(false);
  p.carrier->setVisible(false);
  layout->addLayout(lists);
  // The three visible lists go through eventFilter, which drops every typed character.
  for (QComboBox *list : {p.txTone, p.rxTone, p.dcs})
    list->installEventFilter(this);

  optionFrame("Shift", itemsOf(ShiftList), p.shift, 3, "DETAIL_SHIFT");
  auto *offset = new QHBoxLayout;
  offset->addWidget(new QLabel(QStringLiteral("Offset Frequency")));
  p.offsetMhz = numberBox(p.column, 3);
  p.offsetKhz = numberBox(p.column, 3);
  named(p.offsetMhz, "DETAIL_SHIFT_FREQ_1");
  named(p.offsetKhz, "DETAIL_SHIFT_FREQ_2");
  offset->addWidget(p.offsetMhz);
  offset->addWidget(new QLabel(utf8("．")));
  offset->addWidget(p.offsetKhz);
  offset->addWidget(new QLabel(QStringLiteral("MHz")));
  offset->addStretch(1);
  layout->addLayout(offset);

  p.skip = new QCheckBox(QStringLiteral("Skip"), p.column);
  named(p.skip, "DETAIL_SKIP");
  layout->addWidget(p.skip);

  auto *name = new QHBoxLayout;
  name->addWidget(new QLabel(utf8("ＮＡＭＥ")));
  p.name = new platform::RichTextBox(p.column);
  named(p.name, "DETAIL_NAME");
  name->addWidget(p.name, 1);
  layout->addLayout(name);

  auto *tokens = new QHBoxLayout;
  tokens->setSpacing(2);
  for (int k = 0; k < kTokenButtons; ++k) {
    auto *button = new QPushButton(QString::number(k + 1), p.column);
    button->setObjectName(QStringLiteral("Command1%1_%2").arg(suffix).arg(k));
    button->setAutoDefault(false);
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("88")) + 12);
    p.token[static_cast<std::size_t>(k)] = button;
    tokens->addWidget(button);
  }
  tokens->addStretch(1);
  p.clear = new QPushButton(QStringLiteral("Clear"), p.column);
  named(p.clear, "DETAIL_CLEAR");
  p.clear->setAutoDefault(false);
  tokens->addWidget(p.clear);
  layout->addLayout(tokens);

  // Column m is placed at the margin plus m single widths and is two margins narrower than one
  // width. Column 1 therefore ends 8 px before two single widths, and it fits only in the wider
  // dialog.
  const int columnWidth = platform::twipsToPixelsX(kSingleWidthTwips) - 2 * kMarginPx;
  p.column->setFixedWidth(columnWidth);
  p.column->move(kMarginPx + memory * platform::twipsToPixelsX(kSingleWidthTwips), kMarginPx);
  p.column->resize(columnWidth, p.column->sizeHint().height());
}

// Points memory 1's named members at panel 0's widgets; the handlers below reach the widgets
// through these names, so this must run after buildPanel.
void Form2::bindMemory1() {
  const Panel &p = panels[0];
  Label2 = p.rowLabel;
  DETAIL_FREQ_1 = p.freqMhz;
  DETAIL_FREQ_2 = p.freqDecimals;
  DETAIL_MODE = p.mode;
  DETAIL_STEP = p.step;
  PALSE_TYPE = p.toneType;
  TX_TONE_COMBO = p.txTone;
  RX_TONE_COMBO = p.rxTone;
  DCS_COMBO = p.dcs;
  TRAIN_COMBO = p.carrier;
  DETAIL_SHIFT = p.shift;
  DETAIL_SHIFT_FREQ_1 = p.offsetMhz;
  DETAIL_SHIFT_FREQ_2 = p.offsetKhz;
  DETAIL_SKIP = p.skip;
  DETAIL_NAME = p.name;
  Command1 = p.token;
  DETAIL_CLEAR = p.clear;

  const auto key = [this](platform::TextBox *box, void (Form2::*handler)(int &)) {
    // Each box's KeyPress hands its key over by pointer, and a handler that sets it to 0 refuses
    // the key.
    connect(box, &platform::TextBox::KeyPress, this,
            [this, handler](int *k) { (this->*handler)(*k); });
  };
  key(DETAIL_FREQ_1, &Form2::DETAIL_FREQ_1_KeyPress);
  key(DETAIL_FREQ_2, &Form2::DETAIL_FREQ_2_KeyPress);
  key(DETAIL_SHIFT_FREQ_1, &Form2::DETAIL_SHIFT_FREQ_1_KeyPress);
  key(DETAIL_SHIFT_FREQ_2, &Form2::DETAIL_SHIFT_FREQ_2_KeyPress);
  connect(DETAIL_SHIFT_FREQ_1, &platform::TextBox::LostFocus, this,
          &Form2::DETAIL_SHIFT_FREQ_1_LostFocus);
  connect(DETAIL_SHIFT_FREQ_2, &platform::TextBox::LostFocus, this,
          &Form2::DETAIL_SHIFT_FREQ_2_LostFocus);
  // Only the option being turned on reports its index; the one turned off at the same time is
  // ignored.
  for (int i = 0; i < static_cast<int>(DETAIL_STEP.size()); ++i)
    connect(DETAIL_STEP[static_cast<std::size_t>(i)], &QRadioButton::toggled, this,
            [this, i](bool on) {
              if (on)
                DETAIL_STEP_Click(i);
            });
  for (int k = 0; k < kTokenButtons; ++k)
    connect(Command1[static_cast<std::size_t>(k)], &QPushButton::clicked, this,
            [this, k] { Command1_Click(k); });
  connect(DETAIL_CLEAR, &QPushButton::clicked, this, &Form2::DETAIL_CLEAR_Click);
  connect(DETAIL_NAME, &platform::RichTextBox::KeyPress, this,
          [this](int *k) { DETAIL_NAME_KeyPress(*k); });
}

// Works like bindMemory1, for panel 1 and the members and handlers with _2.
void Form2::bindMemory2() {
  const Panel &p = panels[1];
  Label3 = p.rowLabel;
  DETAIL_FREQ_1_2 = p.freqMhz;
  DETAIL_FREQ_2_2 = p.freqDecimals;
  DETAIL_MODE_2 = p.mode;
  DETAIL_STEP_2 = p.step;
  PALSE_TYPE_2 = p.toneType;
  TX_TONE_COMBO_2 = p.txTone;
  RX_TONE_COMBO_2 = p.rxTone;
  DCS_COMBO_2 = p.dcs;
  TRAIN_COMBO_2 = p.carrier;
  DETAIL_SHIFT_2 = p.shift;
  DETAIL_SHIFT_FREQ_1_2 = p.offsetMhz;
  DETAIL_SHIFT_FREQ_2_2 = p.offsetKhz;
  DETAIL_SKIP_2 = p.skip;
  DETAIL_NAME_2 = p.name;
  Command1_2 = p.token;
  DETAIL_CLEAR_2 = p.clear;

  const auto key = [this](platform::TextBox *box, void (Form2::*handler)(int &)) {
    connect(box, &platform::TextBox::KeyPress, this,
            [this, handler](int *k) { (this->*handler)(*k); });
  };
  key(DETAIL_FREQ_1_2, &Form2::DETAIL_FREQ_1_2_KeyPress);
  key(DETAIL_FREQ_2_2, &Form2::DETAIL_FREQ_2_2_KeyPress);
  key(DETAIL_SHIFT_FREQ_1_2, &Form2::DETAIL_SHIFT_FREQ_1_2_KeyPress);
  key(DETAIL_SHIFT_FREQ_2_2, &Form2::DETAIL_SHIFT_FREQ_2_2_KeyPress);
  connect(DETAIL_SHIFT_FREQ_1_2, &platform::TextBox::LostFocus, this,
          &Form2::DETAIL_SHIFT_FREQ_1_2_LostFocus);
  connect(DETAIL_SHIFT_FREQ_2_2, &platform::TextBox::LostFocus, this,
          &Form2::DETAIL_SHIFT_FREQ_2_2_LostFocus);
  for (int i = 0; i < static_cast<int>(DETAIL_STEP_2.size()); ++i)
    connect(DETAIL_STEP_2[static_cast<std::size_t>(i)], &QRadioButton::toggled, this,
            [this, i](bool on) {
              if (on)
                DETAIL_STEP_2_Click(i);
            });
  for (int k = 0; k < kTokenButtons; ++k)
    connect(Command1_2[static_cast<std::size_t>(k)], &QPushButton::clicked, this,
            [this, k] { Command1_2_Click(k); });
  connect(DETAIL_CLEAR_2, &QPushButton::clicked, this, &Form2::DETAIL_CLEAR_2_Click);
  connect(DETAIL_NAME_2, &platform::RichTextBox::KeyPress, this,
          [this](int *k) { DETAIL_NAME_2_KeyPress(*k); });
}

// ---- Set-up by the main window --------------------------------------------------------------

void Form2::showControls(int memory, const MemoryControls &v) {
  Panel &p = panels[static_cast<std::size_t>(memory)];
  if (v.freq) {
    p.freqMhz->setText(QString::fromStdString(v.freq->mhz));
    p.freqDecimals->setText(QString::fromStdString(v.freq->decimals));
  }
  choose(p.mode, v.mode);
  // Choosing the step runs its click, which records the index, also when it was on already.
  choose(p.step, v.stepIdx);
  if (memory == 0)
    DETAIL_STEP_Click(v.stepIdx);
  else
    DETAIL_STEP_2_Click(v.stepIdx);
  p.carrier->setCurrentIndex(v.carrierIdx);
  choose(p.toneType, v.toneType);
  p.txTone->setCurrentIndex(v.txToneIdx);
  p.rxTone->setCurrentIndex(v.rxToneIdx);
  p.dcs->setCurrentIndex(v.dcsIdx);
  choose(p.shift, v.shiftDir);
  p.offsetMhz->setText(QString::fromStdString(v.offset.mhz));
  p.offsetKhz->setText(QString::fromStdString(v.offset.decimals));
  p.skip->setChecked(v.skip != 0);
  p.name->setText(QString::fromStdString(v.name));
}

void Form2::fillMemory(int memory, const MemoryControls &values) {
  showControls(memory, values);
  // The list indices at opening are kept per memory; at OK, a list with no selection falls back to
  // them.
  opened[static_cast<std::size_t>(memory)] = {values.txToneIdx, values.rxToneIdx, values.dcsIdx,
                                              values.carrierIdx};
}

void Form2::setWidthTwips(int twips) {
  widthInTwips = twips;
  const int width = platform::twipsToPixelsX(twips);
  Panel &second = panels[1];
  // The second column shows only when its right edge fits inside the new width.
  second.column->setVisible(second.column->x() + second.column->width() <= width);
  const int panelsBottom = kMarginPx + panels[0].column->height();
  const int buttonsTop = panelsBottom + kMarginPx;
  // The buttons move down below column 0 and keep their left edges. They may not exist yet, and
  // without OK the dialog gets no button height.
  for (QPushButton *b : {DETAIL_ENTER, DETAIL_CANCEL})
    if (b)
      b->move(b->x(), buttonsTop);
  const int buttonHeight = DETAIL_ENTER ? DETAIL_ENTER->sizeHint().height() : 0;
  setFixedSize(width, buttonsTop + buttonHeight + kMarginPx);
}

void Form2::setLeftTwips(QWidget *control, int twips) {
  // Only the left edge moves, converted from twips; the top stays where it is.
  control->move(platform::twipsToPixelsX(twips), control->y());
}

// ---- OK and Cancel ----------------------------------------------------------------------------

bool Form2::acceptMemory(int memory, MemoryKind kind, int channelIndex) {
  Panel &p = panels[static_cast<std::size_t>(memory)];
  SharedState &s = shared();
  // The four boxes are normalised by the entry rules for this memory's kind and channel, and then
  // rewritten with what those rules leave.
  const EntryResult r = acceptEntryBoxes(
      {{text(p.freqMhz), text(p.freqDecimals)}, {text(p.offsetMhz), text(p.offsetKhz)}}, kind,
      channelIndex);
  p.freqMhz->setText(QString::fromStdString(r.boxes.freq.mhz));
  p.freqDecimals->setText(QString::fromStdString(r.boxes.freq.decimals));
  p.offsetMhz->setText(QString::fromStdString(r.boxes.offset.mhz));
  p.offsetKhz->setText(QString::fromStdString(r.boxes.offset.decimals));

  DetailMemory d;
  d.freq = r.detailFreq;
  // The name: characters the radio cannot show go, and no more than the radio's 16 slots stay.
  const std::string name = cutNameToSlots(FilterNameText(p.name->text().toStdString()));
  if (!p.name->text().isEmpty())
    p.name->setText(QString::fromStdString(name));
  d.name = name;
  s.MemName[static_cast<std::size_t>(s.EditIndex)] = NameToMemName(name);
  d.mode = firstChecked(p.mode);
  d.shiftDir = firstChecked(p.shift);
  d.shiftFreq = r.detailShiftFreq;
  d.skip = p.skip->isChecked() ? 1 : 0;
  d.toneType = firstChecked(p.toneType);
  const OpenedLists &was = opened[static_cast<std::size_t>(memory)];
  // A list with no selection at OK takes its index from opening. The stored index is never below
  // 0, and the text is read at the index as found.
  const auto list = [](QComboBox *box, int openedIndex, std::string &text, std::uint8_t &index) {
    const int i = listIndexAtOk(box->currentIndex(), openedIndex);
    index = static_cast<std::uint8_t>(std::max(i, 0));
    text = box->itemText(i).toStdString();
  };
  list(p.txTone, was.txTone, d.txTone, d.txToneIdx);
  list(p.rxTone, was.rxTone, d.rxTone, d.rxToneIdx);
  list(p.dcs, was.dcs, d.dcs, d.dcsIdx);
  list(p.carrier, was.carrier, d.carrier, d.carrierIdx);
  // The step comes from the index the step options recorded; an index past the options gives an
  // empty step text.
  d.stepIdx = detailStepIdx(s, memory);
  d.step = d.stepIdx < p.step.size() ? p.step[d.stepIdx]->text().toStdString() : std::string();
  setDetailMemory(s, memory, d);

  // A memory counts as used only when OK left it a frequency. Memory 0's flag goes to DetailIndex
  // and memory 1's to EditIndex, which at that point names the Sub.
  const std::uint8_t used = d.freq.empty() ? 0 : 1;
  const int usedIndex = memory == 0 ? s.DetailIndex : s.EditIndex;
  s.MemUsed[static_cast<std::size_t>(usedIndex)] = used;
  return used != 0;
}

void Form2::DETAIL_ENTER_Click() {
  SharedState &s = shared();
  // The state holds kDetailSingle, or kDetailMainEmptyInOk while memory 2 is taken if the Main
  // came out empty; detailStateAfterOk then sets the final code.
  s.DetailState = kDetailSingle;
  const int editIndex = s.EditIndex;
  // DetailIndex is the Main row's index, set when the dialog opened, so only a Dual pair takes
  // memory 2.
  const bool dual = isDualIndex(s.DetailIndex);
  const bool main = acceptMemory(0, memoryKindOf(editIndex, false), editIndex);
  if (!main)
    s.DetailState = kDetailMainEmptyInOk;
  bool sub = false;
  if (dual) {
    // EditIndex names the Sub while its memory is taken, so its MemName and MemUsed land on the
    // Sub's index; afterwards it goes back to the Main.
    s.EditIndex = static_cast<std::int16_t>(editIndex + 1);
    sub = acceptMemory(1, MemoryKind::DualSub, editIndex + 1);
    s.EditIndex = static_cast<std::int16_t>(editIndex);
  }
  s.DetailState = detailStateAfterOk(dual, main, sub);
  // Closes the dialog and ends the main window's exec.
  QDialog::accept();
}

void Form2::DETAIL_CANCEL_Click() {
  reject();
}

// Escape and the window's close button also end here, so every way out except OK leaves
// kDetailNothing.
void Form2::reject() {
  shared().DetailState = kDetailNothing;
  QDialog::reject();
}

// ---- Clear --------------------------------------------------------------------------------------

void Form2::clearMemory(int memory) {
  showControls(memory, clearedMemory());
  // A CALL channel cannot be emptied: after its Clear the dialog can only be cancelled.
  if (memory == 0 && isCallIndex(shared().EditIndex))
    DETAIL_ENTER->setEnabled(false);
  platform::RichTextBox *name = panels[static_cast<std::size_t>(memory)].name;
  // After Clear, the focus ends in the name box with the cursor at its start.
  name->setSelStart(0);
  name->setFocus();
}

void Form2::DETAIL_CLEAR_Click() {
  clearMemory(0);
}

void Form2::DETAIL_CLEAR_2_Click() {
  clearMemory(1);
}

void Form2::DETAIL_STEP_Click(int Index) {
  // Memory 1 uses DetailStepIdx and memory 2 uses DetailStepIdx2; OK reads them through
  // detailStepIdx.
  shared().DetailStepIdx = static_cast<std::uint8_t>(Index);
}

void Form2::DETAIL_STEP_2_Click(int Index) {
  shared().DetailStepIdx2 = static_cast<std::uint8_t>(Index);
}

// ---- Number boxes ---------------------------------------------------------------------------

void Form2::numberKey(NumberBox box, platform::TextBox *control, int &KeyAscii) {
  // A key the box's rules refuse is set to 0; the check sees the box's text as it was before the
  // key.
  if (!numberBoxAcceptsKey(box, text(control), KeyAscii))
    KeyAscii = 0;
}

void Form2::DETAIL_FREQ_1_KeyPress(int &KeyAscii) {
  numberKey(NumberBox::FreqMhz, DETAIL_FREQ_1, KeyAscii);
}
void Form2::DETAIL_FREQ_2_KeyPress(int &KeyAscii) {
  numberKey(NumberBox::FreqDecimals, DETAIL_FREQ_2, KeyAscii);
}
void Form2::DETAIL_FREQ_1_2_KeyPress(int &KeyAscii) {
  numberKey(NumberBox::FreqMhz, DETAIL_FREQ_1_2, KeyAscii);
}
void Form2::DETAIL_FREQ_2_2_KeyPress(int &KeyAscii) {
  numberKey(NumberBox::FreqDecimals, DETAIL_FREQ_2_2, KeyAscii);
}
// Both offset boxes share one rule set, while the MHz and decimals frequency boxes each have their
// own.
void Form2::DETAIL_SHIFT_FREQ_1_KeyPress(int &KeyAscii) {
  numberKey(NumberBox::Offset, DETAIL_SHIFT_FREQ_1, KeyAscii);
}
void Form2::DETAIL_SHIFT_FREQ_2_KeyPress(int &KeyAscii) {
  numberKey(NumberBox::Offset, DETAIL_SHIFT_FREQ_2, KeyAscii);
}
void Form2::DETAIL_SHIFT_FREQ_1_2_KeyPress(int &KeyAscii) {
  numberKey(NumberBox::Offset, DETAIL_SHIFT_FREQ_1_2, KeyAscii);
}
void Form2::DETAIL_SHIFT_FREQ_2_2_KeyPress(int &KeyAscii) {
  numberKey(NumberBox::Offset, DETAIL_SHIFT_FREQ_2_2, KeyAscii);
}

void Form2::offsetMhzLostFocus(int memory) {
  platform::TextBox *box = panels[static_cast<std::size_t>(memory)].offsetMhz;
  // Clamp D1 rewrites the box every time it loses the focus, even when nothing changed.
  box->setText(QString::fromStdString(clampOffsetMhz(text(box))));
}

void Form2::offsetKhzLostFocus(int memory) {
  const Panel &p = panels[static_cast<std::size_t>(memory)];
  // Clamp D2 reads the same panel's MHz box as it is at this moment.
  p.offsetKhz->setText(
      QString::fromStdString(clampOffsetKhz(text(p.offsetKhz), text(p.offsetMhz))));
}

void Form2::DETAIL_SHIFT_FREQ_1_LostFocus() {
  offsetMhzLostFocus(0);
}
void Form2::DETAIL_SHIFT_FREQ_1_2_LostFocus() {
  offsetMhzLostFocus(1);
}
void Form2::DETAIL_SHIFT_FREQ_2_LostFocus() {
  offsetKhzLostFocus(0);
}
void Form2::DETAIL_SHIFT_FREQ_2_2_LostFocus() {
  offsetKhzLostFocus(1);
}

// ---- Lists: the user may only pick items ------------------------------------------------------

void Form2::TX_TONE_COMBO_KeyPress(int &KeyAscii) {
  // Every typed character is refused, so the lists change only when an item is picked.
  KeyAscii = 0;
}
void Form2::RX_TONE_COMBO_KeyPress(int &KeyAscii) {
  KeyAscii = 0;
}
void Form2::DCS_COMBO_KeyPress(int &KeyAscii) {
  KeyAscii = 0;
}
void Form2::TX_TONE_COMBO_2_KeyPress(int &KeyAscii) {
  KeyAscii = 0;
}
void Form2::RX_TONE_COMBO_2_KeyPress(int &KeyAscii) {
  KeyAscii = 0;
}
void Form2::DCS_COMBO_2_KeyPress(int &KeyAscii) {
  KeyAscii = 0;
}

bool Form2::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::KeyPress)
    return QDialog::eventFilter(watched, event);
  // Only key presses that carry text are examined. Arrows and other keys without text pass on, so
  // items can still be picked with the keyboard.
  const QString typed = static_cast<QKeyEvent *>(event)->text();
  if (typed.isEmpty())
    return QDialog::eventFilter(watched, event);
  // The first character's code goes to the list's handler. When the handler zeroes it, the event
  // is eaten; otherwise it goes on.
  int code = typed.at(0).unicode();
  using Handler = void (Form2::*)(int &);
  const std::pair<QObject *, Handler> handlers[] = {
      {TX_TONE_COMBO, &Form2::TX_TONE_COMBO_KeyPress},
      {RX_TONE_COMBO, &Form2::RX_TONE_COMBO_KeyPress},
      {DCS_COMBO, &Form2::DCS_COMBO_KeyPress},
      {TX_TONE_COMBO_2, &Form2::TX_TONE_COMBO_2_KeyPress},
      {RX_TONE_COMBO_2, &Form2::RX_TONE_COMBO_2_KeyPress},
      {DCS_COMBO_2, &Form2::DCS_COMBO_2_KeyPress},
  };
  for (const auto &[control, handler] : handlers)
    if (control == watched) {
      (this->*handler)(code);
      return code == 0;
    }
  // Objects other than the six lists fall through to QDialog.
  return QDialog::eventFilter(watched, event);
}

// ---- Names ------------------------------------------------------------------------------------

void Form2::tokenButton(int memory, int k) {
  platform::RichTextBox *name = panels[static_cast<std::size_t>(memory)].name;
  // When nameWithToken gives nothing, the name, cursor and focus stay as they were; otherwise the
  // cursor goes to the end of the new name.
  const auto withToken = nameWithToken(name->text().toStdString(), k);
  if (!withToken)
    return;
  name->setText(QString::fromStdString(*withToken));
  name->setSelStart(static_cast<int>(name->text().size()));
  name->setFocus();
}

void Form2::nameKey(int memory, int &KeyAscii) {
  const platform::RichTextBox *name = panels[static_cast<std::size_t>(memory)].name;
  // A refused key is set to 0; the check sees the name's text as it was before the key.
  if (!nameKeyAccepted(name->text().toStdString(), static_cast<char32_t>(KeyAscii)))
    KeyAscii = 0;
}

void Form2::Command1_Click(int Index) {
  tokenButton(0, Index);
}
void Form2::Command1_2_Click(int Index) {
  tokenButton(1, Index);
}
void Form2::DETAIL_NAME_KeyPress(int &KeyAscii) {
  nameKey(0, KeyAscii);
}
void Form2::DETAIL_NAME_2_KeyPress(int &KeyAscii) {
  nameKey(1, KeyAscii);
}

} // namespace memedit
