// The link when the line fails or the radio stops answering, against a pseudo-terminal whose far
// end the test plays: a hang-up at any point of any wait ends the exchange as a port failure at
// once (the time-out here is far longer than any test), which unanswered try leaves what owed,
// the last try waits for nothing, a heard try whose answer never begins ends its command at the
// bound, and a debt found when a command begins is only waited out.

#include "QtTestMain.h"
#include "platform/serial/CommPort.h"
#include "platform/serial/Exchange.h"
#include "platform/serial/Tries.h"
#include "platform/ui/Timer.h"

#include "FarEndTest.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using platform::CommPortError;
using platform::ExchangeOutcome;
using platform::Link;
using platform::TryEnd;
using platform::Verdict;
using namespace std::chrono_literals;

namespace {

const std::string kCommand = "QX~QZ-K3E\r";
const std::string kAnswer = "\r\nOK\r\n";
const int kReplyLength = static_cast<int>(kCommand.size() + kAnswer.size());
// Far past anything a test waits: a wait that missed the hang-up would time out, not fail.
constexpr int kLongTimeOutMs = 60'000;

class LineFailureTest : public FarEndTest {
protected:
  LineFailureTest() : FarEndTest(7, kLongTimeOutMs, PortAtStart::Open) {}

  platform::Command command(Link &link) {
    return {[this, &link] {
              if (!port.portOpen())
                port.setPortOpen(true);
              link.send(kCommand);
              timer.setEnabled(true);
            },
            [&link] { return link.takeReply(kReplyLength); },
            [](const std::vector<std::uint8_t> &) { return Verdict::Accepted; }};
  }
  // The far end takes the command, sends `reply`, waits `pause` and hangs up.
  void hangUpAfter(std::string reply, std::chrono::milliseconds pause) {
    farEnd = std::thread([this, reply, pause] {
      (void)pty.receive(kCommand.size());
      pty.send(reply);
      std::this_thread::sleep_for(pause);
      pty.closeMaster();
    });
  }
};

// A hang-up before the echo, in it, while the answer is awaited, in the middle of the answer,
// during the wait for an owed answer and during the settle after garbled bytes: the exchange,
// or the command with its tries, ends as a port failure, not at the time-out.
TEST_F(LineFailureTest, AHangUpAtAnyPointOfAWaitIsAPortFailureAtOnce) {
  struct Point {
    const char *name;
    std::string reply;
    std::chrono::milliseconds pause;
    int settleMs; // the settle time, also the unit of the owed bound
  };
  const Point points[] = {
      {"before the echo", "", 50ms, 0},
      {"in the echo", kCommand.substr(0, 4), 50ms, 0},
      {"while the answer is awaited", kCommand, 50ms, 0},
      {"in the middle of the answer", kCommand + "\r\nO", 50ms, 0},
      // The echo comes and the answer never does: the try times out and, a retry being left,
      // the answer is waited for, up to ten settle times; the line hangs up meanwhile.
      {"while an owed answer is awaited", kCommand, 300ms, 20'000},
      // Garbled bytes: the try times out and the line must go quiet before the retry.
      {"during the settle", "garbled", 300ms, 20'000},
  };
  for (const Point &p : points) {
    SCOPED_TRACE(p.name);
    PtyPair line;
    QTemporaryDir folder;
    ASSERT_TRUE(linkPortTo(folder, 8, line.slavePath()));
    platform::CommPort own;
    own.setCommPort(8);
    own.setSettings("57600,n,8,1");
    platform::IntervalTimer wait;
    // The owed wait and the settle begin only after a time-out: a short one there.
    wait.setInterval(p.settleMs > 0 ? 200 : kLongTimeOutMs);
    own.setPortOpen(true);
    Link link(own, wait);
    if (p.settleMs > 0)
      link.setSettleTime(std::chrono::milliseconds(p.settleMs));
    std::thread far([&line, &p] {
      (void)line.receive(kCommand.size());
      line.send(p.reply);
      std::this_thread::sleep_for(p.pause);
      line.closeMaster();
    });
    int failures = 0;
    const platform::Command cmd{
        [&] {
          link.send(kCommand);
          wait.setEnabled(true);
        },
        [&] { return link.takeReply(kReplyLength); },
        [](const std::vector<std::uint8_t> &) { return Verdict::Accepted; }};
    EXPECT_THROW(platform::Tries(link).run(cmd, platform::budgetOf(failures, 3)), CommPortError);
    far.join();
    EXPECT_TRUE(own.lineFailed());
    EXPECT_THROW(own.output(kCommand), CommPortError);
    own.setPortOpen(false);
    // The device has gone with its far end: it cannot be opened again.
    EXPECT_THROW(own.setPortOpen(true), CommPortError);
  }
}

// A single exchange sees the hang-up as its outcome, with the reason.
TEST_F(LineFailureTest, AnExchangeWhoseLineHangsUpIsPortFailed) {
  hangUpAfter(kCommand, 20ms);
  Link link(port, timer);
  const platform::ExchangeResult r = link.exchange(kCommand, kReplyLength);
  EXPECT_EQ(r.outcome, ExchangeOutcome::PortFailed);
  EXPECT_FALSE(r.error.empty());
  EXPECT_EQ(link.waitFor(1), platform::WaitEnd::PortFailed);
}

// What an unanswered last try leaves on the line, told by what came back: only a command whose
// echo came whole and nothing after it is owed its answer; an answer that began and stopped
// short came on time and lost bytes, so the line is garbled, not owed. The last try waits for
// nothing, so whatever is owed is still owed when the command has failed.
TEST_F(LineFailureTest, OnlyATryEchoedWholeWithNoAnswerIsOwedAndTheLastTryWaitsForNothing) {
  struct Case {
    const char *name;
    std::string reply;
    bool owes;
    bool garbled;
  };
  const Case cases[] = {
      {"nothing back", "", false, false},
      {"part of the echo", kCommand.substr(0, 3), false, true},
      {"the echo whole", kCommand, true, false},
      {"the echo and part of the answer", kCommand + "\r\n", false, true},
      {"another echo", "QX~QZ-K3X\r", false, true},
  };
  timer.setInterval(300);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Link link(port, timer);
    link.setSettleTime(1h); // an owed answer waited for would hold the test up for ever
    farEnd = std::thread([this, &c] {
      (void)pty.receive(kCommand.size());
      pty.send(c.reply);
    });
    int failures = 0;
    EXPECT_EQ(platform::Tries(link).run(command(link), platform::budgetOf(failures, 1)),
              TryEnd::Failed);
    farEnd.join();
    EXPECT_EQ(port.lineState().owes(), c.owes);
    EXPECT_EQ(port.lineState().garbled, c.garbled);
    port.lineState() = {};
    if (!port.portOpen())
      port.setPortOpen(true);
  }
}

// The radio echoes every command and answers none: the first try, a retry being left, waits for
// its answer up to the bound, and then the command ends: the radio has stopped answering, and
// the tries left would each cost as much again. Nothing more went out.
TEST_F(LineFailureTest, AHeardTryWhoseAnswerNeverBeginsEndsTheCommandAtTheBound) {
  timer.setInterval(300);
  Link link(port, timer);
  link.setSettleTime(30ms); // the bound: 300 ms after the time-out
  farEnd = std::thread([this] { pty.send(pty.receive(kCommand.size())); });
  int failures = 0;
  EXPECT_EQ(platform::Tries(link).run(command(link), platform::budgetOf(failures, 3)),
            TryEnd::Failed);
  farEnd.join();
  EXPECT_EQ(failures, 1);
  EXPECT_TRUE(port.lineState().inStep());
  EXPECT_EQ(pty.receive(1, 100), ""); // no second try
}

// A debt left by an earlier command's last try is found when the next command begins: it is only
// waited out, and the command goes on with its own tries, so a radio reset meanwhile answers.
TEST_F(LineFailureTest, ADebtFoundWhenACommandBeginsIsOnlyWaitedOut) {
  timer.setInterval(300);
  Link link(port, timer);
  link.setSettleTime(30ms);
  farEnd = std::thread([this] {
    pty.send(pty.receive(kCommand.size())); // heard, never answered
    (void)pty.receive(kCommand.size());
    pty.send(kCommand + kAnswer);
  });
  int failures = 0;
  EXPECT_EQ(platform::Tries(link).run(command(link), platform::budgetOf(failures, 1)),
            TryEnd::Failed);
  EXPECT_TRUE(port.lineState().owes());
  failures = 0;
  EXPECT_EQ(platform::Tries(link).run(command(link), platform::budgetOf(failures, 3)),
            TryEnd::Accepted);
  farEnd.join();
  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(port.lineState().inStep());
}

} // namespace

int main(int argc, char **argv) {
  return runQtTests<QCoreApplication>(argc, argv);
}
