// The bank page and the main window's tabs: sliders, boxes and total as the user edits them,
// the tab guard with its question, the bank row labels, the one-touch lists on "Common Set",
// and a page that stands still while a transfer runs.

#include "form1_test_support.h"

#include "memedit/editor/BankPage.h"
#include "memedit/editor/OneTouchLists.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/TextBox.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>

namespace memedit::test {
namespace {

const QColor kRed(255, 0, 0);

// Fixture that builds a Form1 and drives its bank page through Qt events, the way a user would, so
// the page's own handlers run.
class BankPageTest : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    f = &makeForm();
    page = f->bankPage;
  }

  // Starts from all-zero sizes, so only the listed banks are non-zero, then recounts so the total,
  // its colour and WRITE_BANK follow; e.g. {{3, 995}, {49, 5}} sums to 1000.
  void setSizes(std::initializer_list<std::pair<int, int>> banks) {
    BankSizes s{};
    for (const auto &[bank, size] : banks)
      s[bank] = size;
    page->applySizes(s);
    page->recount();
  }
  QString total() const { return page->Total_Mem->text(); }
  // Compares the palette's text colour exactly with kRed, which the tests see on every total other
  // than 1000.
  bool totalRed() const { return page->Total_Mem->palette().color(QPalette::Text) == kRed; }
  // Sends a key press straight to the box without moving focus, so the box's key filter sees it as
  // typed; text carries the character.
  void type(int b, Qt::Key key, const QString &text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(page->Text1[b], &press);
  }
  // A bare FocusOut runs the leave correction without giving another widget the focus.
  void leaveBox(int b) {
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(page->Text1[b], &out);
  }
  // A FocusIn on a slider is what sets FocusBank, which the Up and Down buttons act on.
  void focusSlider(int b) {
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(page->Slider1[b], &in);
  }
  // Tests number the tabs from 1 and the strip from 0; changing the index is what runs the tab
  // guard.
  void clickTab(int tab) { f->TabStrip1->setCurrentIndex(tab - 1); }
  // Returns the one visible frame, -1 if none is shown and 99 if several are, so a check against a
  // single index fails when frames overlap.
  int shownFrame() const {
    int shown = -1;
    for (int i = 0; i < 4; ++i)
      if (!f->A_FRAME[i]->isHidden())
        shown = shown == -1 ? i : 99;
    return shown;
  }
  QString label(int row) const { return f->MSFlexGrid1->textMatrix(row, 0); }

  Form1 *f = nullptr;
  BankPage *page = nullptr;
};

TEST_F(BankPageTest, StartsAtTheDefaultsWithFourTabs) {
  EXPECT_EQ(f->TabStrip1->count(), 4);
  const char *captions[] = {"Memory", "Bank", "Common Set", "Set Mode"};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(f->TabStrip1->tabText(i), QString::fromLatin1(captions[i]));
  EXPECT_EQ(shownFrame(), 0);
  EXPECT_EQ(f->bankSizes(), defaultBankSizes());
  // Ten banks at 100 make the complete total of 1000; bank 10 and the banks after it start at 0.
  EXPECT_EQ(page->Text1[9]->text(), QStringLiteral("100"));
  EXPECT_EQ(page->Text1[10]->text(), QStringLiteral("0"));
  EXPECT_EQ(total(), QStringLiteral("1000"));
  EXPECT_FALSE(totalRed());
  EXPECT_TRUE(page->WRITE_BANK->isEnabled());
  EXPECT_EQ(page->Slider1[0]->pageStep(), 5);
  EXPECT_EQ(page->Slider1[0]->maximum(), 1000);
  // Start-up labels, one-touch lists from bank 0 and the sliders' keyboard order.
  EXPECT_EQ(label(1), QStringLiteral("Bank000-0"));
  // Row 1000 is the last bank row: bank 9, channel 99.
  EXPECT_EQ(label(1000), QStringLiteral("Bank009-99"));
  EXPECT_EQ(f->oneTouchLists->COMMON_BANK[8]->count(), 10);
  EXPECT_EQ(f->oneTouchLists->COMMON_CH[8]->count(), 100);
  EXPECT_EQ(f->oneTouchLists->COMMON_CH[8]->currentIndex(), 0);
  EXPECT_EQ(page->Slider1[3]->nextInFocusChain(), page->Slider1[4]);
}

TEST_F(BankPageTest, SliderMovesShowTheTotal) {
  // setValue emits valueChanged just as a drag does; the box and the total follow, and 1040 turns
  // the total red and disables WRITE_BANK.
  page->Slider1[12]->setValue(40); // as a drag does
  EXPECT_EQ(page->Text1[12]->text(), QStringLiteral("40"));
  EXPECT_EQ(total(), QStringLiteral("1040"));
  EXPECT_TRUE(totalRed());
  EXPECT_FALSE(page->WRITE_BANK->isEnabled());
  EXPECT_EQ(f->totalMemValue(), 1040);
  EXPECT_EQ(f->bankSizes()[12], 40);
  page->Slider1[12]->setValue(0);
  EXPECT_EQ(total(), QStringLiteral("1000"));
  EXPECT_FALSE(totalRed());
  EXPECT_TRUE(page->WRITE_BANK->isEnabled());
}

TEST_F(BankPageTest, BoxKeysAndCorrections) {
  // The filter goes by the text's length, not its value: four characters refuse a digit, but "999"
  // with the cursor at its end takes one.
  page->Text1[4]->setText(QStringLiteral("1000"));
  type(4, Qt::Key_5, QStringLiteral("5"));
  EXPECT_EQ(page->Text1[4]->text(), QStringLiteral("1000"));
  page->Text1[4]->setText(QStringLiteral("999"));
  page->Text1[4]->setCursorPosition(3);
  type(4, Qt::Key_5, QStringLiteral("5"));
  EXPECT_EQ(page->Text1[4]->text(), QStringLiteral("9995"));
  type(4, Qt::Key_A, QStringLiteral("a"));
  EXPECT_EQ(page->Text1[4]->text(), QStringLiteral("9995"));

  page->Text1[4]->setText(QStringLiteral("0050"));
  // Enter strips the leading zeros and moves the slider; bank 4 drops from 100 to 50, so the total
  // becomes 950.
  type(4, Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_EQ(page->Text1[4]->text(), QStringLiteral("50"));
  EXPECT_EQ(page->Slider1[4]->value(), 50);
  EXPECT_EQ(total(), QStringLiteral("950"));

  // On leaving, a value over 1000 becomes 100, letters are dropped and the digits kept ("1a2b"
  // gives 12), and full-width digits or empty text give 0.
  page->Text1[4]->setText(QStringLiteral("2500"));
  leaveBox(4);
  EXPECT_EQ(page->Text1[4]->text(), QStringLiteral("100"));
  EXPECT_EQ(page->Slider1[4]->value(), 100);
  page->Text1[5]->setText(QStringLiteral("1a2b"));
  leaveBox(5);
  EXPECT_EQ(page->Text1[5]->text(), QStringLiteral("12"));
  page->Text1[6]->setText(QString::fromUtf8("１２"));
  leaveBox(6);
  EXPECT_EQ(page->Text1[6]->text(), QStringLiteral("0"));
  page->Text1[7]->setText(QString());
  leaveBox(7);
  EXPECT_EQ(page->Text1[7]->text(), QStringLiteral("0"));
  // Banks 0-3 at 100, bank 4 at 100, bank 5 at 12 and banks 8-9 at 200 sum to 712.
  EXPECT_EQ(total(), QStringLiteral("712"));
}

TEST_F(BankPageTest, UpDownAndReset) {
  page->BANK_UP_Click(0); // no slider has had the focus
  EXPECT_EQ(f->bankSizes(), defaultBankSizes());
  focusSlider(3);
  EXPECT_EQ(f->FocusBank, 3);
  // Acts on bank 3, the last slider focused, raising it from 100 to 101.
  page->BANK_UP_Click(0);
  EXPECT_EQ(page->Slider1[3]->value(), 101);
  EXPECT_EQ(page->Text1[3]->text(), QStringLiteral("101"));
  EXPECT_EQ(total(), QStringLiteral("1001"));
  EXPECT_TRUE(totalRed());
  focusSlider(20);
  // The total stays 1001, so WRITE_BANK stays off after this press.
  page->BANK_UP_Click(1); // size 0: nothing changes, the colour is set again
  EXPECT_EQ(page->Slider1[20]->value(), 0);
  EXPECT_EQ(total(), QStringLiteral("1001"));
  EXPECT_FALSE(page->WRITE_BANK->isEnabled());

  BankSizes many{};
  // 33 banks at 1000 sum to 33000; the total is not capped at the slider's maximum.
  for (int b = 0; b < 33; ++b)
    many[b] = 1000;
  page->applySizes(many);
  page->recount();
  EXPECT_EQ(total(), QStringLiteral("33000"));
  EXPECT_TRUE(totalRed());

  // Clearing restores the ten banks of 100 and so also enables writing again.
  page->Bank_Clear->click();
  EXPECT_EQ(f->bankSizes(), defaultBankSizes());
  EXPECT_EQ(total(), QStringLiteral("1000"));
  EXPECT_FALSE(totalRed());
  EXPECT_TRUE(page->WRITE_BANK->isEnabled());
}

TEST_F(BankPageTest, MemoryTabRelabelsTheBankRows) {
  clickTab(2);
  // Banks 3 and 49 sum to 1000, so leaving the Bank tab shows Memory without asking.
  setSizes({{3, 995}, {49, 5}});
  clickTab(1);
  EXPECT_EQ(shownFrame(), 0);
  // Rows follow the banks in order: bank 3 fills rows 1-995 with channels 0-994, and bank 49 fills
  // rows 996-1000.
  EXPECT_EQ(label(1), QStringLiteral("Bank003-0"));
  EXPECT_EQ(label(995), QStringLiteral("Bank003-994"));
  EXPECT_EQ(label(996), QStringLiteral("Bank049-0"));
  EXPECT_EQ(label(1000), QStringLiteral("Bank049-4"));
  // Rows after 1000 keep fixed labels that do not depend on the bank sizes.
  EXPECT_EQ(label(1101), QStringLiteral("Dual0(Main) "));
  EXPECT_EQ(label(1102), QStringLiteral("Dual0(Sub) "));
  EXPECT_EQ(label(1401), QStringLiteral("CALL-VHF"));
  EXPECT_EQ(label(1403), QStringLiteral("CALL-1.2"));
  EXPECT_EQ(label(1623), QStringLiteral("BUG - 19"));
  EXPECT_EQ(f->MSFlexGrid1->col(), 12);
  EXPECT_EQ(f->MSFlexGrid1->colSel(), 1);

  clickTab(2);
  setSizes({{0, 1000}});
  clickTab(1);
  EXPECT_EQ(label(1000), QStringLiteral("Bank000-999"));
  EXPECT_EQ(label(1001), QStringLiteral("PRG - 0A"));
}

TEST_F(BankPageTest, LeavingWithAWrongTotalAsks) {
  clickTab(2);
  setSizes({{0, 990}});
  // Cancel keeps the Bank page, puts the strip's marking back on it and leaves the sizes as they
  // were.
  dialogs->msgAnswers = {platform::vbCancel};
  clickTab(1);
  ASSERT_EQ(dialogs->boxes.size(), 1u);
  EXPECT_EQ(dialogs->boxes[0].text, QStringLiteral("Bank Total Error. Init Data?"));
  EXPECT_EQ(dialogs->boxes[0].title, QStringLiteral("Caution"));
  EXPECT_EQ(dialogs->boxes[0].buttons, platform::vbOKCancel);
  EXPECT_EQ(shownFrame(), 1);
  EXPECT_EQ(f->CurTab, 2);
  EXPECT_EQ(f->TabStrip1->currentIndex(), 1); // the marking went back to the page shown
  EXPECT_EQ(f->bankSizes()[0], 990);

  // OK resets to the defaults, then shows Memory relabelled for them: row 101 is bank 1, channel
  // 0.
  dialogs->msgAnswers = {platform::vbOK};
  clickTab(1);
  EXPECT_EQ(dialogs->boxes.size(), 2u);
  EXPECT_EQ(shownFrame(), 0);
  EXPECT_EQ(f->bankSizes(), defaultBankSizes());
  EXPECT_EQ(label(101), QStringLiteral("Bank001-0"));
}

TEST_F(BankPageTest, EnteringBankWithAWrongTotalResetsSilently) {
  // Bank 0 at 1000 and bank 1 at 10 sum to 1010.
  clickTab(4);
  setSizes({{0, 1000}, {1, 10}});
  // Entering the Bank tab with a wrong total resets the sizes without a question.
  clickTab(2);
  EXPECT_TRUE(dialogs->boxes.empty());
  EXPECT_EQ(shownFrame(), 1);
  EXPECT_EQ(f->bankSizes(), defaultBankSizes());
  EXPECT_EQ(total(), QStringLiteral("1000"));
}

TEST_F(BankPageTest, CommonSetRebuildsTheOneTouchLists) {
  OneTouchLists &lists = *f->oneTouchLists;
  lists.chooseBank(3, 5);
  lists.chooseChannel(3, 37);
  lists.chooseBank(4, 2);
  clickTab(2);
  // Only banks 0, 5 and 11 are non-zero, so each bank list holds three entries and BankMap[2] is
  // 11.
  setSizes({{0, 100}, {5, 38}, {11, 862}});
  clickTab(3);
  EXPECT_EQ(shownFrame(), 2);
  EXPECT_EQ(lists.COMMON_BANK[0]->count(), 3);
  EXPECT_EQ(lists.COMMON_BANK[0]->itemText(2), QStringLiteral("11"));
  EXPECT_EQ(lists.COMMON_BANK[3]->currentText(), QStringLiteral("5"));
  EXPECT_EQ(lists.COMMON_CH[3]->count(), 38);
  // Bank 5 now has 38 channels, so list 3 keeps its channel 37.
  EXPECT_EQ(lists.COMMON_CH[3]->currentIndex(), 37);
  // Bank 2 is now empty, so list 4 falls back to its first entry (bank 0) and channel 0 of bank
  // 0's 100 channels.
  EXPECT_EQ(lists.COMMON_BANK[4]->currentIndex(), 0); // bank 2 emptied
  EXPECT_EQ(lists.COMMON_CH[4]->currentIndex(), 0);
  EXPECT_EQ(lists.COMMON_CH[4]->count(), 100);
  EXPECT_EQ(f->BankMap[2], 11);

  // A user's choice runs the click; while clicks are suppressed it does not.
  lists.COMMON_BANK[1]->setCurrentIndex(2);
  // setCurrentIndex does not emit activated, so the signal is emitted by hand; it fills the
  // channel list with bank 11's 862 channels.
  emit lists.COMMON_BANK[1]->activated(2);
  EXPECT_EQ(lists.COMMON_CH[1]->count(), 862);
  shared().SuppressBankClick = kSuppressBankClick;
  // With SuppressBankClick set, the choice runs no click, so the channel list still holds bank
  // 11's channels.
  lists.chooseBank(1, 1);
  EXPECT_EQ(lists.COMMON_CH[1]->count(), 862);
  shared().SuppressBankClick = 0;

  // Stale lists (the sizes changed behind them): an empty channel list, the key not set.
  clickTab(2);
  setSizes({{0, 1000}});
  // BankMap was built before the sizes changed, so entry 2 still points at bank 11, which is now 0
  // in size.
  lists.chooseBank(2, 2);
  EXPECT_EQ(lists.COMMON_CH[2]->count(), 0);
  EXPECT_EQ(lists.COMMON_CH[2]->currentIndex(), -1);
  EXPECT_TRUE(lists.keyOf(2).key.noSet);
}

TEST_F(BankPageTest, PageStandsStillDuringATransfer) {
  clickTab(2);
  focusSlider(2);
  // The transfer state is set by hand; it is cleared again at the end of the test.
  f->TusinState = 8;
  page->Slider1[2]->setValue(300);
  // The slider snaps back to the size it held.
  EXPECT_EQ(page->Slider1[2]->value(), 100);
  EXPECT_EQ(page->Text1[2]->text(), QStringLiteral("100"));
  page->Text1[2]->setText(QStringLiteral("12"));
  type(2, Qt::Key_Return, QStringLiteral("\r"));
  leaveBox(2);
  page->BANK_UP_Click(0);
  page->Bank_Clear_Click();
  type(2, Qt::Key_7, QStringLiteral("7"));
  // Every key, Enter, leave, Up and Clear above left the page unchanged.
  EXPECT_EQ(page->Text1[2]->text(), QStringLiteral("100"));
  EXPECT_EQ(f->bankSizes(), defaultBankSizes());
  EXPECT_EQ(total(), QStringLiteral("1000"));
  clickTab(1);
  // A tab click during the transfer keeps the Bank frame and its marking.
  EXPECT_EQ(shownFrame(), 1);
  EXPECT_EQ(f->TabStrip1->currentIndex(), 1);
  f->TusinState = 0;
}

TEST_F(BankPageTest, EndOfATransferKeepsBankWriteByTheTotal) {
  setSizes({{0, 990}});
  // After the transfer, READ_BANK is enabled, and WRITE_BANK is enabled only for a total of 1000.
  f->TusinEnd();
  EXPECT_FALSE(page->WRITE_BANK->isEnabled());
  EXPECT_TRUE(page->READ_BANK->isEnabled());
  setSizes({{0, 1000}});
  f->TusinEnd();
  EXPECT_TRUE(page->WRITE_BANK->isEnabled());
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  // The widgets need a QApplication to exist before any test builds a form.
  return runQtTests<QApplication>(argc, argv);
}
