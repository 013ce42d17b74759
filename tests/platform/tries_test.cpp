// The retry layer and the settle of a line out of step, against a pseudo-terminal whose far end
// the test plays: which tries leave the line out of step, how long a settle waits and what it
// discards, a flooding line, an abort in the middle of a settle, and the failure budget. What
// must come late, or while a settle runs, the test puts on the line from its own thread once
// the link is there, so no busy host can move it.

#include "QtTestMain.h"
#include "platform/serial/CommPort.h"
#include "platform/serial/Exchange.h"
#include "platform/serial/Tries.h"
#include "platform/ui/Timer.h"

#include "FarEndTest.h"
#include "tests/support/LinkLog.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using platform::Link;
using platform::SettleEnd;
using platform::TryEnd;
using platform::Verdict;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kCommand = "QX~QZ-K3E\r";
const std::string kAnswer = "\r\nOK\r\n";
const int kReplyLength = static_cast<int>(kCommand.size() + kAnswer.size());

std::vector<std::uint8_t> bytesOf(const std::string &s) {
  return {s.begin(), s.end()};
}

class TriesTest : public FarEndTest {
protected:
  static constexpr int kTestPort = 5;
  static constexpr int kTimeOutMs = 60;

  TriesTest() : FarEndTest(kTestPort, kTimeOutMs, PortAtStart::Open) {}

  // The command as a blocking transfer sends it, judged by `judge`.
  platform::Command command(Link &link,
                            std::function<Verdict(const std::vector<std::uint8_t> &)> judge) {
    return {[this, &link] {
              link.send(kCommand);
              timer.setEnabled(true);
            },
            [&link](bool retryFollows) { return link.takeReply(kReplyLength, retryFollows); },
            std::move(judge)};
  }
};

// A try that timed out after a wrong echo leaves the line garbled; the late answer that follows
// is discarded by the settle, which ends only once the line has been quiet for the settle time.
// The try's time-out is long enough for the echo to be in on any machine. The test puts the
// answer on the line itself, from this thread, once the try has timed out (so it is late
// whatever the load): one half before the settle, the other from a timer while it runs.
TEST_F(TriesTest, TheSettleDiscardsALateAnswerAndWaitsForQuiet) {
  static constexpr int kEchoTimeOutMs = 500;
  timer.setInterval(kEchoTimeOutMs);
  Link link(port, timer);
  farEnd = std::thread([this] {
    (void)pty.receive(kCommand.size());
    pty.send("QX~QZ-K3X\r"); // a wrong echo at once
  });
  EXPECT_EQ(link.exchange(kCommand, kReplyLength, true).outcome,
            platform::ExchangeOutcome::TimedOut);
  EXPECT_FALSE(link.inStep());
  farEnd.join();

  pty.send("\r\nOK"); // the answer, late and in two halves
  Clock::time_point secondHalf{};
  QTimer::singleShot(20, [&] {
    secondHalf = Clock::now();
    pty.send("\r\n");
  });
  EXPECT_EQ(link.settle(), SettleEnd::Quiet);
  const Clock::time_point settled = Clock::now();
  ASSERT_NE(secondHalf, Clock::time_point{}) << "the settle ended before the second half";
  EXPECT_GE(settled - secondHalf, std::chrono::milliseconds(kEchoTimeOutMs));
  EXPECT_TRUE(link.inStep());
  EXPECT_EQ(port.inBufferCount(), 0);
}

TEST_F(TriesTest, AnInStepLineSettlesAtOnce) {
  Link link(port, timer);
  link.setSettleTime(10s);
  const Clock::time_point begun = Clock::now();
  EXPECT_EQ(link.settle(), SettleEnd::Quiet);
  EXPECT_LT(Clock::now() - begun, 1s);
}

// A line that never goes quiet ends the settle at its bound and stays out of step. The far end
// talks every 5 ms from two places, a thread of its own and a timer of this thread, and has
// talked already when the settle begins: for the line to seem quiet for a whole settle time, a
// busy host would have to hold up both at once.
TEST_F(TriesTest, AFloodingLineEndsTheSettleAtItsBound) {
  Link link(port, timer);
  constexpr auto kQuiet = 200ms;
  link.setSettleTime(kQuiet);
  link.markOutOfStep();
  std::atomic<bool> flooding{true};
  farEnd = std::thread([this, &flooding] {
    while (flooding) {
      pty.send("x");
      std::this_thread::sleep_for(5ms);
    }
  });
  QTimer flood;
  QObject::connect(&flood, &QTimer::timeout, [this] { pty.send("y"); });
  flood.start(5);
  pty.send("y");
  const Clock::time_point begun = Clock::now();
  EXPECT_EQ(link.settle(), SettleEnd::Flooded);
  const auto took = Clock::now() - begun;
  flood.stop();
  flooding = false;
  farEnd.join(); // before `flooding` goes out of scope
  EXPECT_GE(took, kQuiet * Link::kSettleBound);
  EXPECT_FALSE(link.inStep());
}

TEST_F(TriesTest, AnAbortEndsTheSettleAtOnce) {
  bool closing = false;
  platform::AbortCondition abort([&closing] { return closing; });
  Link link(port, timer, std::move(abort));
  link.setSettleTime(10s);
  link.markOutOfStep();
  QTimer::singleShot(20, [&] {
    closing = true;
    link.wakeUp();
  });
  const Clock::time_point begun = Clock::now();
  EXPECT_EQ(link.settle(), SettleEnd::Aborted);
  EXPECT_LT(Clock::now() - begun, 5s);
  EXPECT_FALSE(link.inStep());
}

using testsupport::LinkLog;

// Which failed tries put the line out of step, and so make the next try wait for quiet: the
// whole answer that says "no" does not, garbled data does. Whether the link settled is read
// from its log, not from the clock.
TEST_F(TriesTest, OnlyATryThatFailedOnTheLineIsFollowedByASettle) {
  struct Case {
    const char *name;
    Verdict first;
    int settles;
  };
  for (const Case &c :
       {Case{"refused", Verdict::Refused, 0}, Case{"garbled", Verdict::Garbled, 1}}) {
    SCOPED_TRACE(c.name);
    // Every reply comes at once: a time-out that no busy host reaches, and a short settle.
    timer.setInterval(2000);
    Link link(port, timer);
    link.setSettleTime(50ms);
    farEnd = std::thread([this] {
      for (int i = 0; i < 2; ++i) {
        (void)pty.receive(kCommand.size());
        pty.send(kCommand + kAnswer);
      }
    });
    const LinkLog log; // a settle of a line in step returns at once and logs nothing
    platform::Tries tries(link);
    int failures = 0;
    int judged = 0;
    const TryEnd end = tries.run(command(link,
                                         [&](const std::vector<std::uint8_t> &reply) {
                                           EXPECT_EQ(reply, bytesOf(kCommand + kAnswer));
                                           return judged++ == 0 ? c.first : Verdict::Accepted;
                                         }),
                                 platform::budgetOf(failures, 3));
    farEnd.join();
    EXPECT_EQ(end, TryEnd::Accepted);
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(link.inStep());
    EXPECT_EQ(LinkLog::countBeginning(QStringLiteral("settle: ")), c.settles);
  }
}

// The failures are counted in the transfer's own counter, which several commands may share; a
// radio that never answers spends the budget. It heard nothing, so it owes nothing.
TEST_F(TriesTest, ASilentRadioSpendsTheBudget) {
  Link link(port, timer);
  link.setSettleTime(10ms);
  platform::Tries tries(link);
  std::uint8_t failures = 1; // one failure spent already by an earlier command
  std::vector<TryEnd> ends;
  const TryEnd end =
      tries.run(command(link, [](const std::vector<std::uint8_t> &) { return Verdict::Accepted; }),
                platform::budgetOf(failures, 4), [&](TryEnd e) { ends.push_back(e); });
  EXPECT_EQ(end, TryEnd::Failed);
  EXPECT_EQ(failures, 4);
  EXPECT_EQ(ends, std::vector<TryEnd>(3, TryEnd::Failed));
  EXPECT_TRUE(link.inStep());
}

} // namespace

int main(int argc, char **argv) {
  return runQtTests<QCoreApplication>(argc, argv);
}
