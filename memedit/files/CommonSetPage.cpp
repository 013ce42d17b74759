#include "memedit/files/CommonSetPage.h"

#include "memedit/core/SharedState.h"
#include "memedit/files/TitleCodec.h"
#include "platform/text/ShiftJis.h"
#include "platform/ui/Captions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace memedit {

namespace {

constexpr int kTitleNameEntry = kMemNameArraySize - 1; // MemName(1624): the converted title

QPushButton *namedButton(const char *name, const QString &caption, QWidget *parent) {
  auto *b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

} // namespace

CommonSetPage::CommonSetPage(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("A_FRAME_2"));
  // The frames keep the width their contents need, side by side from the left; what the page
  // has beyond that stays empty on the right and at the bottom.
  auto *layout = new QHBoxLayout(this);
  auto *left = new QVBoxLayout;
  layout->addLayout(left);
  createOneTouchFrame();
  left->addWidget(oneTouchFrame);
  createTitleFrame();
  left->addWidget(titleFrame);
  left->addStretch(1);
  settingPlace = new QVBoxLayout;
  layout->addLayout(settingPlace);
  layout->addStretch(1);
}

// The frame holds the key rows' headings, numbers and "No Setting" boxes; the keys' bank and
// channel lists and the rows they stand in come with the lists (oneTouchListsPlace).
void CommonSetPage::createOneTouchFrame() {
  oneTouchFrame = new QGroupBox(QStringLiteral("OneTouch Memory"), this);
  auto *frame = new QVBoxLayout(oneTouchFrame);
  for (std::size_t i = 0; i < keyHeadings.size(); ++i)
    keyHeadings[i] =
        new QLabel(QString::fromLatin1(std::array{"Key No", "Bank", "CH"}[i]), oneTouchFrame);
  for (std::size_t k = 0; k < NO_SET.size(); ++k) {
    keyNumbers[k] = new QLabel(QString::number(k + 1), oneTouchFrame);
    NO_SET[k] = new QCheckBox(QStringLiteral("No Setting"), oneTouchFrame);
    NO_SET[k]->setObjectName(QStringLiteral("NO_SET_%1").arg(k));
    NO_SET[k]->setChecked(true);
  }
  oneTouchListsPlace = new QVBoxLayout;
  frame->addLayout(oneTouchListsPlace);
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
  titleFrame = new QGroupBox(QStringLiteral("Title Name"), this);
  auto *frame = new QVBoxLayout(titleFrame);
  TITLE_TEXT = new platform::RichTextBox(titleFrame);
  TITLE_TEXT->setObjectName(QStringLiteral("TITLE_TEXT"));
  // The box raises its keys with their Unicode code; the typing filter decides on the Shift-JIS
  // code (none for a character the code page lacks: refused).
  connect(TITLE_TEXT, &platform::RichTextBox::KeyPress, this, [this](int *key) {
    int code = platform::text::shiftJisCode(static_cast<char32_t>(*key));
    TITLE_TEXT_KeyPress(&code);
    if (code == 0)
      *key = 0;
  });
  TITLE_TEXT->installEventFilter(this);
  frame->addWidget(TITLE_TEXT);

  // The token buttons carry one digit each: as wide as a box for three characters, not as wide
  // as the style makes a button with a word on it.
  auto *tokens = new QHBoxLayout;
  for (int i = 0; i < kTitleTokenButtons; ++i) {
    Command2[i] = new QPushButton(QString::number(i + 1), titleFrame);
    Command2[i]->setObjectName(QStringLiteral("Command2_%1").arg(i));
    Command2[i]->setMinimumWidth(platform::captionWidth(*Command2[i]));
    Command2[i]->setMaximumWidth(std::max(
        Command2[i]->minimumWidth(), fontMetrics().horizontalAdvance(QStringLiteral("000")) * 2));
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
  slide->addWidget(Combo1, 1);
  frame->addLayout(slide);

  auto *buttons = new QHBoxLayout;
  TITLE_CLEAR = namedButton("TITLE_CLEAR", QStringLiteral("Reset"), titleFrame);
  TITLE_READ = namedButton("TITLE_READ", QStringLiteral("Read"), titleFrame);
  TITLE_WRITE = namedButton("TITLE_WRITE", QStringLiteral("Write"), titleFrame);
  connect(TITLE_CLEAR, &QPushButton::clicked, this, &CommonSetPage::TITLE_CLEAR_Click);
  for (QPushButton *b : {TITLE_CLEAR, TITLE_READ, TITLE_WRITE})
    buttons->addWidget(b);
  frame->addLayout(buttons);
}

std::string CommonSetPage::titleText() const {
  return TITLE_TEXT->text().toStdString();
}

void CommonSetPage::setTitleText(const std::string &text) {
  TITLE_TEXT->setText(QString::fromStdString(limitTitleText(text)));
  TITLE_TEXT->setSelStart(static_cast<int>(TITLE_TEXT->text().size())); // typing goes on at the end
}

bool CommonSetPage::slideOn() const {
  return Combo1->currentIndex() == kSlideOnPosition;
}

void CommonSetPage::Command2_Click(int index) {
  if (index < 0 || index >= kTitleTokenButtons || !titleAcceptsToken(titleText()))
    return;
  // The token goes to the end; the caret stays where the user left it.
  const int caret = TITLE_TEXT->selStart();
  TITLE_TEXT->setText(TITLE_TEXT->text() + QStringLiteral(":%1~").arg(index + 1));
  TITLE_TEXT->setSelStart(caret);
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

// Composed text that the filter refuses in part is refused whole before the box takes it
// character by character.
bool CommonSetPage::eventFilter(QObject *watched, QEvent *event) {
  if (watched == TITLE_TEXT && event->type() == QEvent::InputMethod)
    return refusesComposedText(static_cast<QInputMethodEvent *>(event)->commitString());
  if (event->type() != QEvent::KeyPress ||
      std::find(untypedLists.begin(), untypedLists.end(), watched) == untypedLists.end())
    return QWidget::eventFilter(watched, event);
  const QString typed = static_cast<QKeyEvent *>(event)->text();
  return !typed.isEmpty() && typed.at(0).isPrint();
}

} // namespace memedit
