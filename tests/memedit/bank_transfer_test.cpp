// "Bank Read" and "Bank Write" against the simulated radio: the sizes into and out of the bank
// page, the replies a read refuses, the message orders, the close, the port error and late answers.

#include "transfers_support.h"

#include "memedit/editor/BankPage.h"
#include "platform/ui/TextBox.h"
#include "tests/sim/BankGroupRegions.h"
#include "tests/support/LateAnswerPlayer.h"

#include <QFile>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>

#include <memory>

namespace memedit::test {
namespace {

constexpr std::uint32_t kBankBlock0 = 0x00200;
constexpr std::uint32_t kBankBlock1 = 0x00240;
const QColor kRed(255, 0, 0);

// Notes, for every message box, where the grid's current row stood when it was shown:
// TusinEnd puts it on row 1, so the row tells whether the message came before or after it.
class RowAtMessage : public platform::RecordingDialogs {
public:
  explicit RowAtMessage(Form1 *&form) : f(form) { platform::setDialogs(this); }
  ~RowAtMessage() override { platform::setDialogs(nullptr); }
  int msgBox(QWidget *parent, const QString &text, int buttons, const QString &title) override {
    rows.push_back(f->MSFlexGrid1->row());
    busy.push_back(f->TusinState);
    return RecordingDialogs::msgBox(parent, text, buttons, title);
  }
  std::vector<int> rows;
  std::vector<std::int16_t> busy;

private:
  Form1 *&f;
};

class BankTransferTest : public TransferTest {
protected:
  void SetUp() override {
    TransferTest::SetUp();
    page = f->bankPage;
  }
  sim::RadioBankWords sizesOf(std::initializer_list<std::pair<int, int>> banks) {
    sim::RadioBankWords s{};
    for (const auto &[bank, size] : banks)
      s[bank] = static_cast<std::uint16_t>(size);
    return s;
  }
  BankSizes pageSizesOf(std::initializer_list<std::pair<int, int>> banks) {
    BankSizes s{};
    for (const auto &[bank, size] : banks)
      s[bank] = size;
    return s;
  }
  int readsOf(std::uint32_t address) const {
    int n = 0;
    for (const auto &c : commandsOf(sim::CloneCommandKind::Read))
      n += c.address == address ? 1 : 0;
    return n;
  }
  bool totalRed() const { return page->Total_Mem->palette().color(QPalette::Text) == kRed; }

  BankPage *page = nullptr;
};

TEST_F(BankTransferTest, ReadShowsTheRadiosSizes) {
  sim::putBankSizes(radio, sizesOf({{3, 995}, {49, 5}}));
  watchProgress();
  page->READ_BANK->click();
  expectOneBox("Success", " Finish");
  EXPECT_EQ(f->bankSizes(), pageSizesOf({{3, 995}, {49, 5}}));
  EXPECT_EQ(page->Text1[3]->text(), QStringLiteral("995"));
  EXPECT_EQ(page->Text1[0]->text(), QStringLiteral("0"));
  EXPECT_EQ(page->Text1[49]->text(), QStringLiteral("5"));
  EXPECT_EQ(page->Total_Mem->text(), QStringLiteral("1000"));
  EXPECT_FALSE(totalRed());
  EXPECT_TRUE(page->WRITE_BANK->isEnabled());
  EXPECT_EQ(progressTexts(), (std::vector<QString>{"20%", "60%", "100%", "0%"}));
  EXPECT_EQ(f->TusinState, 0);
  EXPECT_EQ(readsOf(kBankBlock0), 1);
  EXPECT_EQ(readsOf(kBankBlock1), 1);
}

TEST_F(BankTransferTest, ReadTakesTwelveBitsAndRecountsAWrongTotal) {
  sim::putBankSizes(radio, sizesOf({{0, 0}}));
  sim::putBankWord(radio, 0, 0xF3E8); // E8 F3: the F is not the radio's
  page->READ_BANK->click();
  EXPECT_EQ(f->bankSizes()[0], 1000);
  EXPECT_EQ(page->Total_Mem->text(), QStringLiteral("1000"));

  dialogs->boxes.clear();
  sim::putBankSizes(radio, sizesOf({{0, 500}, {40, 490}}));
  page->READ_BANK->click();
  expectOneBox("Success", " Finish");
  EXPECT_EQ(page->Total_Mem->text(), QStringLiteral("990"));
  EXPECT_TRUE(totalRed());
  EXPECT_FALSE(page->WRITE_BANK->isEnabled()); // also after TusinEnd
}

TEST_F(BankTransferTest, ASizeAboveOneThousandFailsItsBlock) {
  sim::putBankSizes(radio, sizesOf({{0, 600}, {40, 2000}}));
  page->applySizes(pageSizesOf({{1, 500}, {40, 7}, {45, 493}}));
  page->recount();
  page->READ_BANK->click();
  expectOneBox("Error", " Error");
  EXPECT_EQ(readsOf(kBankBlock1), 3);
  EXPECT_EQ(f->bankSizes(), pageSizesOf({{0, 600}, {40, 7}, {45, 493}})); // block 0 applied
  EXPECT_EQ(page->Total_Mem->text(), QStringLiteral("1100"));
  EXPECT_TRUE(totalRed());
  EXPECT_FALSE(page->WRITE_BANK->isEnabled());
  EXPECT_EQ(f->AllMode, Form1::kAllModeFailed);
}

TEST_F(BankTransferTest, RefusedRepliesCountAsFailedTries) {
  // Three replies of the right length without CR LF; then a digit the radio never sends.
  radio.failAddress(kBankBlock0, 3, sim::CloneFault::wrongByte(0));
  page->READ_BANK->click();
  expectOneBox("Error", " Error");
  EXPECT_EQ(readsOf(kBankBlock0), 3);
  EXPECT_EQ(f->bankSizes(), defaultBankSizes());

  dialogs->boxes.clear();
  radio.clearLog();
  sim::putBankSizes(radio, sizesOf({{0, 1000}}));
  radio.failAddress(kBankBlock0, 1, sim::CloneFault::dataChar(1, 'g'));
  page->READ_BANK->click();
  expectOneBox("Success", " Finish");
  EXPECT_EQ(readsOf(kBankBlock0), 2);
  EXPECT_EQ(f->bankSizes()[0], 1000);
}

TEST_F(BankTransferTest, WriteLeavesWordsAndFixedWords) {
  sim::putBankSizes(radio, sizesOf({{0, 4000}}));
  radio.setMemory(0x00272, std::vector<std::uint8_t>(14, 0xAA)); // the tail is rewritten too
  page->applySizes(pageSizesOf({{0, 1000}}));
  page->recount();
  watchProgress();
  page->WRITE_BANK->click();
  expectOneBox("Success", " Finish");
  EXPECT_EQ(sim::bankWordsIn(radio), sizesOf({{0, 1000}}));
  EXPECT_EQ(radio.memory(kBankBlock0, 2), (std::vector<std::uint8_t>{0xE8, 0x03}));
  EXPECT_EQ(sim::bankFixedWordsIn(radio), sim::kRadioBankFixedWords);
  EXPECT_EQ(radio.memory(0x00272, 14), std::vector<std::uint8_t>(14, 0x00));
  EXPECT_EQ(progressTexts(), (std::vector<QString>{"20%", "60%", "100%", "0%"}));
  EXPECT_TRUE(page->WRITE_BANK->isEnabled());
}

TEST_F(BankTransferTest, IdentificationFailuresInTheirMessageOrders) {
  RowAtMessage observe(f);
  shortTimeOuts();
  radio.failNext(3, sim::CloneFault::silence());
  f->MSFlexGrid1->setRow(7);
  page->READ_BANK->click(); // the message, then TusinEnd
  // The next plan replaces this one: let the radio take the third silent try first, which a
  // loaded machine may deliver after the shortened time-out has already ended it.
  ASSERT_TRUE(radio.waitForCommands(3, std::chrono::seconds(5)));
  radio.failNext(3, sim::CloneFault::silence());
  f->MSFlexGrid1->setRow(7);
  page->WRITE_BANK->click(); // TusinEnd, then the message
  ASSERT_EQ(observe.boxes.size(), 2u);
  for (const auto &box : observe.boxes) {
    EXPECT_EQ(box.text, QStringLiteral("Error"));
    EXPECT_EQ(box.title, QStringLiteral(" Error"));
  }
  EXPECT_EQ(observe.rows, (std::vector<int>{7, 1}));
  EXPECT_EQ(observe.busy, (std::vector<std::int16_t>{0, 0}));
  EXPECT_EQ(radio.counters().idents, 6u);
  EXPECT_EQ(radio.counters().reads + radio.counters().writes, 0u);
  EXPECT_TRUE(page->WRITE_BANK->isEnabled());
  EXPECT_EQ(f->AllMode, Form1::kAllModeFailed);
}

TEST_F(BankTransferTest, ThePageTabsAndButtonsStandStillDuringARead) {
  sim::putBankSizes(radio, sizesOf({{3, 995}, {49, 5}}));
  // Block 1's answer ends 500 ms late, in time for the 1,000 ms time-out: the read is still on
  // when the clicks come, however busy the host is.
  radio.failAddress(kBankBlock1, 1, sim::CloneFault::lateTail(std::chrono::milliseconds(500)));
  int busyAtEdit = 0;
  onceWhen([this] { return readsOf(kBankBlock1) > 0; },
           [this, &busyAtEdit] {
             busyAtEdit = f->TusinState;
             f->FocusBank = 3;
             page->Slider1[3]->setValue(10);
             page->BANK_UP_Click(1);
             page->Bank_Clear->click();
             f->TabStrip1->setCurrentIndex(1);
             page->READ_BANK->click();
           });
  page->READ_BANK->click();
  EXPECT_EQ(busyAtEdit, 7);
  expectOneBox("Success", " Finish");
  EXPECT_EQ(f->bankSizes(), pageSizesOf({{3, 995}, {49, 5}}));
  EXPECT_EQ(f->TabStrip1->currentIndex(), 0);
  EXPECT_EQ(readsOf(kBankBlock1), 1);
}

TEST_F(BankTransferTest, ClosingTheWindowEndsWithoutAMessage) {
  radio.failAddress(kBankBlock1, 1, sim::CloneFault::silence());
  onceWhen([this] { return readsOf(kBankBlock1) > 0; }, [this] { f->close(); });
  page->READ_BANK->click();
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(f->AbortFlag, 1);
  runDeferredDeletes();
  EXPECT_TRUE(form.isNull());
}

TEST_F(BankTransferTest, APortThatCannotOpenIsAPortError) {
  QFile notADevice(programFile("COM9"));
  ASSERT_TRUE(notADevice.open(QIODevice::WriteOnly));
  notADevice.close();
  shared().ComPortNo = 9;
  page->READ_BANK->click();
  page->WRITE_BANK->click();
  ASSERT_EQ(boxes().size(), 2u);
  for (const auto &box : boxes())
    EXPECT_EQ(box.text, QStringLiteral("Port Error"));
  EXPECT_EQ(f->TusinState, 0);
  EXPECT_TRUE(page->WRITE_BANK->isEnabled());
  EXPECT_EQ(radio.counters().exchanges, 0u);
}

// A radio that echoes every command at once and answers late. An answer carries no address:
// if the read of block 0 went out again while the late answer of its first try was still on its
// way, that answer would be taken for the retry's, the retry's own for block 1, and block 1
// would show block 0's sizes. Banks 2 and 40 lie in different blocks, so such a shift shows.
class BankLateAnswerTest : public BankTransferTest {
protected:
  void startRead() {
    dialogs->boxes.clear();
    radio.clearLog();
    page->applySizes(before);
    page->recount();
    page->READ_BANK->click();
    radio.setTiming({});
  }
  // The radio echoes the next `tries` reads of block 0 and leaves their answers out; the test
  // puts each answer on the line itself, late: while the window settles after the try.
  std::unique_ptr<LateAnswerPlayer> answerBlock0Late(int tries) {
    const Bytes answer = cloneReadAnswer(radio.memory(kBankBlock0, kRecordSize));
    radio.failAddress(kBankBlock0, tries, sim::CloneFault::shortReply(answer.size()));
    return std::make_unique<LateAnswerPlayer>([this, answer] { radio.link().write(answer); });
  }
  const BankSizes before = pageSizesOf({{0, 1000}});
};

// The radio takes `processing` for every answer (far less than the real time-out), and the
// answer to block 0's first read comes late: after its time-out, while the line settles.
TEST_F(BankLateAnswerTest, OneLateAnswerCostsItsOwnRetryAndNothingMore) {
  sim::putBankSizes(radio, sizesOf({{2, 600}, {40, 400}}));
  for (const auto processing : {std::chrono::milliseconds(0), std::chrono::milliseconds(50),
                                std::chrono::milliseconds(300)}) {
    SCOPED_TRACE(testing::Message() << "processing " << processing.count() << " ms");
    radio.setTiming({.processing = processing});
    const auto late = answerBlock0Late(1);
    startRead();
    expectOneBox("Success", " Finish");
    EXPECT_EQ(f->bankSizes(), pageSizesOf({{2, 600}, {40, 400}}));
    EXPECT_EQ(late->played(), 1);
    EXPECT_EQ(radio.counters().idents, 1u);
    EXPECT_EQ(readsOf(kBankBlock0), 2);
    EXPECT_EQ(readsOf(kBankBlock1), 1);
  }
}

TEST_F(BankLateAnswerTest, EveryAnswerLateEndsInErrorWithThePageAsItWas) {
  sim::putBankSizes(radio, sizesOf({{2, 600}, {40, 400}}));
  // The identification answers in time; every read of block 0 late, under short time-outs.
  const auto late = answerBlock0Late(10);
  onceWhen([this] { return radio.counters().idents > 0; }, [] { shortTimeOuts(); });
  startRead();
  late->stop();
  realTimeOuts();
  radio.clearFaults();
  expectOneBox("Error", " Error");
  // The radio may take in the last try only after the window has given up on it.
  EXPECT_TRUE(radio.waitForCommands(4, std::chrono::seconds(10)));
  EXPECT_GE(late->played(), 1);
  EXPECT_EQ(f->bankSizes(), before);
  EXPECT_EQ(readsOf(kBankBlock0), 3);
  EXPECT_EQ(readsOf(kBankBlock1), 0);
  EXPECT_EQ(f->TusinState, 0);
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
