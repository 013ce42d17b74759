// "Bank_Link" and the group dialog: opening with the bank total guard, the grid's clicks,
// "Clear" and "OK", "Read" and "Write" on the dialog's own port against the simulated radio,
// the read-all run, and closing either window during a transfer.

#include "group_test_support.h"
#include "transfers_support.h"

#include "memedit/editor/BankPage.h"
#include "memedit/editor/Form5.h"
#include "memedit/editor/GroupBlock.h"
#include "memedit/editor/OneTouchLists.h"
#include "platform/serial/CommPort.h"
#include "platform/ui/Twips.h"
#include "tests/sim/BankGroupRegions.h"
#include "tests/support/LateAnswerPlayer.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace memedit::test {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kGroupBlock0 = 0x00100;
constexpr std::uint32_t kGroupBlock1 = 0x00130;
// The dialog's 200 ms last a second here, so a loaded machine never misses a sound answer.
constexpr double kPatientScale = 5.0;
const QColor kGrey(128, 128, 128);
const QColor kDarkBlue(0, 0, 128);

class GroupDialogTest : public TransferTest {
protected:
  void SetUp() override {
    TransferTest::SetUp();
    platform::IntervalTimer::setTimeScale(kPatientScale);
    page = f->bankPage;
  }

  // Runs `action` once the dialog is shown; `seen` notes every dialog that was ever shown.
  void whenShown(std::function<void(Form5 &)> action) {
    whenGroupDialogShown(*f, [this, action](Form5 &d) {
      shown = true;
      action(d);
    });
  }
  // Opens the dialog, lets `action` work on it and presses "OK" afterwards.
  bool openAndDo(std::function<void(Form5 &)> action) {
    whenShown([action](Form5 &d) {
      action(d);
      d.Command2->click();
    });
    return page->GROUP_SET_Click();
  }
  void clickCell(Form5 &d, int row, int col) {
    d.MSFlexGrid1->setRow(row);
    d.MSFlexGrid1->setCol(col);
    d.MSFlexGrid1->Click();
  }
  QColor backOf(Form5 &d, int group, int bank) {
    d.MSFlexGrid1->setRow(group + 1);
    d.MSFlexGrid1->setCol(groupColumnOfBank(bank));
    return d.MSFlexGrid1->cellBackColor();
  }
  static GroupMatrixArray sampleGroups() {
    GroupMatrixArray m{};
    for (int g = 0; g < kGroupCount; ++g)
      for (int b = 0; b < 10; ++b) // the banks that hold channels
        m[g][b] = static_cast<std::uint8_t>((g + b) % 3 == 0);
    m[10][9] = 1;
    return m;
  }
  std::vector<std::string> writeTexts() const {
    std::vector<std::string> texts;
    for (const auto &c : commandsOf(sim::CloneCommandKind::Write))
      texts.push_back(c.text);
    return texts;
  }

  BankPage *page = nullptr;
  bool shown = false;
};

TEST_F(GroupDialogTest, OpensOnDefaultSizesAfterAWrongTotal) {
  BankSizes s = defaultBankSizes();
  s[0] = 99;
  page->applySizes(s);
  page->recount();
  shared().GroupMatrix[2][25] = 1;
  shared().GroupMatrix[2][5] = 1;
  f->oneTouchLists->chooseBank(3, 4);
  openAndDo([this](Form5 &d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("BANK-LINK Setting"));
    EXPECT_EQ(d.Label1[4]->text(), QString::fromUtf8("BANK40～49"));
    EXPECT_EQ(d.MSFlexGrid1->rows(), 12);
    EXPECT_EQ(d.MSFlexGrid1->cols(), 55);
    EXPECT_EQ(d.MSFlexGrid1->colWidth(0), 700);
    EXPECT_EQ(d.MSFlexGrid1->colWidth(33), 20);
    EXPECT_EQ(d.MSFlexGrid1->colWidth(34), 200);
    EXPECT_EQ(d.MSFlexGrid1->rowHeight(11), 200);
    EXPECT_EQ(d.MSFlexGrid1->textMatrix(0, 32), QStringLiteral("9"));
    EXPECT_EQ(d.MSFlexGrid1->textMatrix(11, 0), QStringLiteral("GroupB"));
    EXPECT_EQ(d.MSFlexGrid1->textMatrix(1, 0), QStringLiteral("Group0"));
    // Beside the main window's corner (the platform may add its frame's few pixels).
    const QPoint offset =
        d.pos() - f->pos() - QPoint(platform::twipsToPixelsX(2000), platform::twipsToPixelsY(1000));
    EXPECT_LE(offset.manhattanLength(), 8);
    EXPECT_EQ(backOf(d, 0, 10), kGrey);
    EXPECT_EQ(backOf(d, 10, 49), kGrey);
    EXPECT_EQ(backOf(d, 2, 5), kDarkBlue);
    EXPECT_FALSE(backOf(d, 2, 6).isValid());
    EXPECT_EQ(shared().BankOff[10], 1);
    EXPECT_EQ(shared().BankOff[9], 0);
  });
  EXPECT_TRUE(shown);
  EXPECT_EQ(f->bankSizes(), defaultBankSizes());
  EXPECT_EQ(page->Total_Mem->text(), QStringLiteral("1000"));
  EXPECT_EQ(shared().GroupMatrix[2][25], 0);
  EXPECT_EQ(shared().GroupMatrix[2][5], 1);
  EXPECT_EQ(f->oneTouchLists->COMMON_BANK[3]->currentIndex(), 4); // the one-touch rebuild ran
  EXPECT_TRUE(boxes().empty());
}

TEST_F(GroupDialogTest, ClicksToggleAndClearEmptiesEverything) {
  openAndDo([this](Form5 &d) {
    clickCell(d, 1, 3); // Group0, bank 2
    EXPECT_EQ(shared().GroupMatrix[0][2], 1);
    EXPECT_EQ(backOf(d, 0, 2), kDarkBlue);
    clickCell(d, 1, 3);
    EXPECT_EQ(shared().GroupMatrix[0][2], 0);
    EXPECT_FALSE(backOf(d, 0, 2).isValid());
    clickCell(d, 11, 10); // GroupB, bank 9
    clickCell(d, 5, 11);  // a separator
    clickCell(d, 5, 12);  // bank 10: grey
    clickCell(d, 5, 0);   // the labels
    auto expected = decltype(shared().GroupMatrix){};
    expected[10][9] = 1;
    EXPECT_EQ(shared().GroupMatrix, expected);
    d.Command1->click();
  });
  EXPECT_EQ(shared().GroupMatrix, decltype(shared().GroupMatrix){});
}

TEST_F(GroupDialogTest, ReadAndWriteOnTheDialogsOwnPort) {
  // The main window's port object first, then the dialog's, on the same pseudo-terminal.
  sim::putBankSizes(radio, sim::factoryBankSizes());
  page->READ_BANK->click();
  expectOneBox("Success", " Finish");
  dialogs->boxes.clear();

  const GroupMatrixArray sample = sampleGroups();
  sim::putGroups(radio, radioGroupsOf(sample));
  openAndDo([this, &sample](Form5 &d) {
    d.GROUP_READ->click();
    EXPECT_EQ(shared().GroupMatrix, sample);
    EXPECT_EQ(backOf(d, 0, 0), kDarkBlue);
    EXPECT_FALSE(d.MSComm1->portOpen());
    EXPECT_TRUE(d.GROUP_WRITE->isEnabled());
    clickCell(d, 2, 2); // Group1, bank 1
    d.GROUP_WRITE->click();
    EXPECT_EQ(d.COM_TYPE, 0);
  });
  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_EQ(boxes()[0].text, QStringLiteral("OK"));
  EXPECT_EQ(boxes()[0].title, QStringLiteral(" Finish"));
  EXPECT_EQ(boxes()[1].text, QStringLiteral("Success Group Data Write"));
  EXPECT_EQ(boxes()[1].title, QStringLiteral(" Finish"));
  GroupMatrixArray edited = sample;
  edited[1][1] = edited[1][1] == 1 ? 0 : 1;
  EXPECT_EQ(sim::groupsIn(radio), radioGroupsOf(edited));
  EXPECT_EQ(sim::groupRecordIn(radio, 10)[7], 0x00);

  // The main window's sender (write-all's) sends the very same frames.
  const std::vector<std::string> fromDialog = writeTexts();
  ASSERT_EQ(fromDialog.size(), 2u);
  radio.clearLog();
  for (const int block : {0, 1}) {
    f->SendGroupWriteCmd(block);
    EXPECT_EQ(f->MSComm1->inBufferSize(), 120);
    f->WaitReply(static_cast<int>(writeReplyLength(groupWriteFrameLength(block))), true);
    EXPECT_TRUE(isAcceptedWriteReply(f->RxBuf, groupWriteFrameLength(block)));
  }
  EXPECT_EQ(writeTexts(), fromDialog);
}

TEST_F(GroupDialogTest, AReadTakesRecordsAsTheRadioKeepsThem) {
  // Byte 6 = FF and byte 7 = 5A: banks 48 and 49. Eleven banks hold channels here.
  BankSizes s{};
  for (int b = 0; b < 10; ++b)
    s[b] = 95;
  s[48] = 20;
  s[49] = 30;
  page->applySizes(s);
  page->recount();
  sim::putGroupRecord(radio, 7, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x5A});
  openAndDo([](Form5 &d) {
    d.GROUP_READ->click();
    d.GROUP_WRITE->click();
  });
  EXPECT_EQ(shared().GroupMatrix[7][0], 1);
  EXPECT_EQ(shared().GroupMatrix[7][48], 1);
  EXPECT_EQ(shared().GroupMatrix[7][49], 1);
  EXPECT_EQ(shared().GroupMatrix[7][47], 0);
  EXPECT_EQ(sim::groupRecordIn(radio, 7),
            (sim::RadioGroupRecord{0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00}));
}

TEST_F(GroupDialogTest, AClickDuringAWriteChangesNothing) {
  shared().GroupMatrix[4][3] = 1;
  // Block 0's answer ends 500 ms late, in time for the dialog's (patient) 1,000 ms: the write is
  // still on when the clicks come, however busy the host is.
  radio.failAddress(kGroupBlock0, 1, sim::CloneFault::lateTail(std::chrono::milliseconds(500)));
  openAndDo([this](Form5 &d) {
    onceWhen([this] { return writesTo(kGroupBlock0) > 0; },
             [this, &d] {
               clickCell(d, 5, 4); // Group4, bank 3
               clickCell(d, 8, 2); // Group7, bank 1
               d.Command1->click();
               d.Command2->click();
               d.GROUP_READ->click();
             });
    d.GROUP_WRITE->click();
    EXPECT_TRUE(d.isVisible());
  });
  auto expected = sim::RadioGroups{};
  expected[4][3] = true;
  EXPECT_EQ(sim::groupsIn(radio), expected);
  EXPECT_EQ(shared().GroupMatrix[4][3], 1);
  EXPECT_EQ(shared().GroupMatrix[7][1], 0);
  EXPECT_EQ(radio.counters().reads, 0u);
}

TEST_F(GroupDialogTest, NoRadioIsAnErrorAfterThreeTries) {
  shared().GroupMatrix[1][1] = 1;
  const auto before = shared().GroupMatrix;
  radio.stopAnsweringAfter(0);
  platform::IntervalTimer::setTimeScale(1.0); // the three time-outs are waited out: 3 x 200 ms
  openAndDo([this](Form5 &d) {
    d.GROUP_READ->click();
    EXPECT_TRUE(d.GROUP_READ->isEnabled());
    EXPECT_TRUE(d.Command2->isEnabled());
    EXPECT_EQ(d.COM_TYPE, 0);
  });
  expectOneBox("Error", " Error");
  EXPECT_EQ(radio.counters().idents, 3u);
  EXPECT_EQ(shared().GroupMatrix, before);
}

TEST_F(GroupDialogTest, RepliesLaterThanTheDialogsTimeOutFail) {
  // 500 ms is well within the main window's 1,000 ms but past the dialog's 200 ms.
  platform::IntervalTimer::setTimeScale(1.0);
  radio.failAddress(kGroupBlock0, 3, sim::CloneFault::lateTail(std::chrono::milliseconds(500)));
  openAndDo([](Form5 &d) { d.GROUP_READ->click(); });
  expectOneBox("Error", " Error");
  EXPECT_TRUE(radio.waitForCommands(4, std::chrono::seconds(5))); // the radio lags behind
  EXPECT_EQ(radio.counters().reads, 3u);

  radio.failAddress(0x00200, 1, sim::CloneFault::lateTail(std::chrono::milliseconds(500)));
  dialogs->boxes.clear();
  page->READ_BANK->click();
  expectOneBox("Success", " Finish");
}

// A radio that echoes at once and answers late: an answer carries no address, so only the
// settle before a retry keeps a late answer from being taken for the next command's. The radio
// leaves the late command's answer out, and the test puts it on the line itself while the
// dialog settles (LateAnswerPlayer): after the time-out, however busy the host.
class GroupDialogLateTest : public GroupDialogTest {
protected:
  // The radio echoes the next `tries` commands of `lateCommand` (1 the identification, 2 block 0)
  // and leaves their answers out; each answer is played late instead.
  std::unique_ptr<LateAnswerPlayer> answerLate(int lateCommand, int tries) {
    Bytes answer;
    if (lateCommand == 1) {
      answer = cloneOkAnswer();
      radio.failNext(tries, sim::CloneFault::shortReply(answer.size()));
    } else {
      answer = cloneReadAnswer(radio.memory(kGroupBlock0, kRecordSize));
      radio.failAddress(kGroupBlock0, tries, sim::CloneFault::shortReply(answer.size()));
    }
    return std::make_unique<LateAnswerPlayer>([this, answer] { radio.link().write(answer); });
  }
};

struct OneLateAnswer {
  int lateCommand; // 1 the identification, 2 block 0
  std::chrono::milliseconds processing;
};
void PrintTo(const OneLateAnswer &c, std::ostream *os) {
  *os << "command " << c.lateCommand << " late, processing " << c.processing.count() << " ms";
}
class GroupDialogOneLateTest : public GroupDialogLateTest,
                               public testing::WithParamInterface<OneLateAnswer> {};

// The dialog's 200 ms last a second here, far more than 300 ms of processing.
TEST_P(GroupDialogOneLateTest, CostsOneRetryAndShiftsNothing) {
  const OneLateAnswer c = GetParam();
  const GroupMatrixArray sample = distinctGroups();
  sim::putGroups(radio, radioGroupsOf(sample));
  radio.setTiming({.processing = c.processing});
  const auto late = answerLate(c.lateCommand, 1);
  openAndDo([](Form5 &d) { d.GROUP_READ->click(); });
  expectOneBox("OK", " Finish");
  EXPECT_EQ(late->played(), 1);
  EXPECT_EQ(shared().GroupMatrix, sample);
  // The late command was sent twice, every other one once.
  EXPECT_EQ(radio.counters().idents, c.lateCommand == 1 ? 2u : 1u);
  EXPECT_EQ(radio.counters().reads, c.lateCommand == 1 ? 2u : 3u);
}

INSTANTIATE_TEST_SUITE_P(AfterTheTimeOut, GroupDialogOneLateTest,
                         testing::Values(OneLateAnswer{2, 0ms}, OneLateAnswer{1, 50ms},
                                         OneLateAnswer{2, 300ms}));

// Every answer late: whichever answer a try gets, the read fails, and no group holds another
// group's banks. Retried at once, a try would take the answer of the try before it, and block 1
// would get block 0's groups.
class GroupDialogAllLateTest : public GroupDialogLateTest,
                               public testing::WithParamInterface<int> {};

TEST_P(GroupDialogAllLateTest, IsAnErrorWithNothingShifted) {
  const GroupMatrixArray sample = distinctGroups();
  GroupMatrixArray before{};
  before[3][3] = 1;
  before[8][5] = 1;
  shared().GroupMatrix = before;
  sim::putGroups(radio, radioGroupsOf(sample));
  const auto late = answerLate(GetParam(), 10);
  // The tries that time out do so at the dialog's real 200 ms; an identification that answers
  // does so under the patient time-out.
  if (GetParam() == 1)
    platform::IntervalTimer::setTimeScale(1.0);
  else
    onceWhen([this] { return radio.counters().idents > 0; },
             [] { platform::IntervalTimer::setTimeScale(1.0); });
  openAndDo([](Form5 &d) { d.GROUP_READ->click(); });
  late->stop();
  radio.clearFaults();
  expectOneBox("Error", " Error");
  EXPECT_GE(late->played(), 1);
  EXPECT_EQ(shared().GroupMatrix, before);
}

// Late from the identification on, or from block 0 on.
INSTANTIATE_TEST_SUITE_P(FromTheFirstOrTheSecondCommand, GroupDialogAllLateTest,
                         testing::Values(1, 2));

TEST_F(GroupDialogTest, APortThatCannotOpenIsAPortErrorAtOnce) {
  QFile notADevice(programFile("COM9"));
  ASSERT_TRUE(notADevice.open(QIODevice::WriteOnly));
  notADevice.close();
  shared().ComPortNo = 9;
  openAndDo([](Form5 &d) {
    d.GROUP_WRITE->click();
    EXPECT_TRUE(d.GROUP_WRITE->isEnabled());
    EXPECT_EQ(d.COM_TYPE, 0);
  });
  expectOneBox("Port Error", " Error");
  EXPECT_EQ(radio.counters().exchanges, 0u);
}

TEST_F(GroupDialogTest, ReadAllRunClosesUnseenAndSaysSo) {
  const GroupMatrixArray sample = sampleGroups();
  sim::putGroups(radio, radioGroupsOf(sample));
  shared().AllSeq = 1;
  whenShown([](Form5 &d) { d.Command2->click(); });
  EXPECT_TRUE(page->GROUP_SET_Click());
  EXPECT_FALSE(shown);
  EXPECT_EQ(shared().AllSeq, 2);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(shared().GroupMatrix, sample);
  EXPECT_EQ(f->findChild<Form5 *>(), nullptr);
}

TEST_F(GroupDialogTest, AFailedReadAllRunLeavesTheDialogOpen) {
  shared().AllSeq = 1;
  radio.failAddress(kGroupBlock1, 3, sim::CloneFault::wrongByte(0));
  std::uint8_t allSeqWhileOpen = 0;
  whenShown([&allSeqWhileOpen](Form5 &d) {
    allSeqWhileOpen = shared().AllSeq;
    d.Command2->click();
  });
  EXPECT_FALSE(page->GROUP_SET_Click());
  EXPECT_TRUE(shown);
  EXPECT_EQ(allSeqWhileOpen, 1);
  expectOneBox("Error", " Error");
  shared().AllSeq = 0;
}

TEST_F(GroupDialogTest, ClosingTheDialogMidReadStopsQuietly) {
  const GroupMatrixArray sample = sampleGroups();
  sim::putGroups(radio, radioGroupsOf(sample));
  radio.failAddress(kGroupBlock1, 1, sim::CloneFault::silence());
  Form5 *open = nullptr;
  whenShown([this, &open](Form5 &d) {
    open = &d;
    onceWhen([this] { return radio.counters().reads >= 2; }, [&d] { d.close(); });
    d.GROUP_READ->click();
    EXPECT_EQ(d.COM_TYPE, 0);
    EXPECT_FALSE(d.MSComm1->portOpen());
    EXPECT_FALSE(d.SIRIAL_TIMER->enabled());
  });
  EXPECT_FALSE(page->GROUP_SET_Click());
  EXPECT_NE(open, nullptr);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(radio.counters().reads, 2u);
  for (int g = 0; g < 6; ++g) // block 0 was decoded before the close
    EXPECT_EQ(shared().GroupMatrix[g], sample[g]);
  EXPECT_EQ(shared().GroupMatrix[6], (std::array<std::uint8_t, kBankCount>{}));
}

TEST_F(GroupDialogTest, ClosingTheMainWindowEndsTheReadAllRun) {
  shared().AllSeq = 1;
  radio.stopAnsweringAfter(0);
  platform::IntervalTimer::setTimeScale(1.0);
  onceWhen([this] { return radio.counters().exchanges >= 1; }, [this] { f->close(); });
  EXPECT_FALSE(page->GROUP_SET_Click());
  EXPECT_FALSE(shown);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(radio.counters().idents, 1u);
  shared().AllSeq = 0;
  runDeferredDeletes();
  EXPECT_TRUE(form.isNull());
}

// The settle before a retry is a wait like any other: the close of either window ends it at
// once, and nothing more is sent or said.
class GroupDialogSettleTest : public GroupDialogTest, public testing::WithParamInterface<bool> {};

TEST_P(GroupDialogSettleTest, EitherWindowsCloseEndsTheSettleAtOnce) {
  const bool closeMainWindow = GetParam();
  const auto before = shared().GroupMatrix;
  // A garbled digit: the line must be quiet for a while before the retry.
  radio.failAddress(kGroupBlock0, 1, sim::CloneFault::dataChar(0, 'G'));
  const auto settleTime = std::chrono::milliseconds(
      static_cast<int>(kReplyTimeoutMs * platform::IntervalTimer::timeScale()));
  QElapsedTimer sinceClose;
  whenShown([&](Form5 &d) {
    // The try has timed out (timer off) and the line is being watched (port open).
    onceWhen(
        [this, &d] {
          return radio.counters().reads >= 1 && d.MSComm1->portOpen() && !d.SIRIAL_TIMER->enabled();
        },
        [&] {
          sinceClose.start();
          if (closeMainWindow)
            f->close();
          else
            d.close();
        });
    d.GROUP_READ->click();
    EXPECT_LT(sinceClose.elapsed(), settleTime.count() / 2);
    EXPECT_EQ(d.COM_TYPE, 0);
    EXPECT_FALSE(d.MSComm1->portOpen());
    EXPECT_FALSE(d.SIRIAL_TIMER->enabled());
  });
  EXPECT_FALSE(page->GROUP_SET_Click());
  EXPECT_TRUE(shown);
  EXPECT_TRUE(sinceClose.isValid());
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(radio.counters().idents, 1u);
  EXPECT_EQ(radio.counters().reads, 1u);
  EXPECT_EQ(shared().GroupMatrix, before);
  if (closeMainWindow) {
    runDeferredDeletes();
    EXPECT_TRUE(form.isNull());
  }
}

INSTANTIATE_TEST_SUITE_P(DialogOrMainWindow, GroupDialogSettleTest, testing::Bool());

TEST_F(GroupDialogTest, BankLinkDoesNothingDuringATransfer) {
  f->TusinState = 5;
  EXPECT_FALSE(page->GROUP_SET_Click());
  EXPECT_EQ(f->findChild<Form5 *>(), nullptr);
  f->TusinState = 0;
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
