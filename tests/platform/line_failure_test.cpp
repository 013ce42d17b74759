// The link when the line fails or the radio misses answers, against a pseudo-terminal whose far
// end the test plays: a hang-up at any point of any wait ends the exchange as a port failure at
// once (the time-out here is far longer than any test), which unanswered try leaves what owed,
// the last try waits for nothing, one missed answer costs one try, two in a row end the command
// (the radio has stopped answering), and a debt found when a command begins counts as the first.

#include "QtTestMain.h"
#include "platform/serial/CommPort.h"
#include "platform/serial/Exchange.h"
#include "platform/serial/Tries.h"
#include "platform/ui/Timer.h"

#include "FarEndTest.h"
#include "tests/support/LinkLog.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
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

using testsupport::LinkLog;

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
            [&link](bool retryFollows) { return link.takeReply(kReplyLength, retryFollows); },
            [](const std::vector<std::uint8_t> &) { return Verdict::Accepted; }};
  }
  // The next case of a table begins on a line in step, the port open, whatever the last left.
  void startInStep() {
    port.lineState() = {};
    if (!port.portOpen())
      port.setPortOpen(true);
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
    int settleMs;       // the settle time, also the unit of the owed bound
    const char *logged; // how the log names the wait the hang-up ended
  };
  const Point points[] = {
      {"before the echo", "", 50ms, 0, "echo 0 of 10, port failed ("},
      {"in the echo", kCommand.substr(0, 4), 50ms, 0, "echo 4 of 10, port failed ("},
      {"while the answer is awaited", kCommand, 50ms, 0, "answer 0 of 6, port failed ("},
      {"in the middle of the answer", kCommand + "\r\nO", 50ms, 0, "answer 3 of 6, port failed ("},
      // The echo comes and the answer never does: the try times out and, a retry being left,
      // the answer is waited for, up to ten settle times; the line hangs up meanwhile.
      {"while an owed answer is awaited", kCommand, 300ms, 20'000, "bytes port failed ("},
      // Garbled bytes: the try times out and the line must go quiet before the retry.
      {"during the settle", "garbled", 300ms, 20'000, "settle: port failed ("},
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
        [&](bool retryFollows) { return link.takeReply(kReplyLength, retryFollows); },
        [](const std::vector<std::uint8_t> &) { return Verdict::Accepted; }};
    const LinkLog log;
    EXPECT_THROW(platform::Tries(link).run(cmd, platform::budgetOf(failures, 3)), CommPortError);
    far.join();
    EXPECT_TRUE(LinkLog::has(QString::fromLatin1(p.logged)))
        << LinkLog::lines().join('\n').toStdString();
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
  const platform::ExchangeResult r = link.exchange(kCommand, kReplyLength, true);
  EXPECT_EQ(r.outcome, ExchangeOutcome::PortFailed);
  EXPECT_FALSE(r.error.empty());
  EXPECT_EQ(link.waitFor(1), platform::WaitEnd::PortFailed);
}

// What an unanswered last try leaves on the line, told by what came back: a command whose echo
// came whole is owed whatever of its answer did not come, all of it or the rest of one that
// began; anything else that came is garbled. The last try waits for nothing, so whatever is owed
// is still owed when the command has failed.
TEST_F(LineFailureTest, ATryEchoedWholeOwesWhatOfItsAnswerDidNotComeAndTheLastTryWaitsForNothing) {
  struct Case {
    const char *name;
    std::string reply;
    int owedBytes; // 0: nothing owed
    bool garbled;
  };
  const int answerLength = static_cast<int>(kAnswer.size());
  const Case cases[] = {
      {"nothing back", "", 0, false},
      {"part of the echo", kCommand.substr(0, 3), 0, true},
      {"the echo whole", kCommand, answerLength, false},
      {"the echo and part of the answer", kCommand + "\r\n", answerLength - 2, false},
      {"all but the last byte", kCommand + kAnswer.substr(0, kAnswer.size() - 1), 1, false},
      {"another echo", "QX~QZ-K3X\r", 0, true},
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
    EXPECT_EQ(port.lineState().owedBytes, c.owedBytes);
    EXPECT_EQ(port.lineState().garbled, c.garbled);
    startInStep();
  }
}

// How the far end answers each try of a command.
enum class Answer { Whole, None, OneByteShort };

// A command of three tries against a far end that echoes every try and answers it as scripted
// (tries beyond the script get no answer): one missed answer costs one try and its bound, and
// the retry is accepted; two in a row (a short answer whose rest never comes counts as missed)
// end the command at the second try's time-out, with tries left: the radio has stopped
// answering. Nothing more goes out, nothing more is waited for, and the second try's answer
// stays owed.
TEST_F(LineFailureTest, OneMissedAnswerCostsOneTryAndTwoInARowEndTheCommand) {
  struct Case {
    const char *name;
    std::vector<Answer> answers;
    TryEnd end;
    int failures;
  };
  const Case cases[] = {
      {"one missed", {Answer::None, Answer::Whole}, TryEnd::Accepted, 1},
      {"one a byte short", {Answer::OneByteShort, Answer::Whole}, TryEnd::Accepted, 1},
      {"two missed", {Answer::None, Answer::None}, TryEnd::Stopped, 2},
      {"every one a byte short", {Answer::OneByteShort, Answer::OneByteShort}, TryEnd::Stopped, 2},
      {"missed, then a byte short", {Answer::None, Answer::OneByteShort}, TryEnd::Stopped, 2},
  };
  timer.setInterval(300);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Link link(port, timer);
    link.setSettleTime(30ms); // the bound: 300 ms after the time-out
    farEnd = std::thread([this, &c] {
      for (const Answer a : c.answers) {
        std::string reply = pty.receive(kCommand.size());
        if (a != Answer::None)
          reply += a == Answer::Whole ? kAnswer : kAnswer.substr(0, kAnswer.size() - 1);
        pty.send(reply);
      }
    });
    int failures = 0;
    EXPECT_EQ(platform::Tries(link).run(command(link), platform::budgetOf(failures, 3)), c.end);
    farEnd.join();
    EXPECT_EQ(failures, c.failures);
    EXPECT_EQ(pty.receive(1, 100), ""); // no further try
    EXPECT_EQ(port.lineState().owes(), c.end == TryEnd::Stopped);
    startInStep();
  }
}

// The rest of a short answer, late but within the bound, is taken before the retry goes out, and
// so is the whole answer sent again after its first bytes: the retry's reply is its own answer,
// never the earlier try's.
TEST_F(LineFailureTest, WhatComesLateOfAnOwedAnswerIsTakenBeforeTheRetry) {
  struct Case {
    const char *name;
    std::string late; // after the echo and the answer's first two bytes
  };
  const std::string retryAnswer = "\r\nOK\r\n";
  const std::string firstAnswer = "\r\nNG\r\n"; // would fail the retry, were it credited to it
  const Case cases[] = {
      {"the rest", firstAnswer.substr(2)},
      {"the whole answer again", firstAnswer},
  };
  timer.setInterval(300);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Link link(port, timer);
    link.setSettleTime(100ms); // the bound: a second after the time-out
    farEnd = std::thread([this, &c, &firstAnswer, &retryAnswer] {
      pty.send(pty.receive(kCommand.size()) + firstAnswer.substr(0, 2));
      std::this_thread::sleep_for(500ms); // past the time-out, within the bound
      pty.send(c.late);
      pty.send(pty.receive(kCommand.size()) + retryAnswer);
    });
    int failures = 0;
    std::string accepted;
    const platform::Command cmd{command(link).send, command(link).await,
                                [&](const std::vector<std::uint8_t> &reply) {
                                  accepted.assign(reply.begin(), reply.end());
                                  return platform::answerCheck(accepted == kCommand + retryAnswer);
                                }};
    EXPECT_EQ(platform::Tries(link).run(cmd, platform::budgetOf(failures, 3)), TryEnd::Accepted);
    farEnd.join();
    EXPECT_EQ(accepted, kCommand + retryAnswer);
    EXPECT_EQ(failures, 1);
    startInStep();
  }
}

// The log tells the echo from the answer, whatever the window's tick discarded meanwhile: a try
// the radio did not hear from one it heard and did not answer, and from bytes of another command.
TEST_F(LineFailureTest, TheLogTellsTheEchoFromTheAnswer) {
  struct Case {
    const char *name;
    std::string reply;
    const char *logged;
  };
  const Case cases[] = {
      {"nothing back", "", "(10 bytes): echo 0 of 10, timed out"},
      {"the echo and two bytes", kCommand + "\r\n",
       "(10 bytes): echo 10 of 10, answer 2 of 6, timed out"},
      {"another echo", "QX~QZ-K3X\r", "(10 bytes): echo 8 of 10, 2 other bytes, timed out"},
      {"the whole reply", kCommand + kAnswer, "(10 bytes): echo 10 of 10, answer 6 of 6, accepted"},
  };
  timer.setInterval(300);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Link link(port, timer);
    link.setSettleTime(1h); // no owed answer is waited for: one try
    farEnd = std::thread([this, &c] {
      (void)pty.receive(kCommand.size());
      pty.send(c.reply);
    });
    // As a window's tick does: the time-out discards what came.
    const QMetaObject::Connection tick =
        QObject::connect(&timer, &platform::IntervalTimer::timer, [this] { port.clearInput(); });
    const LinkLog log;
    int failures = 0;
    (void)platform::Tries(link).run(command(link), platform::budgetOf(failures, 1));
    QObject::disconnect(tick);
    farEnd.join();
    EXPECT_TRUE(LinkLog::has(QString::fromStdString(c.logged)))
        << LinkLog::lines().join('\n').toStdString();
    startInStep();
  }
}

// A debt left by an earlier command's last try is found when the next command begins: it is
// waited out, and the command goes on with its own tries, so a radio reset meanwhile answers.
TEST_F(LineFailureTest, ADebtFoundWhenACommandBeginsIsWaitedOut) {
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

// A debt given up at its bound counts as the first of two missed answers: when the next
// command's first try is heard and not answered either, the command ends at once, its tries left
// unused, and that try's answer stays owed.
TEST_F(LineFailureTest, ADebtGivenUpAndAFirstTryUnansweredEndTheCommandAtOnce) {
  timer.setInterval(300);
  Link link(port, timer);
  link.setSettleTime(30ms);
  farEnd = std::thread([this] {
    pty.send(pty.receive(kCommand.size())); // heard, never answered
    pty.send(pty.receive(kCommand.size())); // again
  });
  int failures = 0;
  EXPECT_EQ(platform::Tries(link).run(command(link), platform::budgetOf(failures, 1)),
            TryEnd::Failed);
  EXPECT_TRUE(port.lineState().owes());
  failures = 0;
  EXPECT_EQ(platform::Tries(link).run(command(link), platform::budgetOf(failures, 3)),
            TryEnd::Stopped);
  farEnd.join();
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(pty.receive(1, 100), ""); // no second try
  EXPECT_TRUE(port.lineState().owes());
}

} // namespace

int main(int argc, char **argv) {
  return runQtTests<QCoreApplication>(argc, argv);
}
