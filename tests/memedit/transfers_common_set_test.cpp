// The "Common Set" page's transfers against the simulated radio: the one-touch keys and the
// opening title, read and written, with a silent radio and a spoilt data digit.

#include "transfers_support.h"

#include "memedit/editor/BankPage.h"
#include "memedit/editor/OneTouchLists.h"
#include "memedit/files/CommonSetPage.h"
#include "tests/sim/KeyTitleRegions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>

namespace memedit::test {
namespace {

class CommonSetTransfers : public TransferTest {
protected:
  // Banks 0, 3 and 7 hold channels.
  void useBanks037() {
    // Value-initialised, so every bank other than 0, 3 and 7 starts with zero channels.
    BankSizes sizes{};
    sizes[0] = 990;
    sizes[3] = 4;
    sizes[7] = 6;
    f->bankPage->applySizes(sizes);
    f->bankPage->recount();
    // The bank lists are rebuilt only after the sizes are applied and recounted, so they offer
    // just the banks that hold channels: 0, 3 and 7, in that order.
    f->oneTouchLists->rebuildBankChoices();
  }
  int identCount() const {
    // Counts the identification commands in the simulated radio's log. This is how the tests tell
    // how many tries a transfer made, or that it sent nothing.
    return static_cast<int>(commandsOf(sim::CloneCommandKind::Ident).size());
  }
  CommonSetPage &page() { return *f->commonSetPage; }
  OneTouchLists &lists() { return *f->oneTouchLists; }
};

TEST_F(CommonSetTransfers, KeysComeBackFromTheRadioAndGoBack) {
  useBanks037();
  sim::RadioKeys keys = sim::factoryKeys();
  keys[0] = {7, 5};
  keys[2] = {3, 4}; // past bank 3's channels: channel 0
  keys[3] = {5, 2}; // bank 5 holds none: the first bank, "No Setting" off
  sim::putKeys(radio, keys);
  f->READ_ONE_TOUCH_Click();
  expectOneBox("Success", " Finish");
  // Index 2 is bank 7 because the list holds only banks 0, 3 and 7.
  EXPECT_EQ(lists().COMMON_BANK[0]->currentIndex(), 2);
  EXPECT_EQ(lists().COMMON_BANK[0]->currentText(), "7");
  EXPECT_EQ(lists().COMMON_CH[0]->currentIndex(), 5);
  EXPECT_FALSE(page().NO_SET[0]->isChecked());
  // Key 1 keeps its factory value, which the page shows as "No Setting". Written back, it becomes
  // bank 0xFF with channel 0.
  EXPECT_TRUE(page().NO_SET[1]->isChecked());
  EXPECT_EQ(lists().COMMON_BANK[1]->currentIndex(), 0);
  EXPECT_EQ(lists().COMMON_BANK[2]->currentText(), "3");
  EXPECT_EQ(lists().COMMON_CH[2]->currentIndex(), 0);
  EXPECT_FALSE(page().NO_SET[3]->isChecked());
  EXPECT_EQ(lists().COMMON_BANK[3]->currentIndex(), 0);

  // The radio's keys are blanked first, so what is read back after the write comes from the write
  // alone.
  sim::putKeys(radio, sim::RadioKeys{});
  dialogs->boxes.clear();
  f->WRITE_ONE_TOUCH_Click();
  expectOneBox("Success", " Finish");
  const sim::RadioKeys written = sim::keysIn(radio);
  EXPECT_EQ(written[0], (sim::RadioKey{7, 5}));
  EXPECT_EQ(written[1], (sim::RadioKey{0xFF, 0}));
  // Bank 3 has 4 channels (0 to 3), so the key read as channel 4 was shown as channel 0 and is
  // written as channel 0.
  EXPECT_EQ(written[2], (sim::RadioKey{3, 0}));
  // Bank 5 held no channels, so the key fell back to the first bank in the list, bank 0.
  EXPECT_EQ(written[3], (sim::RadioKey{0, 0}));
  EXPECT_EQ(radio.memory(sim::kRadioKeyBase + 2, 1)[0], 0x00);
  // A TusinState of 0 means no transfer is marked as running once the handler returns.
  EXPECT_EQ(f->TusinState, 0);
}

TEST_F(CommonSetTransfers, ResetLeavesEveryKeyNotSet) {
  page().NO_SET[4]->setChecked(false);
  lists().chooseBank(4, 3);
  f->COMMON_ONE_TOUCH_RESET_Click();
  for (int k = 0; k < kOneTouchKeyCount; ++k) {
    EXPECT_TRUE(page().NO_SET[k]->isChecked());
    EXPECT_EQ(lists().COMMON_BANK[k]->currentIndex(), 0);
    EXPECT_EQ(lists().COMMON_CH[k]->currentIndex(), 0);
  }
}

TEST_F(CommonSetTransfers, SilentRadioEndsWithErrorAfterItsTries) {
  shortTimeOuts();
  // The radio answers nothing from the first exchange on.
  radio.stopAnsweringAfter(0);
  f->READ_ONE_TOUCH_Click();
  expectOneBox("Error", " Error");
  // A read gives up after 3 identification tries. The write below makes 10 and the title read 3.
  EXPECT_EQ(identCount(), 3);
  EXPECT_EQ(f->AllMode, Form1::kAllModeFailed);
  radio.clearLog();
  dialogs->boxes.clear();
  f->WRITE_ONE_TOUCH_Click();
  expectOneBox("Error", " Error");
  EXPECT_EQ(identCount(), 10);
  radio.clearLog();
  dialogs->boxes.clear();
  f->TITLE_READ_Click();
  expectOneBox("Error", " Error");
  EXPECT_EQ(identCount(), 3);
  EXPECT_EQ(f->TusinState, 0);
}

TEST_F(CommonSetTransfers, AFailedWriteStillShowsTheBarAtItsEnd) {
  watchProgress();
  // The one-touch block goes unanswered 3 times. The bar must still reach 100% although the write
  // ends in "Error".
  radio.failAddress(kOneTouchAddress, 3, sim::CloneFault::silence());
  shortTimeOuts();
  f->WRITE_ONE_TOUCH_Click();
  expectOneBox("Error", " Error");
  const auto texts = progressTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("100%")), texts.end());
}

TEST_F(CommonSetTransfers, ASpoiltDigitChangesNothing) {
  sim::RadioKeys keys = sim::factoryKeys();
  keys[0] = {3, 1};
  sim::putKeys(radio, keys);
  // Data digit 1 of the reply becomes 'g', which is not a hex digit. The read fails and key 0
  // keeps its "No Setting".
  radio.failAddress(kOneTouchAddress, 1, sim::CloneFault::dataChar(1, 'g'));
  f->READ_ONE_TOUCH_Click();
  expectOneBox("Port Error", " Error");
  EXPECT_TRUE(page().NO_SET[0]->isChecked());

  sim::RadioTitle title;
  title.codes[0] = 'Q';
  sim::putTitle(radio, title);
  page().setTitleText("OLD");
  // A blank in place of data digit 5 spoils the title reply, so the old text "OLD" must stay.
  radio.failAddress(kTitleAddress, 1, sim::CloneFault::dataChar(5, ' '));
  dialogs->boxes.clear();
  f->TITLE_READ_Click();
  expectOneBox("Port Error", " Error");
  EXPECT_EQ(page().titleText(), "OLD");
}

TEST_F(CommonSetTransfers, AKeyWithoutChannelIsRefusedBeforeSending) {
  page().NO_SET[0]->setChecked(false);
  // Index -1 leaves the key with no channel chosen. The write is refused before anything reaches
  // the one-touch address.
  lists().COMMON_CH[0]->setCurrentIndex(-1);
  f->WRITE_ONE_TOUCH_Click();
  expectOneBox("Port Error", " Error");
  EXPECT_EQ(writesTo(kOneTouchAddress), 0);
}

// The radio keeps a key's channel in one byte: a key on channel 300 is never sent as 44. The
// write says which key and sends nothing, not even the identification.
TEST_F(CommonSetTransfers, AKeyBeyondTheRadiosChannelsIsRefusedBeforeSending) {
  useBanks037();
  page().NO_SET[2]->setChecked(false);
  lists().chooseBank(2, 0); // bank 0, 990 channels
  lists().chooseChannel(2, 300);
  ASSERT_EQ(lists().COMMON_CH[2]->currentText(), "300");
  f->WRITE_ONE_TOUCH_Click();
  ASSERT_EQ(dialogs->boxes.size(), 1u);
  EXPECT_TRUE(dialogs->boxes[0].text.startsWith("One-touch key 3 is on channel 300 of bank 0."))
      << dialogs->boxes[0].text.toStdString();
  EXPECT_EQ(dialogs->boxes[0].title, " Error");
  // No identification goes out, so the refusal comes before the port is used.
  EXPECT_EQ(identCount(), 0);
  EXPECT_EQ(writesTo(kOneTouchAddress), 0);
  EXPECT_EQ(f->AllMode, Form1::kAllModeFailed);
  EXPECT_EQ(f->TusinState, 0);
  EXPECT_EQ(lists().COMMON_CH[2]->currentIndex(), 300); // the key stays as it was

  // Channel 255 is the last that goes.
  lists().chooseChannel(2, 255);
  dialogs->boxes.clear();
  f->WRITE_ONE_TOUCH_Click();
  expectOneBox("Success", " Finish");
  // Channel 255 fits in the radio's one byte and arrives unchanged.
  EXPECT_EQ(sim::keysIn(radio)[2], (sim::RadioKey{0, 255}));
}

TEST_F(CommonSetTransfers, InsideReadAllASuccessIsNotReported) {
  // As a step of a read-all, success shows no box and AllMode moves to kAllModeDone.
  f->AllMode = Form1::kAllModeStep;
  f->READ_ONE_TOUCH_Click();
  EXPECT_TRUE(dialogs->boxes.empty());
  EXPECT_EQ(f->AllMode, Form1::kAllModeDone);
  f->AllMode = Form1::kAllModeStep;
  f->TITLE_WRITE_Click();
  EXPECT_TRUE(dialogs->boxes.empty());
}

TEST_F(CommonSetTransfers, TitleGoesToTheRadioAndComesBack) {
  // ":1~" goes to the radio as the single code 0x8740 and shows as "①" in the last MemName entry.
  // Combo1 index 1 sets slideOn.
  page().setTitleText("AB:1~");
  page().Combo1->setCurrentIndex(1);
  f->TITLE_WRITE_Click();
  expectOneBox("Success", " Finish");
  sim::RadioTitle expected;
  expected.codes[0] = 0x0041;
  expected.codes[1] = 0x0042;
  expected.codes[2] = 0x8740;
  expected.slideOn = true;
  EXPECT_EQ(sim::titleIn(radio), expected);
  EXPECT_EQ(shared().MemName[kMemNameArraySize - 1], "AB①");

  sim::RadioTitle stored;
  stored.codes[0] = 'X';
  stored.codes[2] = 'Y'; // a zero code between is skipped
  stored.codes[3] = 0x8742;
  sim::putTitle(radio, stored);
  dialogs->boxes.clear();
  f->TITLE_READ_Click();
  expectOneBox("Success", " Finish");
  EXPECT_EQ(page().titleText(), "XY:3~");
  // The stored title has slideOn false, so Combo1 goes back to index 0.
  EXPECT_EQ(page().Combo1->currentIndex(), 0);
  EXPECT_EQ(shared().MemName[kMemNameArraySize - 1], "XY③");
}

TEST_F(CommonSetTransfers, ResetThenWriteSendsNoCharacters) {
  sim::RadioTitle old;
  old.codes.fill('Z');
  sim::putTitle(radio, old);
  page().setTitleText("AB");
  // After the clear, the write sends an all-zero title, which overwrites the 'Z' codes.
  page().TITLE_CLEAR_Click();
  f->TITLE_WRITE_Click();
  EXPECT_EQ(sim::titleIn(radio), sim::RadioTitle{});
  // A short title is converted too: "A" alone is sent as "A".
  page().setTitleText("A");
  f->TITLE_WRITE_Click();
  EXPECT_EQ(sim::titleIn(radio).codes[0], 'A');
}

TEST_F(CommonSetTransfers, TypingNeverChangesAKeysLists) {
  lists().chooseBank(0, 0);
  // Sends a plain key press with its text straight to the widget. Neither list may move to a
  // matching item.
  const auto type = [](QWidget *w, Qt::Key key, const char *text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
    QApplication::sendEvent(w, &press);
  };
  type(lists().COMMON_BANK[0], Qt::Key_5, "5");
  type(lists().COMMON_CH[0], Qt::Key_9, "9");
  EXPECT_EQ(lists().COMMON_BANK[0]->currentIndex(), 0);
  EXPECT_EQ(lists().COMMON_CH[0]->currentIndex(), 0);
}

TEST_F(CommonSetTransfers, TitleBoxTakesOnlyWhatTheRadioShows) {
  // Command2_Click(0) puts ":1~" into the box. At 16 characters, Command2_Click(1) adds nothing.
  page().Command2_Click(0);
  EXPECT_EQ(page().titleText(), ":1~");
  page().setTitleText(std::string(16, 'A'));
  page().Command2_Click(1);
  EXPECT_EQ(page().titleText(), std::string(16, 'A'));
  int key = 'B';
  // The key handler refuses a letter once the box is full by setting the key to 0. Backspace (8)
  // passes through unchanged.
  page().TITLE_TEXT_KeyPress(&key);
  EXPECT_EQ(key, 0);
  key = 8;
  page().TITLE_TEXT_KeyPress(&key);
  EXPECT_EQ(key, 8);
  // Text from an input method goes through the same filter.
  page().setTitleText(std::string(13, 'A'));
  QInputMethodEvent composed;
  // With 13 characters in the box, a two-character commit is refused whole, while the
  // one-character commit below goes in.
  composed.setCommitString(QStringLiteral("あい"));
  QApplication::sendEvent(page().TITLE_TEXT, &composed);
  EXPECT_EQ(page().titleText(), std::string(13, 'A'));
  composed.setCommitString(QStringLiteral("あ"));
  QApplication::sendEvent(page().TITLE_TEXT, &composed);
  EXPECT_EQ(page().titleText(), std::string(13, 'A') + "あ");
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  // Runs every test in this file under one QApplication, which the widgets above need.
  return runQtTests<QApplication>(argc, argv);
}
