// The line fails in the middle of a transfer of the main window: the far end hangs up (a cable
// pulled) at each point of an exchange. The transfer ends with its port-failure message at once,
// nothing is half taken, the window stays usable, and a transfer after the line is back works. A
// radio that stops answering (it echoes, but answers nothing more) ends a transfer at its second
// unanswered try, and an answer that stops one byte short is retried once its rest is given up.

#include "line_failure_support.h"
#include "set_mode_support.h"

#include "memedit/editor/BankPage.h"

#include <QPushButton>

namespace memedit::test {
namespace {

using namespace std::chrono_literals;
using sim::CloneFault;

// The main window's second lasts 300 ms: an answer in time needs far less, however loaded the
// machine is, and a try that times out on purpose costs little.
constexpr double kScale = 0.3;
// The first block of the bank sizes.
constexpr std::uint32_t kBankBlock0 = 0x00200;

class MainLineFailureTest : public LineFailureFixture<SetModeTest> {
protected:
  static WindowTimes times() {
    return {scaledNow(kReplyTimeoutMs), scaledNow(kReplyTimeoutMs)}; // the settle: the time-out
  }
  void expectIdle() {
    EXPECT_EQ(f->TusinState, 0);
    EXPECT_FALSE(f->MSComm1->portOpen());
    EXPECT_FALSE(f->SIRIAL_TIMER->enabled());
    for (QPushButton *b : {f->READ_Botton, f->WRITE_Botton, f->MEM_ONE_READ, f->MEM_ONE_WRITE})
      EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
  }
};

// A transfer of the main window: how it starts, its first two commands on the line, and what it
// must leave as it was when it fails before its second command's answer is taken.
struct MainTransfer {
  const char *name;
  std::function<void()> start;
  LineShape shape;
  std::function<void()> noteBefore;
  std::function<void(const sim::CloneRadio &)> expectNothingTaken;
};

TEST_F(MainLineFailureTest, AHangUpAtAnyPointEndsTheTransferWithAPortError) {
  // Row 1 shows a channel the radio does not hold, the radio a set-mode image the page does not
  // show: a read that took anything would change them.
  const ChannelRow rowBefore = *sampleChannel(4);
  showInRow(kFirstBankRow, rowBefore);
  std::vector<std::uint8_t> image = sim::factorySettings();
  image[44] = 0x05; // Illumination "25sec."
  image[82] = 0x0A; // contrast "10"
  SetModePositions positionsBefore;
  DtmfMemories dtmfBefore;
  BankSizes banksBefore{};
  const MainTransfer transfers[] = {
      {"Memory Read", [this] { f->READ_Botton_Click(); },
       LineShape{.secondEcho = 11,
                 .secondReply = kReadReplyLength,
                 .secondAddress = rowAddress(kFirstBankRow),
                 .garble = CloneFault::wrongByte(0),
                 .garbledAtOnce = true},
       [] {},
       [&](const sim::CloneRadio &) { EXPECT_EQ(f->channelOfRow(kFirstBankRow), rowBefore); }},
      {"Memory Write", [this] { f->WRITE_Botton_Click(); },
       LineShape{.secondEcho = kMemWriteFrameLength,
                 .secondReply = kMemWriteReplyLength,
                 .secondAddress = rowAddress(kFirstBankRow),
                 .garble = CloneFault::shortReply(1),
                 .garbledAtOnce = false},
       [] {},
       [](const sim::CloneRadio &r) {
         EXPECT_LE(r.counters().writes, 1u);
         EXPECT_EQ(r.counters().reads, 0u);
       }},
      {"Bank Read", [this] { f->bankPage->READ_BANK->click(); },
       LineShape{.secondEcho = 11,
                 .secondReply = kReadReplyLength,
                 .secondAddress = kBankBlock0,
                 .garble = CloneFault::wrongByte(0),
                 .garbledAtOnce = true},
       [&] { banksBefore = f->bankSizes(); },
       [&](const sim::CloneRadio &) { EXPECT_EQ(f->bankSizes(), banksBefore); }},
      {"set-mode Read", [this] { page().Set_Mode_Read_Click(); },
       LineShape{.secondEcho = 11,
                 .secondReply = kReadReplyLength,
                 .secondAddress = sim::kSettingsAddress,
                 .garble = CloneFault::wrongByte(0),
                 .garbledAtOnce = true},
       [&] {
         sim::presetSettings(live(), image);
         positionsBefore = positions();
         dtmfBefore = dtmf().memories();
       },
       [&](const sim::CloneRadio &) {
         EXPECT_EQ(positions(), positionsBefore);
         EXPECT_EQ(dtmf().memories(), dtmfBefore);
       }},
  };
  for (const MainTransfer &transfer : transfers)
    for (const HangUpPoint &p : kHangUpPoints) {
      SCOPED_TRACE(std::string(transfer.name) + ", " + p.name);
      platform::IntervalTimer::setTimeScale(kScale);
      sim::CloneRadio &r = live();
      r.clearLog();
      transfer.noteBefore();
      planHangUp(r, p.point, transfer.shape, times());
      dialogs->boxes.clear();
      transfer.start();
      expectOneMessage("Port Error", " Error");
      expectIdle();
      transfer.expectNothingTaken(r);

      plugInAgain();
      dialogs->boxes.clear();
      transfer.start();
      expectOneMessage("Success", " Finish");
      expectIdle();
      showInRow(kFirstBankRow, rowBefore);
    }
}

// A transfer whose radio stops answering from one of its commands on: the echo comes, the answer
// never does.
struct Unanswered {
  const char *name;
  std::function<void()> start;
  int firstUnanswered; // counted from 1, the identification
};

// The first unanswered try waits for its owed answer up to the bound and gives it up; the retry
// is heard and goes unanswered too, and the transfer ends then with "Error": the tries it has
// left would each wait as long again for a radio that has stopped. Not a command goes out after
// the retry, and once the radio answers again the same transfer works.
TEST_F(MainLineFailureTest, ARadioThatStopsAnsweringEndsTheTransferAtItsSecondUnansweredTry) {
  const Unanswered cases[] = {
      {"Memory Read's identification", [this] { f->READ_Botton_Click(); }, 1},
      {"Memory Read's first record", [this] { f->READ_Botton_Click(); }, 2},
      {"Memory Write's first record", [this] { f->WRITE_Botton_Click(); }, 2},
      {"set-mode Read's second block", [this] { page().Set_Mode_Read_Click(); }, 3},
      {"DTMF Write's second frame", [this] { dtmf().WRITE_DTMF_Click(); }, 3},
  };
  for (const Unanswered &c : cases) {
    SCOPED_TRACE(c.name);
    platform::IntervalTimer::setTimeScale(kScale);
    sim::CloneRadio &r = live();
    r.clearLog();
    stopAnswering(r, c.firstUnanswered);
    hurryEachOwedWait(r, *f->MSComm1);
    dialogs->boxes.clear();
    c.start();
    expectOneMessage("Error", " Error");
    expectIdle();
    // The unanswered command and its one retry, to the same address.
    EXPECT_EQ(r.counters().exchanges, static_cast<std::uint64_t>(c.firstUnanswered + 1));
    EXPECT_EQ(r.counters().late, 2u);
    const std::vector<sim::CloneCommand> sent = r.commands();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[sent.size() - 1].text, sent[sent.size() - 2].text);

    // What the radio still owes would come after an hour: the radio answering again is a new one.
    plugInAgain();
    platform::IntervalTimer::setTimeScale(kScale);
    dialogs->boxes.clear();
    c.start();
    expectOneMessage("Success", " Finish");
    expectIdle();
  }
}

// An answer that stops one byte short owes its last byte, which may yet come and would then stand
// in front of the retry's echo: the retry goes out once that byte is given up at its bound, and
// the transfer succeeds with that one command sent twice.
TEST_F(MainLineFailureTest, AnAnswerOneByteShortIsRetriedOnceItsRestIsGivenUp) {
  constexpr int kRow = 800;
  struct Case {
    const char *name;
    std::function<void()> spoil;
    std::uint64_t idents;
    std::uint64_t reads;
    int readsOfRow;
  };
  const Case cases[] = {
      {"the identification's", [this] { radio.failNext(1, CloneFault::shortReply(1)); }, 2,
       kLastRow, 1},
      {"a record's", [this] { radio.failAddress(rowAddress(kRow), 1, CloneFault::shortReply(1)); },
       1, kLastRow + 1, 2},
  };
  platform::IntervalTimer::setTimeScale(kScale);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    showInRow(kRow, *sampleChannel(4));
    radio.clearLog();
    c.spoil();
    hurryEachOwedWait(radio, *f->MSComm1);
    dialogs->boxes.clear();
    f->READ_Botton_Click();
    expectOneMessage("Success", " Finish");
    expectIdle();
    EXPECT_EQ(f->channelOfRow(kRow), *sampleChannel(kRow));
    EXPECT_EQ(radio.counters().faulted, 1u);
    EXPECT_EQ(radio.counters().idents, c.idents);
    EXPECT_EQ(radio.counters().reads, c.reads);
    int readsOfRow = 0;
    for (const auto &command : commandsOf(sim::CloneCommandKind::Read))
      readsOfRow += command.address == rowAddress(kRow) ? 1 : 0;
    EXPECT_EQ(readsOfRow, c.readsOfRow);
  }
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
