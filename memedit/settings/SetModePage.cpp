/*
 * Builds the "Set Mode" page and moves its settings between the combo boxes and SetModePositions.
 * The constructor lays out four columns of frames and makes one pick-only box per setModeBoxes row
 * of this panel through createBoxes. It then adds a hidden scan timer, the DtmfFrame and the
 * page's buttons. positions and applyPositions read and set the boxes by table row, and
 * applyLanguageTexts swaps captions and refills lists. The handlers pass reads and writes to the
 * set-mode transfer functions, apply the table's reset columns, and use form.TusinState and
 * form.ScanTimerOn.
 */
#include "memedit/settings/SetModePage.h"

#include "memedit/core/Form1.h"
#include "memedit/settings/DtmfFrame.h"
#include "memedit/settings/SetModeTransfers.h"
#include "memedit/settings/SettingFrame.h"
#include "memedit/settings/SettingLines.h"
#include "platform/ui/Captions.h"
#include "platform/ui/PickOnlyComboBox.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cstring>
#include <map>

namespace memedit {

namespace {

constexpr int kScanTimeMaxDigits = 3;
constexpr int kScanTimeMin = 1;
constexpr int kScanTimeMax = 300;
constexpr QChar kBackspace = QChar(8);
constexpr int kFrameMargin = 6;
constexpr int kFrameMarginTop = 4;
constexpr int kRowSpacing = 2;
const QString kScanTimeDefault = QStringLiteral("1");

QString fromUtf8(const char *s) {
  return QString::fromUtf8(s);
}

QStringList itemsOf(const std::vector<std::string> &items) {
  QStringList list;
  list.reserve(static_cast<qsizetype>(items.size()));
  for (const std::string &s : items)
    list << QString::fromStdString(s);
  return list;
}

// The English caption of a control of the caption table; empty when it has none.
QString englishCaption(const char *control) {
  for (const CaptionText &c : captionTexts())
    if (std::strcmp(c.control, control) == 0)
      return fromUtf8(c.english);
  return {};
}

// The seconds box after it loses the focus: its digits, when they make 1 to 300, else "1".
QString cleanScanTime(const QString &text) {
  // The raw length is checked before digits are picked out. So "45" stays "45", while "0", "301"
  // and "a5bc" all become "1".
  if (text.size() > kScanTimeMaxDigits)
    return kScanTimeDefault;
  QString digits;
  for (const QChar c : text)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
      digits += c;
  const int value = digits.toInt();
  if (digits.isEmpty() || value < kScanTimeMin || value > kScanTimeMax)
    return kScanTimeDefault;
  return digits;
}

} // namespace

SetModePage::SetModePage(Form1 &f, QWidget *parent) : QWidget(parent), form(f) {
  setObjectName(QStringLiteral("A_FRAME_3"));
  auto *outer = new QVBoxLayout(this);
  auto *columns = new QHBoxLayout;
  outer->addLayout(columns, 1);
  std::map<std::string, QGridLayout *> layouts;
  std::array<QVBoxLayout *, 4> column{};
  for (auto &c : column) {
    c = new QVBoxLayout;
    columns->addLayout(c);
  }
  // Each frame's grid is kept under its name, so createBoxes can place a row in the frame the row
  // names. layouts.at throws std::out_of_range for a frame name that was not added here.
  const auto add = [&](int col, const char *name, const char *caption, bool hidden = false) {
    QGridLayout *layout = nullptr;
    QGroupBox *box = frame(name, caption, layout);
    column[static_cast<std::size_t>(col)]->addWidget(box);
    if (hidden)
      box->hide();
    layouts[name] = layout;
    return layout;
  };
  // Four columns of frames about as high as each other, so that the page fits a small screen.
  add(0, "Frame8", "<SCREEN DISPLAY>");
  add(0, "Frame1", "CH.Display Mode");
  add(0, "Frame9", "<POWER & BATT.>");
  add(0, "Frame11", "<TRANSMITTER>");
  add(1, "Frame14", "<RECEIVER>");
  QGridLayout *scan = add(1, "Frame17", "<SCANNING>");
  add(2, "Frame19", "<KEY ASSIGNMENT>");
  add(2, "Frame10", "<SOUND>");
  add(2, "Frame18", "<BUG DETECTOR>", true);
  add(2, "Frame12", "<REPEATER>", true);
  add(3, "Frame_MEMORY", "MEMORY");
  // Boxes are made only after every frame exists, because each row looks up its frame by name.
  createBoxes(Panel::SetModePage, [&](const char *name) { return layouts.at(name); });
  createScanTimer(scan);

  dtmf = new DtmfFrame(form, this);
  column[3]->insertWidget(0, dtmf); // above "MEMORY"
  // The stretch goes in before the buttons layout is added, which pushes the buttons to the bottom
  // of the last column.
  for (auto &c : column)
    c->addStretch(1);

  // The page's own buttons stand at the bottom of the last column, not in a row of their own.
  auto *buttons = new QHBoxLayout;
  const auto button = [&](const char *name, const char *caption, void (SetModePage::*handler)()) {
    auto *b = new QPushButton(QString::fromLatin1(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, handler);
    buttons->addWidget(b);
    return b;
  };
  buttons->addStretch(1);
  Set_Mode_Write = button("Set_Mode_Write", "Write", &SetModePage::Set_Mode_Write_Click);
  Set_Mode_Read = button("Set_Mode_Read", "Read", &SetModePage::Set_Mode_Read_Click);
  Set_Mode_Clear = button("Set_Mode_Clear", "Reset", &SetModePage::Set_Mode_Clear_Click);
  column[3]->addLayout(buttons);
}

QGroupBox *SetModePage::frame(const char *name, const char *caption, QGridLayout *&layout) {
  auto *box = new QGroupBox(platform::literalCaption(QString::fromLatin1(caption)), this);
  box->setObjectName(QString::fromLatin1(name));
  layout = new QGridLayout(box);
  // Close rows: the page's longest column holds sixteen settings in four frames.
  layout->setContentsMargins(kFrameMargin, kFrameMarginTop, kFrameMargin, kFrameMargin);
  layout->setVerticalSpacing(kRowSpacing);
  return box;
}

void SetModePage::createBoxes(Panel panel,
                              const std::function<QGridLayout *(const char *)> &layoutOf) {
  const auto &rows = setModeBoxes();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const SetModeBox &row = rows[r];
    // Rows of other panels get no box here, and their entry in boxes is left untouched. positions
    // reports kKeepPosition for an entry that is null.
    if (row.panel != panel)
      continue;
    QGridLayout *layout = layoutOf(row.frame);
    QWidget *parent = layout->parentWidget();
    auto *box = new platform::PickOnlyComboBox(parent);
    box->setObjectName(QString::fromStdString(row.name));
    box->addItems(itemsOf(row.english));
    // A box is as wide as its longest item in the language shown, not only in the first.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    if (row.label != nullptr) {
      auto *label =
          new QLabel(row.caption ? fromUtf8(row.caption) : englishCaption(row.label), parent);
      label->setObjectName(QString::fromLatin1(row.label));
      // A labelled row takes the next line of its grid, with the label in column 0 and the box in
      // column 1.
      const int line = layout->rowCount();
      layout->addWidget(label, line, 0);
      layout->addWidget(box, line, 1);
      label->setHidden(row.hidden);
    } else {
      // A second box of the setting above ("CH scope Display").
      layout->addWidget(box, layout->rowCount() - 1, 2);
    }
    // Hidden rows still get a box and a slot in boxes. Their positions are read, written and reset
    // like the others.
    box->setHidden(row.hidden);
    boxes[r] = box;
    // Only Display boxes report changes. index is copied into the lambda, so each box calls
    // Set_Mode_Display_Click with its own place in that array.
    if (row.array == BoxArray::Display) {
      const int index = row.index;
      connect(box, &QComboBox::currentIndexChanged, this,
              [this, index] { Set_Mode_Display_Click(index); });
    }
  }
}

void SetModePage::createScanTimer(QGridLayout *layout) {
  QWidget *parent = layout->parentWidget();
  Set_Mode_Scan_Check = new QCheckBox(QStringLiteral("Timer Set"), parent);
  Set_Mode_Scan_Check->setObjectName(QStringLiteral("Set_Mode_Scan_Check"));
  auto *unit = new QLabel(QStringLiteral("(SEC)"), parent);
  Set_Mode_Scan_Time = new QLineEdit(kScanTimeDefault, parent);
  Set_Mode_Scan_Time->setObjectName(QStringLiteral("Set_Mode_Scan_Time"));
  // Stays disabled until Set_Mode_Scan_Check_Click turns the timer on. The event filter limits the
  // keys it takes and cleans its text when it loses focus.
  Set_Mode_Scan_Time->setEnabled(false);
  Set_Mode_Scan_Time->installEventFilter(this);
  const int line = layout->rowCount();
  layout->addWidget(Set_Mode_Scan_Check, line, 0);
  layout->addWidget(Set_Mode_Scan_Time, line, 1);
  layout->addWidget(unit, line, 2);
  // The scan timer is part of the page's design but never shown.
  for (QWidget *w : {static_cast<QWidget *>(Set_Mode_Scan_Check), static_cast<QWidget *>(unit),
                     static_cast<QWidget *>(Set_Mode_Scan_Time)})
    w->hide();
  // The handler toggles the state on every click, whatever the tick shows.
  connect(Set_Mode_Scan_Check, &QCheckBox::clicked, this, &SetModePage::Set_Mode_Scan_Check_Click);
}

// ---- Positions ----------------------------------------------------------------------------

QComboBox *SetModePage::box(int row) const {
  // at throws std::out_of_range for a row past the table rather than reading beyond it.
  return boxes.at(static_cast<std::size_t>(row));
}

QComboBox *SetModePage::box(BoxArray array, int index) const {
  // setModeRow gives a negative row for an array and index the table does not hold; that comes
  // back as nullptr.
  const int row = setModeRow(array, index);
  return row < 0 ? nullptr : box(row);
}

SetModePositions SetModePage::positions() const {
  SetModePositions p{};
  for (std::size_t r = 0; r < boxes.size(); ++r)
    p[r] = boxes[r] ? boxes[r]->currentIndex() : kKeepPosition;
  return p;
}

void SetModePage::applyPositions(const SetModePositions &p) {
  const auto select = [&](std::size_t r) {
    if (boxes[r] != nullptr && p[r] != kKeepPosition)
      boxes[r]->setCurrentIndex(p[r]);
  };
  // The language row is set first. A change there can reach Set_Mode_Display_Click(0) and
  // form.ApplyLanguage, which refills lists, so the other boxes get their positions afterwards on
  // the refilled lists.
  select(kLanguageRow);
  for (std::size_t r = 0; r < boxes.size(); ++r)
    if (r != kLanguageRow)
      select(r);
}

void SetModePage::applyLanguageTexts(int language) {
  const bool japanese = language == kLanguageJapanese;
  for (const CaptionText &c : captionTexts()) {
    // The panels' own controls first; the title frame's label lives on the common-set page.
    const QString name = QString::fromLatin1(c.control);
    // A control is looked up on this page, then under form.settingFrame when it exists, then
    // anywhere under the form. A caption whose control is found in none of them is skipped, since
    // the casts of a null pointer fail.
    QWidget *w = findChild<QWidget *>(name);
    if (w == nullptr && form.settingFrame != nullptr)
      w = form.settingFrame->findChild<QWidget *>(name);
    if (w == nullptr)
      w = form.findChild<QWidget *>(name);
    const QString text = fromUtf8(japanese ? c.japanese : c.english);
    if (auto *label = qobject_cast<QLabel *>(w))
      label->setText(text);
    else if (auto *group = qobject_cast<QGroupBox *>(w))
      group->setTitle(platform::literalCaption(text)); // "<POWER & BATT.>" shows its "&"
  }
  const auto &rows = setModeBoxes();
  // Rows are refilled one step at a time: every row of step 1, then step 2, up to
  // kRefillStepCount. Rows without a box are passed over.
  for (int step = 1; step <= kRefillStepCount; ++step) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (rows[r].refillStep != step || boxes[r] == nullptr)
        continue;
      QComboBox *b = boxes[r];
      const int position = b->currentIndex();
      {
        // Emptying and filling the list are no choices of the user.
        const QSignalBlocker quiet(b);
        b->clear();
        b->addItems(itemsOf(japanese ? rows[r].japanese : rows[r].english));
        // Setting -1 while signals are blocked makes the next setCurrentIndex a real change.
        // currentIndexChanged then fires once, carrying the position the box had before the
        // refill.
        b->setCurrentIndex(-1);
      }
      b->setCurrentIndex(position);
    }
  }
}

// ---- Handlers -----------------------------------------------------------------------------

void SetModePage::Set_Mode_Display_Click(int index) {
  // Only the first Display box switches the language, using the language row's position; the other
  // Display boxes do nothing here.
  if (index == 0)
    form.ApplyLanguage(boxes[kLanguageRow]->currentIndex());
}

void SetModePage::Set_Mode_Read_Click() {
  runSetModeRead(setModeWindowOf(form), DtmfOnRead::Show);
}

void SetModePage::Set_Mode_Write_Click() {
  runSetModeWrite(setModeWindowOf(form));
}

void SetModePage::applyResets(int SetModeBox::*column) {
  const auto &rows = setModeBoxes();
  // `column` selects each row's pageReset or settingReset value. A row holding kKeepPosition there
  // leaves its box as it is.
  for (std::size_t r = 0; r < rows.size(); ++r)
    if (rows[r].*column != kKeepPosition && boxes[r] != nullptr)
      boxes[r]->setCurrentIndex(rows[r].*column);
}

void SetModePage::resetScanTimer() {
  Set_Mode_Scan_Time->setText(kScanTimeDefault);
  // Clearing a ticked box is a click: it turns the timer off.
  if (Set_Mode_Scan_Check->isChecked()) {
    // setChecked does not emit clicked. The handler is therefore called by hand, to turn
    // form.ScanTimerOn off as a click would.
    Set_Mode_Scan_Check->setChecked(false);
    Set_Mode_Scan_Check_Click();
  }
}

void SetModePage::Set_Mode_Clear_Click() {
  // While form.TusinState is nonzero the page is left as it is. Unlike SETTING_RESET_Click, this
  // also resets the DTMF frame, which makes its own transfer check.
  if (form.TusinState != 0)
    return;
  applyResets(&SetModeBox::pageReset);
  resetScanTimer();
  dtmf->RESET_DTMF_Click();
}

void SetModePage::SETTING_RESET_Click() {
  if (form.TusinState != 0)
    return;
  // Uses the table's settingReset column and leaves the DTMF frame untouched.
  applyResets(&SetModeBox::settingReset);
  resetScanTimer();
}

void SetModePage::Set_Mode_Scan_Check_Click() {
  // The flag lives on the form, and the seconds box is enabled exactly while the flag is on.
  form.ScanTimerOn = form.ScanTimerOn != 0 ? 0 : 1;
  Set_Mode_Scan_Time->setEnabled(form.ScanTimerOn != 0);
}

void SetModePage::Set_Mode_Scan_Time_LostFocus() {
  Set_Mode_Scan_Time->setText(cleanScanTime(Set_Mode_Scan_Time->text()));
}

bool SetModePage::eventFilter(QObject *watched, QEvent *event) {
  if (watched == Set_Mode_Scan_Time) {
    // FocusOut is not consumed, so the line edit still receives it after its text is cleaned.
    if (event->type() == QEvent::FocusOut) {
      Set_Mode_Scan_Time_LostFocus();
    } else if (event->type() == QEvent::KeyPress) {
      const QString text = static_cast<QKeyEvent *>(event)->text();
      // Only keys that type a printable character, or backspace, are judged here; arrows and other
      // moving keys pass through. A non-digit is refused, and so is a digit once the box holds
      // three characters.
      if (!text.isEmpty() && (text.at(0).isPrint() || text.at(0) == kBackspace)) {
        const QChar c = text.at(0);
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (c != kBackspace && (!digit || Set_Mode_Scan_Time->text().size() >= kScanTimeMaxDigits))
          return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void SetModePage::presetBoxes() {
  applyPositions(startPositions());
}

void SetModePage::enableControls() {
  // Turns on both sets of Write, Read and Reset buttons: the page's own and the DTMF frame's.
  for (QPushButton *b : {Set_Mode_Write, Set_Mode_Read, Set_Mode_Clear, dtmf->READ_DTMF,
                         dtmf->WRITE_DTMF, dtmf->RESET_DTMF})
    b->setEnabled(true);
}

} // namespace memedit
