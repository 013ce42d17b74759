// The exchange primitive against a pseudo-terminal whose far end the test plays: how a wait
// ends (reply, time-out, abort, port failure), the echo and length rules, the discarding of
// late bytes, and a reply that trickles in one byte at a time without a wake-up per byte.
// Where a test needs bytes already waiting, it waits until the port holds them rather than for
// a while, so a busy host cannot turn "already there" into "still on its way".

#include "QtTestMain.h"
#include "platform/serial/CommPort.h"
#include "platform/serial/Exchange.h"
#include "platform/ui/Timer.h"

#include "FarEndTest.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using platform::AbortCondition;
using platform::ExchangeOutcome;
using platform::Link;
using platform::ReplyLength;
using namespace std::chrono_literals;

namespace {

constexpr int kTestPort = 4;
const std::string kCommand = "QX~QZ-K3E\r";
const std::string kAnswer = "\r\nOK\r\n";

class ExchangeTest : public FarEndTest {
protected:
  ExchangeTest() : FarEndTest(kTestPort, 1000, PortAtStart::Open) {}

  // Until the port holds `count` bytes (or a generous while has passed).
  void waitUntilWaiting(int count) {
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (port.inBufferCount() < count && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(1ms);
    ASSERT_EQ(port.inBufferCount(), count);
  }

  // The far end: once the command is in, writes `reply` after `delay`.
  void answer(std::string reply, std::chrono::milliseconds delay = 0ms) {
    farEnd = std::thread([this, reply = std::move(reply), delay] {
      (void)pty.receive(kCommand.size());
      std::this_thread::sleep_for(delay);
      pty.send(reply);
    });
  }
};

TEST_F(ExchangeTest, AReplyOfTheRightLengthWithTheEchoIsAccepted) {
  Link link(port, timer);
  answer(kCommand + kAnswer);
  const auto result = link.exchange(kCommand, 16, true);
  EXPECT_EQ(result.outcome, ExchangeOutcome::Accepted);
  EXPECT_EQ(std::string(result.reply.begin(), result.reply.end()), kCommand + kAnswer);
  EXPECT_FALSE(timer.enabled());
  EXPECT_EQ(port.inBufferCount(), 0);
}

struct ReplyCase {
  const char *name;
  std::string reply;
  ReplyLength rule;
  ExchangeOutcome outcome;
};

TEST_F(ExchangeTest, EchoAndLengthDecideBetweenAcceptedAndRejected) {
  const ReplyCase cases[] = {
      {"echo of another command", "QX~QZ-K3F\r" + kAnswer, ReplyLength::Exact,
       ExchangeOutcome::Rejected},
      {"one byte too many", kCommand + kAnswer + "X", ReplyLength::Exact,
       ExchangeOutcome::Rejected},
      {"one byte too many, at least", kCommand + kAnswer + "X", ReplyLength::AtLeast,
       ExchangeOutcome::Accepted},
      {"wrong echo, at least", "QX~QZ-K3F\r" + kAnswer + "X", ReplyLength::AtLeast,
       ExchangeOutcome::Rejected},
  };
  Link link(port, timer);
  for (const ReplyCase &c : cases) {
    SCOPED_TRACE(c.name);
    // The whole reply is in before the wait looks, so the longer replies are taken whole.
    answer(c.reply);
    link.send(kCommand);
    farEnd.join();
    waitUntilWaiting(static_cast<int>(c.reply.size()));
    timer.setEnabled(true);
    const auto result = link.takeReply(16, true, c.rule);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.reply.size(), c.reply.size());
  }
}

TEST_F(ExchangeTest, SilenceTimesOutAndTakesNothing) {
  Link link(port, timer);
  timer.setInterval(50);
  answer(kCommand.substr(0, 4)); // an echo that stops
  const auto started = std::chrono::steady_clock::now();
  const auto result = link.exchange(kCommand, 16, true);
  EXPECT_EQ(result.outcome, ExchangeOutcome::TimedOut);
  EXPECT_TRUE(result.reply.empty());
  EXPECT_GE(std::chrono::steady_clock::now() - started, 45ms);
  EXPECT_FALSE(timer.enabled());
}

TEST_F(ExchangeTest, AnAbortSignalEndsTheWaitAtOnceAndLeavesTheTimerRunning) {
  bool closing = false;
  QTimer closer;
  AbortCondition abort([&] { return closing; });
  abort.wakeOn(&closer, &QTimer::timeout);
  Link link(port, timer, abort);
  timer.setInterval(60000); // the abort, not the time-out, ends the wait
  closer.setSingleShot(true);
  QObject::connect(&closer, &QTimer::timeout, [&] { closing = true; });
  closer.start(30);
  const auto started = std::chrono::steady_clock::now();
  const auto result = link.exchange(kCommand, 16, true);
  EXPECT_EQ(result.outcome, ExchangeOutcome::Aborted);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
  EXPECT_TRUE(timer.enabled());
  timer.setEnabled(false);
  (void)pty.receive(kCommand.size());
}

TEST_F(ExchangeTest, WakeUpMakesTheWaitAskTheAbortConditionAgain) {
  bool closing = false;
  Link link(port, timer, AbortCondition([&] { return closing; }));
  timer.setInterval(60000); // only the wake-up can end the wait before this
  QTimer::singleShot(30, [&] {
    closing = true;
    link.wakeUp();
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(link.exchange(kCommand, 16, true).outcome, ExchangeOutcome::Aborted);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
  timer.setEnabled(false);
  (void)pty.receive(kCommand.size());
}

TEST_F(ExchangeTest, LateBytesOfAnEarlierReplyAreDiscardedBeforeTheCommand) {
  Link link(port, timer);
  const std::string stale = "OK\r\n" + kCommand; // the tail of a reply that came too late
  pty.send(stale);
  waitUntilWaiting(static_cast<int>(stale.size()));
  answer(kCommand + kAnswer);
  EXPECT_EQ(link.exchange(kCommand, 16, true).outcome, ExchangeOutcome::Accepted);
}

TEST_F(ExchangeTest, AClosedPortIsAPortFailure) {
  Link link(port, timer);
  port.setPortOpen(false);
  const auto result = link.exchange(kCommand, 16, true);
  EXPECT_EQ(result.outcome, ExchangeOutcome::PortFailed);
  EXPECT_FALSE(result.error.empty());
}

// 143 bytes handed over one by one at 57,600 baud: the wait sleeps while they come instead of
// waking once per byte. (How few wake-ups it takes is a figure of speed, for the benchmarks; a
// busy host can only make the wait see more bytes per wake-up, never more wake-ups than bytes.)
TEST_F(ExchangeTest, AReplyTricklingInByteByByteWakesTheWaitOnlyAFewTimes) {
  Link link(port, timer);
  std::string reply = kCommand + std::string(127, 'A') + kAnswer;
  const auto byteTime = port.byteTime();
  EXPECT_EQ(byteTime, 174us);
  farEnd = std::thread([&] {
    (void)pty.receive(kCommand.size());
    auto next = std::chrono::steady_clock::now();
    for (char c : reply) {
      next += byteTime;
      std::this_thread::sleep_until(next);
      pty.send(std::string(1, c));
    }
  });
  const auto wakesBefore = Link::wakeCount();
  const auto result = link.exchange(kCommand, static_cast<int>(reply.size()), true);
  const auto wakes = Link::wakeCount() - wakesBefore;
  EXPECT_EQ(result.outcome, ExchangeOutcome::Accepted);
  EXPECT_EQ(result.reply.size(), reply.size());
  EXPECT_LT(wakes, reply.size()) << "wake-ups for " << reply.size() << " bytes";
}

} // namespace

int main(int argc, char **argv) {
  return runQtTests<QCoreApplication>(argc, argv);
}
