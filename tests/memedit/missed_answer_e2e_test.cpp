// A radio that misses a command now and then, end to end against the simulated radio: it echoes
// the command and never answers it, or answers it in two parts, or begins an answer and sends it
// whole again later. A radio's answer carries no address, so what comes late must be waited for
// before the retry goes out, or the retry and every command after it would take the answer of the
// command before. One missed command costs one retry and the transfer succeeds with every value
// its own; a command missed twice in a row means the radio has stopped answering and ends the
// transfer with its "Error" at once; and a transfer that begins on a line with an answer still owed
// waits that debt out first, and ends at its own first unanswered try.

#include "group_test_support.h"
#include "line_failure_support.h"
#include "set_mode_support.h"

#include "memedit/editor/BankPage.h"
#include "memedit/editor/Form5.h"
#include "tests/sim/BankGroupRegions.h"

#include <QPushButton>

#include <map>

namespace memedit::test {
namespace {

using namespace std::chrono_literals;
using sim::CloneFault;

// The main window's second lasts 300 ms: an answer in time needs far less, however loaded the
// machine is, and a try that times out on purpose costs little. Its settle time, the unit of an
// owed answer's bound, is its time-out.
constexpr double kMainScale = 0.3;
// The group dialog's 200 ms last 300; its settle time is the main window's second, 1.5 s here.
constexpr double kDialogScale = 1.5;

constexpr int kMissedRow = 800;
constexpr std::uint32_t kSettingsBlock1 = 0x00040;
constexpr std::uint32_t kGroupBlock0 = 0x00100;
constexpr std::uint32_t kGroupBlock1 = 0x00130;

// What follows the echo: the answer the radio leaves out of a missed command.
constexpr std::size_t kReadAnswer = kReadReplyLength - 11;
constexpr std::size_t kOkAnswer = 6;

// `answerTimes` of the main window's second (the group dialog's settle time too) at `scale`.
std::chrono::milliseconds spanOf(double answerTimes, double scale) {
  return std::chrono::milliseconds(static_cast<long long>(answerTimes * kReplyTimeoutMs * scale));
}

// Changes from the factory image in each of the three set-mode blocks, so a block answered with
// another's data shows.
std::vector<std::uint8_t> settingsImage() {
  std::vector<std::uint8_t> image = sim::factorySettings();
  image[44] = 0x05;  // block 0: Illumination "25sec."
  image[82] = 0x0A;  // block 1: contrast "10"
  image[145] = 0x01; // block 2
  return image;
}

// What the set-mode read shows: the page's boxes and the DTMF memories.
struct SetModeShown {
  SetModePositions positions;
  DtmfMemories dtmf;
  bool operator==(const SetModeShown &) const = default;
};

class MissedAnswerTest : public LineFailureFixture<SetModeTest> {
protected:
  void SetUp() override {
    LineFailureFixture<SetModeTest>::SetUp();
    platform::IntervalTimer::setTimeScale(kMainScale);
    presetSettingsRegions();
    sim::putGroups(radio, radioGroupsOf(distinctGroups()));
  }
  void presetSettingsRegions() {
    sim::presetSettings(radio, settingsImage());
    sim::presetWriteProtect(radio, 0x01);
    sim::DtmfBlockParts dtmfParts;
    dtmfParts.memory[6] = "999";
    sim::presetDtmf(radio, sim::dtmfBlock(dtmfParts));
  }

  void expectIdle() {
    EXPECT_EQ(f->TusinState, 0);
    EXPECT_FALSE(f->MSComm1->portOpen());
    EXPECT_FALSE(f->SIRIAL_TIMER->enabled());
    for (QPushButton *b : {f->READ_Botton, f->WRITE_Botton, f->MEM_ONE_READ, f->MEM_ONE_WRITE})
      EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
  }

  void blankTable() {
    for (int row = 1; row <= kLastRow; ++row)
      showInRow(row, ChannelRow{});
  }
  void showSampleTable() {
    for (int row = 1; row <= kLastRow; ++row)
      showInRow(row, sampleChannel(row).value_or(ChannelRow{}));
  }
  // Every row holds its own sample channel, or is not in use.
  void expectEveryRowRead() {
    std::vector<int> wrong;
    for (int row = 1; row <= kLastRow; ++row) {
      const ChannelRow now = f->channelOfRow(row);
      const auto sample = sampleChannel(row);
      if (sample ? !(now == *sample) : now.memUsed != 0)
        wrong.push_back(row);
    }
    if (!wrong.empty())
      ADD_FAILURE() << wrong.size() << " rows hold another record, the first " << wrong.front();
  }
  // The radio holds the record of every row as the window shows it.
  void expectEveryRowWritten() {
    std::vector<int> wrong;
    for (int row = 1; row <= kLastRow; ++row) {
      const MemRecordBytes record = encodeMemRecord(row, f->channelOfRow(row));
      if (live().memory(rowAddress(row), kRecordSize) != Bytes(record.begin(), record.end()))
        wrong.push_back(row);
    }
    if (!wrong.empty())
      ADD_FAILURE() << wrong.size() << " records hold another row, the first " << wrong.front();
  }
  SetModeShown setModeShown() { return {positions(), dtmf().memories()}; }
  // The set-mode read of a radio that answers everything, for what it must show.
  SetModeShown setModeReadCleanly() {
    live().clearFaults();
    dialogs->boxes.clear();
    page().Set_Mode_Read_Click();
    expectOneMessage("Success", " Finish");
    return setModeShown();
  }

  // Times `address` was sent a read or a write since the log was cleared.
  int commandsTo(std::uint32_t address) {
    int n = 0;
    for (const auto &c : live().commands())
      n += c.kind != sim::CloneCommandKind::Ident && c.address == address ? 1 : 0;
    return n;
  }
  // Every command since the log was cleared went out once, but the one to `address`, which went
  // out twice: no try failed but the missed one, so none took another command's answer.
  void expectOnlyRetried(std::uint32_t address) {
    std::map<std::string, int> times;
    for (const auto &c : live().commands())
      ++times[c.text];
    for (const auto &[text, n] : times) {
      const sim::CloneCommand c = sim::parseCloneCommand(text);
      const bool missed = c.kind != sim::CloneCommandKind::Ident && c.address == address;
      EXPECT_EQ(n, missed ? 2 : 1) << text;
    }
  }
  // From the moment the radio lets the planned answer go, it takes a while before every answer,
  // until `span` has passed: the commands that follow wait for their answers long enough that
  // what comes late of the missed one would land behind their echo, were any sent before it came.
  void slowAnswersFor(std::chrono::milliseconds span) {
    auto since = std::make_shared<std::chrono::steady_clock::time_point>();
    onceWhen([this] { return radio.counters().faulted > 0; },
             [this, since] {
               *since = std::chrono::steady_clock::now();
               radio.setTiming({.processing = 10ms});
             });
    onceWhen(
        [since, span] {
          return *since != std::chrono::steady_clock::time_point{} &&
                 std::chrono::steady_clock::now() >= *since + span;
        },
        [this] { radio.setTiming({}); });
  }

  // Opens "Bank_Link", lets `action` work on the shown dialog and closes it.
  void withGroupDialog(const std::function<void(Form5 &)> &action) {
    bool shown = false;
    whenGroupDialogShown(*f, [&](Form5 &d) {
      shown = true;
      action(d);
      if (d.isVisible())
        d.reject();
    });
    EXPECT_FALSE(f->bankPage->GROUP_SET_Click());
    EXPECT_TRUE(shown);
  }
  static void expectIdle(Form5 &d) {
    EXPECT_EQ(d.COM_TYPE, 0);
    EXPECT_FALSE(d.MSComm1->portOpen());
    for (QPushButton *b : {d.GROUP_READ, d.GROUP_WRITE, d.Command1, d.Command2})
      EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
  }
};

// A transfer of the main window, the command of it the radio misses, and what it must move.
struct MainTransfer {
  const char *name;
  std::function<void()> start;
  std::uint32_t missed;
  std::size_t answer; // the length of that command's answer
  std::function<void()> arrange;
  std::function<void()> expectMoved;
};

// ---- The main window ---------------------------------------------------------------------------

class MainMissedAnswerTest : public MissedAnswerTest {
protected:
  std::vector<MainTransfer> transfers() {
    return {
        {"Memory Read", [this] { f->READ_Botton_Click(); }, rowAddress(kMissedRow), kReadAnswer,
         [this] { blankTable(); }, [this] { expectEveryRowRead(); }},
        {"Memory Write", [this] { f->WRITE_Botton_Click(); }, rowAddress(kMissedRow), kOkAnswer,
         [this] {
           showSampleTable();
           live().fillMemory(0xEE);
         },
         [this] { expectEveryRowWritten(); }},
        {"set-mode Read", [this] { page().Set_Mode_Read_Click(); }, kSettingsBlock1, kReadAnswer,
         [this] {
           presetSettingsRegions();
           before = setModeShown();
         },
         [this] {
           const SetModeShown read = setModeShown();
           EXPECT_FALSE(read == before);
           EXPECT_EQ(pos(BoxArray::Display, 3), 9); // contrast "10", from the missed block
           EXPECT_TRUE(read == setModeReadCleanly());
         }},
    };
  }
  SetModeShown before;
};

// The radio hears one command in the middle of the transfer and never answers it. The try waits
// for the owed answer up to its bound, gives it up, and the retry is answered: the transfer goes
// on, every value its own, with that one command sent twice.
TEST_F(MainMissedAnswerTest, OneMissedCommandCostsOneRetryAndTheTransferSucceeds) {
  for (const MainTransfer &t : transfers()) {
    SCOPED_TRACE(t.name);
    platform::IntervalTimer::setTimeScale(kMainScale);
    t.arrange();
    radio.clearLog();
    radio.failAddress(t.missed, 1, CloneFault::shortReply(t.answer));
    hurryEachOwedWait(radio, *f->MSComm1);
    dialogs->boxes.clear();
    t.start();
    expectOneMessage("Success", " Finish");
    expectIdle();
    EXPECT_EQ(radio.counters().faulted, 1u);
    expectOnlyRetried(t.missed);
    t.expectMoved();
  }
}

// The same command missed twice: the retry after an owed answer given up goes unanswered too, so
// the radio has stopped answering. "Error" then, not one command more, and the window is ready:
// the same transfer, clicked again, waits out what its retry still owes and succeeds.
TEST_F(MainMissedAnswerTest, TwoMissedInARowEndTheTransferWithError) {
  for (const MainTransfer &t : transfers()) {
    SCOPED_TRACE(t.name);
    platform::IntervalTimer::setTimeScale(kMainScale);
    t.arrange();
    radio.clearLog();
    radio.failAddress(t.missed, 2, CloneFault::shortReply(t.answer));
    hurryEachOwedWait(radio, *f->MSComm1);
    dialogs->boxes.clear();
    t.start();
    expectOneMessage("Error", " Error");
    expectIdle();
    const std::vector<sim::CloneCommand> sent = radio.commands();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent.back().address, t.missed);
    EXPECT_EQ(sent[sent.size() - 2].text, sent.back().text);
    EXPECT_EQ(commandsTo(t.missed), 2);

    t.arrange();
    dialogs->boxes.clear();
    t.start();
    expectOneMessage("Success", " Finish");
    expectIdle();
    t.expectMoved();
  }
}

// A command's answer comes in two parts, its first bytes at once and the rest three answer times
// later: past the time-out and a settle time, so a retry or a next command sent then would find
// the rest behind its own echo (the radio takes a while to answer them). The rest is owed and
// taken before the retry goes out: no other try fails, and every value is its own.
TEST_F(MainMissedAnswerTest, AnAnswerWhoseRestComesLateIsTakenBeforeTheRetry) {
  for (const MainTransfer &t : transfers()) {
    if (t.answer == kOkAnswer)
      continue; // a write's answer is too short to part with sense
    SCOPED_TRACE(t.name);
    t.arrange();
    radio.clearLog();
    radio.failAddress(t.missed, 1, CloneFault::splitAnswer(40, spanOf(3, kMainScale)));
    slowAnswersFor(spanOf(4, kMainScale));
    dialogs->boxes.clear();
    t.start();
    expectOneMessage("Success", " Finish");
    expectIdle();
    expectOnlyRetried(t.missed);
    t.expectMoved();
  }
}

// A radio begins an answer, stops, and sends the whole answer again later: from just past the
// time-out to five answer times on, while the commands that follow would wait for their answers.
// What comes beyond the owed rest garbles the line, and the retry goes out only once it is quiet:
// no row takes the record of the row the radio sent again.
TEST_F(MainMissedAnswerTest, AnAnswerBegunThenSentWholeLaterIsTakenForNoOtherCommand) {
  for (const double answerTimes : {1.2, 5.0}) {
    SCOPED_TRACE(testing::Message() << "whole again after " << answerTimes << " answer times");
    blankTable();
    radio.clearLog();
    radio.failAddress(rowAddress(kMissedRow), 1,
                      CloneFault::headThenWhole(20, spanOf(answerTimes, kMainScale)));
    slowAnswersFor(spanOf(answerTimes + 1, kMainScale));
    dialogs->boxes.clear();
    f->READ_Botton_Click();
    expectOneMessage("Success", " Finish");
    expectIdle();
    EXPECT_GE(commandsTo(rowAddress(kMissedRow)), 2);
    expectEveryRowRead();
  }
}

// Every answer stops one byte short: the last byte is owed, given up at its bound, and the retry
// comes as short. The radio is not answering as it should, and the transfer ends with "Error" at
// the second try, the table as it was.
TEST_F(MainMissedAnswerTest, ARadioWhoseEveryAnswerIsOneByteShortEndsInError) {
  showInRow(kMissedRow, *sampleChannel(4));
  radio.failNext(40, CloneFault::shortReply(1));
  hurryEachOwedWait(radio, *f->MSComm1);
  f->READ_Botton_Click();
  expectOneMessage("Error", " Error");
  expectIdle();
  EXPECT_EQ(radio.counters().exchanges, 2u);
  EXPECT_EQ(f->channelOfRow(kMissedRow), *sampleChannel(4));
}

// ---- The group dialog --------------------------------------------------------------------------

struct GroupTransfer {
  const char *name;
  QPushButton *Form5::*button;
  std::uint32_t missed;
  std::size_t answer;
  const char *success;
};

const GroupTransfer kGroupTransfers[] = {
    {"Read", &Form5::GROUP_READ, kGroupBlock0, kReadAnswer, "OK"},
    {"Write", &Form5::GROUP_WRITE, kGroupBlock1, kOkAnswer, "Success Group Data Write"},
};

class GroupMissedAnswerTest : public MissedAnswerTest {
protected:
  void SetUp() override {
    MissedAnswerTest::SetUp();
    platform::IntervalTimer::setTimeScale(kDialogScale);
  }
  // The groups before a transfer: for a read none, for a write the ones to send (the radio then
  // holds none).
  void arrange(const GroupTransfer &t) {
    if (t.button == &Form5::GROUP_READ) {
      shared().GroupMatrix = {};
      sim::putGroups(live(), radioGroupsOf(distinctGroups()));
    } else {
      shared().GroupMatrix = distinctGroups();
      sim::putGroups(live(), {});
    }
  }
  void expectMoved(const GroupTransfer &t) {
    if (t.button == &Form5::GROUP_READ) {
      EXPECT_EQ(shared().GroupMatrix, distinctGroups());
    } else {
      EXPECT_EQ(sim::groupsIn(live()), radioGroupsOf(distinctGroups()));
    }
  }
};

// As in the main window, on the dialog's own port: one missed command costs one retry, after its
// owed answer is given up at the bound of ten of the main window's seconds.
TEST_F(GroupMissedAnswerTest, OneMissedCommandCostsOneRetryAndTheTransferSucceeds) {
  for (const GroupTransfer &t : kGroupTransfers) {
    SCOPED_TRACE(t.name);
    platform::IntervalTimer::setTimeScale(kDialogScale);
    arrange(t);
    radio.clearLog();
    radio.failAddress(t.missed, 1, CloneFault::shortReply(t.answer));
    dialogs->boxes.clear();
    withGroupDialog([&](Form5 &d) {
      hurryEachOwedWait(radio, *d.MSComm1);
      (d.*t.button)->click();
      expectOneMessage(t.success, " Finish");
      expectIdle(d);
      expectOnlyRetried(t.missed);
      d.Command2->click();
    });
    expectMoved(t);
  }
}

// Twice in a row: "Error" with the groups as they were, and the dialog's next click works.
TEST_F(GroupMissedAnswerTest, TwoMissedInARowEndTheTransferWithError) {
  for (const GroupTransfer &t : kGroupTransfers) {
    SCOPED_TRACE(t.name);
    platform::IntervalTimer::setTimeScale(kDialogScale);
    arrange(t);
    const GroupMatrixArray groupsBefore = shared().GroupMatrix;
    radio.clearLog();
    radio.failAddress(t.missed, 2, CloneFault::shortReply(t.answer));
    dialogs->boxes.clear();
    withGroupDialog([&](Form5 &d) {
      hurryEachOwedWait(radio, *d.MSComm1);
      (d.*t.button)->click();
      expectOneMessage("Error", " Error");
      expectIdle(d);
      const std::vector<sim::CloneCommand> sent = radio.commands();
      ASSERT_GE(sent.size(), 2u);
      EXPECT_EQ(sent.back().address, t.missed);
      EXPECT_EQ(commandsTo(t.missed), 2);
      EXPECT_EQ(shared().GroupMatrix, groupsBefore);

      dialogs->boxes.clear();
      (d.*t.button)->click();
      expectOneMessage(t.success, " Finish");
      expectIdle(d);
      d.Command2->click();
    });
    expectMoved(t);
  }
}

// The dialog waits 200 ms for a reply, but its settle time is the main window's second: the rest
// of block 0's answer comes 1.5 such seconds after its first bytes, past the time-out and a
// settle. It is taken before the retry, and every group gets its own banks.
TEST_F(GroupMissedAnswerTest, AnAnswerWhoseRestComesLateIsTakenBeforeTheRetry) {
  const GroupTransfer &read = kGroupTransfers[0];
  arrange(read);
  radio.failAddress(kGroupBlock0, 1, CloneFault::splitAnswer(40, spanOf(1.5, kDialogScale)));
  withGroupDialog([&](Form5 &d) {
    d.GROUP_READ->click();
    expectOneMessage("OK", " Finish");
    expectOnlyRetried(kGroupBlock0);
    d.Command2->click();
  });
  expectMoved(read);
}

// Block 0's answer begun, then sent whole 1.2 of the main window's seconds later: block 1 must
// not take it for its own.
TEST_F(GroupMissedAnswerTest, AnAnswerBegunThenSentWholeLaterIsTakenForNoOtherCommand) {
  const GroupTransfer &read = kGroupTransfers[0];
  arrange(read);
  radio.failAddress(kGroupBlock0, 1, CloneFault::headThenWhole(20, spanOf(1.2, kDialogScale)));
  withGroupDialog([&](Form5 &d) {
    d.GROUP_READ->click();
    expectOneMessage("OK", " Finish");
    d.Command2->click();
  });
  expectMoved(read);
}

// Every answer one byte short: "Error" at the identification's second try.
TEST_F(GroupMissedAnswerTest, ARadioWhoseEveryAnswerIsOneByteShortEndsInError) {
  const GroupMatrixArray groupsBefore = shared().GroupMatrix;
  radio.failNext(40, CloneFault::shortReply(1));
  withGroupDialog([&](Form5 &d) {
    hurryEachOwedWait(radio, *d.MSComm1);
    d.GROUP_READ->click();
    expectOneMessage("Error", " Error");
    expectIdle(d);
    EXPECT_EQ(radio.counters().exchanges, 2u);
  });
  EXPECT_EQ(shared().GroupMatrix, groupsBefore);
}

// ---- A debt on the line ------------------------------------------------------------------------

// Memory Read's row missed twice ends in "Error" with the retry's answer still owed on the line.
// The transfer clicked next, in the main window or the group dialog, waits that debt out before
// its identification goes out and gives it up at its bound, so when the identification is heard
// and not answered either, the radio has stopped answering: "Error" at once, after that one
// command (a transfer that had not found the debt would wait for the identification's answer and
// try again).
TEST_F(MissedAnswerTest, ATransferAfterAnUnansweredLastTryEndsAtItsOwnFirstUnansweredTry) {
  struct Next {
    const char *name;
    bool groupDialog;
  };
  for (const Next next : {Next{"Memory Read", false}, Next{"the group dialog's Read", true}}) {
    SCOPED_TRACE(next.name);
    platform::IntervalTimer::setTimeScale(kMainScale);
    radio.clearFaults();
    radio.failAddress(rowAddress(kMissedRow), 2, CloneFault::shortReply(kReadAnswer));
    hurryEachOwedWait(radio, *f->MSComm1);
    dialogs->boxes.clear();
    f->READ_Botton_Click();
    expectOneMessage("Error", " Error");
    ASSERT_TRUE(f->MSComm1->lineState().owes());

    radio.clearLog();
    radio.failNext(1, CloneFault::shortReply(kOkAnswer));
    dialogs->boxes.clear();
    if (next.groupDialog) {
      platform::IntervalTimer::setTimeScale(kDialogScale);
      withGroupDialog([&](Form5 &d) {
        hurryEachOwedWait(radio, *d.MSComm1);
        d.GROUP_READ->click();
        expectOneMessage("Error", " Error");
        expectIdle(d);
      });
    } else {
      f->READ_Botton_Click();
      expectOneMessage("Error", " Error");
      expectIdle();
    }
    EXPECT_EQ(radio.counters().exchanges, 1u);
    EXPECT_EQ(radio.counters().idents, 1u);
  }
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
