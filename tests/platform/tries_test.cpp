// The retry layer and the settle of a line out of step, against a pseudo-terminal whose far end
// the test plays: which tries leave the line out of step, how long a settle waits and what it
// discards, a flooding line, an abort in the middle of a settle, and the failure budget.

#include "QtTestMain.h"
#include "platform/serial/CommPort.h"
#include "platform/serial/Exchange.h"
#include "platform/serial/Tries.h"
#include "platform/ui/Timer.h"

#include "PortLink.h"
#include "PtyPair.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

using platform::CommPort;
using platform::IntervalTimer;
using platform::Link;
using platform::SettleEnd;
using platform::TryEnd;
using platform::Verdict;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kTestPort = 5;
constexpr int kTimeOutMs = 60;
const std::string kCommand = "QX~QZ-K3E\r";
const std::string kAnswer = "\r\nOK\r\n";
const int kReplyLength = static_cast<int>(kCommand.size() + kAnswer.size());

std::vector<std::uint8_t> bytesOf(const std::string &s) {
  return {s.begin(), s.end()};
}

class TriesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(linkPortTo(dir, kTestPort, pty.slavePath()));
    port.setCommPort(kTestPort);
    port.setSettings("57600,n,8,1");
    timer.setInterval(kTimeOutMs);
    port.setPortOpen(true);
  }
  void TearDown() override {
    if (farEnd.joinable())
      farEnd.join();
    port.setPortOpen(false);
    CommPort::setProgramDir(QString());
  }

  // The command as a blocking transfer sends it, judged by `judge`.
  platform::Command command(Link &link,
                            std::function<Verdict(const std::vector<std::uint8_t> &)> judge) {
    return {[this, &link] {
              link.send(kCommand);
              timer.setEnabled(true);
            },
            [&link] { return link.takeReply(kReplyLength); }, std::move(judge)};
  }

  QTemporaryDir dir;
  PtyPair pty;
  CommPort port;
  IntervalTimer timer;
  std::thread farEnd;
};

// A try that timed out leaves the line out of step; the late answer that follows is discarded
// by the settle, which ends only once the line has been quiet for the settle time. The far end
// answers only once the try has timed out, so the answer is late whatever the load, and in two
// pieces far closer together than the settle time.
TEST_F(TriesTest, TheSettleDiscardsALateAnswerAndWaitsForQuiet) {
  Link link(port, timer);
  constexpr auto kQuiet = 500ms;
  link.setSettleTime(kQuiet);
  std::promise<void> timedOut;
  Clock::time_point lastPiece{};
  farEnd = std::thread([this, late = timedOut.get_future(), &lastPiece] {
    (void)pty.receive(kCommand.size());
    pty.send(kCommand); // the echo at once
    late.wait();
    pty.send("\r\nOK"); // the answer, late and in two pieces
    std::this_thread::sleep_for(20ms);
    lastPiece = Clock::now();
    pty.send("\r\n");
  });
  EXPECT_EQ(link.exchange(kCommand, kReplyLength).outcome, platform::ExchangeOutcome::TimedOut);
  EXPECT_FALSE(link.inStep());
  timedOut.set_value();

  EXPECT_EQ(link.settle(), SettleEnd::Quiet);
  const Clock::time_point settled = Clock::now();
  farEnd.join();
  EXPECT_GE(settled - lastPiece, kQuiet);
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
// talks every 5 ms, far more often than the settle time.
TEST_F(TriesTest, AFloodingLineEndsTheSettleAtItsBound) {
  Link link(port, timer);
  constexpr auto kQuiet = 300ms;
  link.setSettleTime(kQuiet);
  link.markOutOfStep();
  std::atomic<bool> flooding{true};
  farEnd = std::thread([this, &flooding] {
    while (flooding) {
      pty.send("x");
      std::this_thread::sleep_for(5ms);
    }
  });
  const Clock::time_point begun = Clock::now();
  EXPECT_EQ(link.settle(), SettleEnd::Flooded);
  const auto took = Clock::now() - begun;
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

// Which failed tries put the line out of step, and so make the next try wait for quiet: the
// whole answer that says "no" does not, garbled data does. The far end answers at once, so two
// tries without a settle take a tiny part of the settle time.
TEST_F(TriesTest, OnlyATryThatFailedOnTheLineIsFollowedByASettle) {
  struct Case {
    const char *name;
    Verdict first;
    bool settles;
  };
  constexpr auto kSettle = 1s;
  for (const Case &c :
       {Case{"refused", Verdict::Refused, false}, Case{"garbled", Verdict::Garbled, true}}) {
    SCOPED_TRACE(c.name);
    Link link(port, timer);
    link.setSettleTime(kSettle);
    farEnd = std::thread([this] {
      for (int i = 0; i < 2; ++i) {
        (void)pty.receive(kCommand.size());
        pty.send(kCommand + kAnswer);
      }
    });
    platform::Tries tries(link);
    int failures = 0;
    int judged = 0;
    const Clock::time_point begun = Clock::now();
    const TryEnd end = tries.run(command(link,
                                         [&](const std::vector<std::uint8_t> &reply) {
                                           EXPECT_EQ(reply, bytesOf(kCommand + kAnswer));
                                           return judged++ == 0 ? c.first : Verdict::Accepted;
                                         }),
                                 platform::budgetOf(failures, 3));
    const auto took = Clock::now() - begun;
    farEnd.join();
    EXPECT_EQ(end, TryEnd::Accepted);
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(link.inStep());
    if (c.settles)
      EXPECT_GE(took, kSettle);
    else
      EXPECT_LT(took, kSettle);
  }
}

// The failures are counted in the transfer's own counter, which several commands may share; a
// radio that never answers spends the budget, the time-outs and settles included.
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
  EXPECT_FALSE(link.inStep());
}

} // namespace

int main(int argc, char **argv) {
  return runQtTests<QCoreApplication>(argc, argv);
}
