#include "memedit/files/CommonSetPage.h"

#include "memedit/core/SharedState.h"
#include "memedit/files/TitleCodec.h"
#include "platform/text/ShiftJis.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace memedit {

namespace {

constexpr int kBackspaceCode = 8;
constexpr int kPasteCode = 22;
constexpr int kTitleNameEntry = kMemNameArraySize - 1; // MemName(1624): the converted title

QPushButton *namedButton(const char *name, const QString &caption, QWidget *parent) {
  auto *b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

} // namespace

CommonSetPage::CommonSetPage(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("A_FRAME_2"));
  auto *layout = new QHBoxLayout(this);
  auto *left = new QVBoxLayout;
  layout->addLayout(left, 1);
  createOneTouchFrame();
  left->addWidget(oneTouchFrame);
  createTitleFrame();
  settingPlace = new QVBoxLayout;
  layout->addLayout(settingPlace, 1);
}

void CommonSetPage::createOneTouchFrame() {
  oneTouchFrame = new QGroupBox(QStringLiteral("OneTouch Memory"), this);
  auto *frame = new QVBoxLayout(oneTouchFrame);
  auto *headings = new QHBoxLayout;
  for (const char *text : {"Key No", "Bank", "CH"})
    headings->addWidget(new QLabel(QString::fromLatin1(text), oneTouchFrame), 1);
  headings->addStretch(1);
  frame->addLayout(headings);
  auto *rows = new QHBoxLayout;
  auto *keyNumbers = new QVBoxLayout;
  for (std::size_t k = 0; k < NO_SET.size(); ++k)
    keyNumbers->addWidget(new QLabel(QString::number(k + 1), oneTouchFrame));
  rows->addLayout(keyNumbers);
  oneTouchListsPlace = new QVBoxLayout;
  rows->addLayout(oneTouchListsPlace, 1);
  auto *checks = new QVBoxLayout;
  for (std::size_t k = 0; k < NO_SET.size(); ++k) {
    NO_SET[k] = new QCheckBox(QStringLiteral("No Setting"), oneTouchFrame);
    NO_SET[k]->setObjectName(QStringLiteral("NO_SET_%1").arg(k));
    NO_SET[k]->setChecked(true);
    checks->addWidget(NO_SET[k]);
  }
  rows->addLayout(checks);
  frame->addLayout(rows);
  auto *buttons = new QHBoxLayout;
  COMMON_ONE_TOUCH_RESET =
      namedButton("COMMON_ONE_TOUCH_RESET", QStringLiteral("Reset"), oneTouchFrame);
  READ_ONE_TOUCH = namedButton("READ_ONE_TOUCH", QStringLiteral("Read"), oneTouchFrame);
  WRITE_ONE_TOUCH = namedButton("WRITE_ONE_TOUCH", QStringLiteral("Write"), oneTouchFrame);
  for (QPushButton *b : {COMMON_ONE_TOUCH_RESET, READ_ONE_TOUCH, WRITE_ONE_TOUCH})
    buttons->addWidget(b);
  frame->addLayout(buttons);
}

void CommonSetPage::createTitleFrame() {
  auto *titleFrame = new QGroupBox(QStringLiteral("Title Name"), this);
  auto *frame = new QVBoxLayout(titleFrame);
  TITLE_TEXT = new QLineEdit(titleFrame);
  TITLE_TEXT->setObjectName(QStringLiteral("TITLE_TEXT"));
  // Pasting would bypass the typing filter.
  TITLE_TEXT->setContextMenuPolicy(Qt::NoContextMenu);
  TITLE_TEXT->installEventFilter(this);
  frame->addWidget(TITLE_TEXT);

  auto *tokens = new QHBoxLayout;
  for (int i = 0; i < kTitleTokenButtons; ++i) {
    Command2[i] = new QPushButton(QString::number(i + 1), titleFrame);
    Command2[i]->setObjectName(QStringLiteral("Command2_%1").arg(i));
    connect(Command2[i], &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
    tokens->addWidget(Command2[i]);
  }
  frame->addLayout(tokens);

  auto *slide = new QHBoxLayout;
  DOUSA = new QLabel(QStringLiteral("Opening Slide"), titleFrame);
  DOUSA->setObjectName(QStringLiteral("DOUSA"));
  Combo1 = new QComboBox(titleFrame);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo1->addItems({QStringLiteral("OFF"), QStringLiteral("ON")});
  Combo1->setCurrentIndex(kSlideOff);
  slide->addWidget(DOUSA);
  slide->addWidget(Combo1);
  frame->addLayout(slide);

  auto *buttons = new QHBoxLayout;
  TITLE_CLEAR = namedButton("TITLE_CLEAR", QStringLiteral("Reset"), titleFrame);
  TITLE_READ = namedButton("TITLE_READ", QStringLiteral("Read"), titleFrame);
  TITLE_WRITE = namedButton("TITLE_WRITE", QStringLiteral("Write"), titleFrame);
  connect(TITLE_CLEAR, &QPushButton::clicked, this, &CommonSetPage::TITLE_CLEAR_Click);
  for (QPushButton *b : {TITLE_CLEAR, TITLE_READ, TITLE_WRITE})
    buttons->addWidget(b);
  frame->addLayout(buttons);
  static_cast<QHBoxLayout *>(layout())->itemAt(0)->layout()->addWidget(titleFrame);
}

std::string CommonSetPage::titleText() const {
  return TITLE_TEXT->text().toStdString();
}

void CommonSetPage::setTitleText(const std::string &text) {
  TITLE_TEXT->setText(QString::fromStdString(text));
}

bool CommonSetPage::slideOn() const {
  return Combo1->currentIndex() == kSlideOnPosition;
}

void CommonSetPage::Command2_Click(int index) {
  if (index < 0 || index >= kTitleTokenButtons || !titleAcceptsToken(titleText()))
    return;
  TITLE_TEXT->setText(TITLE_TEXT->text() + QStringLiteral(":%1~").arg(index + 1));
}

void CommonSetPage::TITLE_CLEAR_Click() {
  TITLE_TEXT->clear();
  shared().MemName[kTitleNameEntry].clear();
  Combo1->setCurrentIndex(kSlideOff);
}

// Text composed by an input method arrives without key presses: each of its characters goes
// through the typing filter as if typed, and a refused one refuses the whole text.
bool CommonSetPage::refusesComposedText(const QString &text) const {
  std::string box = titleText();
  for (const char32_t c : text.toUcs4()) {
    if (!titleAcceptsKey(box, platform::text::shiftJisCode(c)))
      return true;
    box += QString::fromUcs4(&c, 1).toStdString();
  }
  return false;
}

void CommonSetPage::refuseTypingIn(QWidget *list) {
  untypedLists.push_back(list);
  list->installEventFilter(this);
}

void CommonSetPage::TITLE_TEXT_KeyPress(int *keyCode) {
  if (!titleAcceptsKey(titleText(), *keyCode))
    *keyCode = 0;
}

// Keys reach the typing filter with their Shift-JIS code; editing keys without a character
// (arrows, Delete) pass untouched.
bool CommonSetPage::eventFilter(QObject *watched, QEvent *event) {
  if (watched == TITLE_TEXT && event->type() == QEvent::InputMethod)
    return refusesComposedText(static_cast<QInputMethodEvent *>(event)->commitString());
  if (event->type() != QEvent::KeyPress)
    return QWidget::eventFilter(watched, event);
  auto *key = static_cast<QKeyEvent *>(event);
  if (std::find(untypedLists.begin(), untypedLists.end(), watched) != untypedLists.end())
    return !key->text().isEmpty() && key->text().at(0).isPrint();
  if (watched != TITLE_TEXT)
    return QWidget::eventFilter(watched, event);
  int code = 0;
  if (key->matches(QKeySequence::Paste))
    code = kPasteCode;
  else if (key->key() == Qt::Key_Backspace)
    code = kBackspaceCode;
  else if (!key->text().isEmpty() && key->text().at(0).isPrint())
    code = platform::text::shiftJisCode(key->text().toUcs4().value(0));
  else
    return QWidget::eventFilter(watched, event);
  TITLE_TEXT_KeyPress(&code);
  return code == 0; // refused: the box never sees the key
}

} // namespace memedit
