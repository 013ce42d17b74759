// What the pages of the main window contribute to its set-up and to the end of a transfer.
// The memory page is built into Form1 itself; the bank, common-settings and set-mode pages
// each add their part here, at the place in the set-up order where it belongs.

#include "memedit/core/Form1.h"

#include "memedit/editor/BankPage.h"
#include "memedit/editor/OneTouchLists.h"
#include "memedit/files/CommonSetPage.h"
#include "memedit/settings/DtmfFrame.h"
#include "memedit/settings/SetModePage.h"
#include "memedit/settings/SettingFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace memedit {

namespace {

// The window opens at least this large, and within a 1366 x 768 screen with a frame and a panel.
constexpr QSize kStartSize{1100, 680};

// What the window needs around its page (menus, tabs, the progress row) and the largest page
// needs, in either language: the window opens large enough for every page, so that a page
// shown later neither grows it off a small screen nor leaves a control out of reach. The
// memory page is the one shown when this is measured.
QSize largestPageNeeds(const Form1 &f) {
  // The window is not shown yet: its layouts still hold sizes from before the texts changed.
  for (QLayout *layout : f.findChildren<QLayout *>())
    layout->invalidate();
  const QMargins margins = f.centralWidget()->layout()->contentsMargins();
  const QSize around(margins.left() + margins.right(),
                     f.minimumSizeHint().height() - f.A_FRAME[0]->minimumSizeHint().height());
  QSize needs;
  for (const QWidget *page : f.A_FRAME)
    needs = needs.expandedTo(page->minimumSizeHint() + around);
  return needs;
}

QSize startSize(Form1 &f) {
  f.setModePage->applyLanguageTexts(kLanguageJapanese);
  QSize size = kStartSize.expandedTo(largestPageNeeds(f));
  f.setModePage->applyLanguageTexts(f.CurLanguage);
  return size.expandedTo(largestPageNeeds(f));
}

} // namespace

// Opens the window large enough for its largest page in either language.
void Form1::resizeToStartSize() {
  resize(startSize(*this));
}

// Creates the page frames beside the memory page and their tabs. A page not built yet is an
// empty frame that its owner fills.
void Form1::createPages() {
  auto *layout = static_cast<QVBoxLayout *>(centralWidget()->layout());
  int at = layout->indexOf(A_FRAME[0]);
  bankPage = new BankPage(*this, centralWidget());
  A_FRAME[1] = bankPage;
  commonSetPage = new CommonSetPage(centralWidget());
  A_FRAME[2] = commonSetPage;
  setModePage = new SetModePage(*this, centralWidget());
  A_FRAME[3] = setModePage;
  for (int i = 1; i < static_cast<int>(A_FRAME.size()); ++i) {
    if (A_FRAME[i] == nullptr) {
      A_FRAME[i] = new QWidget(centralWidget());
      A_FRAME[i]->setObjectName(QStringLiteral("A_FRAME_%1").arg(i));
      new QVBoxLayout(A_FRAME[i]);
    }
    layout->insertWidget(++at, A_FRAME[i], 1);
    A_FRAME[i]->hide();
  }
  oneTouchLists = new OneTouchLists(*this, commonSetPage);
  commonSetPage->oneTouchListsPlace->addWidget(oneTouchLists);
  settingFrame = new SettingFrame(*this, *setModePage, commonSetPage);
  commonSetPage->settingPlace->addWidget(settingFrame);
  commonSetPage->settingPlace->addStretch(1);
  connectCommonSetPage();
  for (const char *caption : {"Bank", "Common Set", "Set Mode"})
    TabStrip1->addTab(QString::fromLatin1(caption));
  // A click on a tab takes the focus, so a number box being typed into is applied first.
  TabStrip1->setFocusPolicy(Qt::StrongFocus);
  connect(TabStrip1, &QTabBar::currentChanged, this, &Form1::TabStrip1_Click);
}

void Form1::connectCommonSetPage() {
  CommonSetPage *p = commonSetPage;
  connect(p->COMMON_ONE_TOUCH_RESET, &QPushButton::clicked, this,
          &Form1::COMMON_ONE_TOUCH_RESET_Click);
  connect(p->READ_ONE_TOUCH, &QPushButton::clicked, this, &Form1::READ_ONE_TOUCH_Click);
  connect(p->WRITE_ONE_TOUCH, &QPushButton::clicked, this, &Form1::WRITE_ONE_TOUCH_Click);
  connect(p->TITLE_READ, &QPushButton::clicked, this, &Form1::TITLE_READ_Click);
  connect(p->TITLE_WRITE, &QPushButton::clicked, this, &Form1::TITLE_WRITE_Click);
  // The headings above the lists, each key's number before them and "No Setting" after them.
  QGridLayout *rows = oneTouchLists->rows;
  const int headingRow = OneTouchLists::kFirstKeyRow - 1;
  rows->addWidget(p->keyHeadings[0], headingRow, 0);
  rows->addWidget(p->keyHeadings[1], headingRow, OneTouchLists::kBankColumn);
  rows->addWidget(p->keyHeadings[2], headingRow, OneTouchLists::kChannelColumn);
  for (int k = 0; k < kOneTouchKeyCount; ++k) {
    const int row = OneTouchLists::kFirstKeyRow + k;
    rows->addWidget(p->keyNumbers[k], row, 0);
    rows->addWidget(p->NO_SET[k], row, OneTouchLists::kChannelColumn + 1);
    p->refuseTypingIn(oneTouchLists->COMMON_BANK[k]);
    p->refuseTypingIn(oneTouchLists->COMMON_CH[k]);
  }
}

// Set-up step 12: the bank and channel lists of the nine one-touch keys.
void Form1::presetOneTouchBoxes() {
  oneTouchLists->showDefaultBanks();
}

// Set-up step 14: the DTMF timing boxes.
void Form1::presetDtmfBoxes() {
  setModePage->dtmfFrame()->setMemories(DtmfMemories{});
}

// Set-up step 15: the tab order of the bank sliders.
void Form1::presetBankSliderTabOrder() {
  bankPage->presetTabOrder();
}

// Set-up step 17: the selections of the set-mode boxes and the title's slide box.
void Form1::presetSetModeBoxes() {
  setModePage->presetBoxes();
}

// Set-up step 23: selecting "English" in the language box applies the English texts.
void Form1::selectEnglishInLanguageBox() {
  setModePage->box(kLanguageRow)->setCurrentIndex(kEnglishPosition);
}

// Switches the set-mode page's captions and lists; a request for the language already shown
// changes nothing.
void Form1::ApplyLanguage(int code) {
  if (code == CurLanguage)
    return;
  CurLanguage = static_cast<std::int16_t>(code);
  setModePage->applyLanguageTexts(code);
}

// The pages' buttons and menus that TusinEnd enables.
void Form1::enablePageControls() {
  bankPage->enableControls();
  setModePage->enableControls();
  for (QPushButton *b : {commonSetPage->READ_ONE_TOUCH, commonSetPage->WRITE_ONE_TOUCH,
                         commonSetPage->COMMON_ONE_TOUCH_RESET, commonSetPage->TITLE_READ,
                         commonSetPage->TITLE_WRITE, commonSetPage->TITLE_CLEAR})
    b->setEnabled(true);
  MenuFile->setEnabled(true);
  enableEditingButtons();
  Command1->setEnabled(true);
  MenuHelp->menuAction()->setEnabled(true);
}

// The sizes of the 50 banks (the bank page's sliders).
BankSizes Form1::bankSizes() const {
  return bankPage->sizes();
}

// The number shown in the bank page's total box.
int Form1::totalMemValue() const {
  return static_cast<int>(
      std::min<std::int64_t>(bankPage->shownTotal(), std::numeric_limits<int>::max()));
}

} // namespace memedit
