// Answers the radio still owes, on a line whose far end the test scripts: a radio that echoes
// every command at once and answers each one in turn, however late. Every answer carries its
// own number and its command's, so a reply that holds another command's answer, or bytes of two
// answers, shows. Also: a silent radio's retries go out without a wait, what one port object
// leaves owed is seen by another on the same device, and the retry layer's one abort check.

#include "QtTestMain.h"
#include "platform/serial/CommPort.h"
#include "platform/serial/Exchange.h"
#include "platform/serial/Tries.h"
#include "platform/ui/Timer.h"

#include "FarEndTest.h"
#include "PtyPair.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

using platform::CommPort;
using platform::ExchangeOutcome;
using platform::IntervalTimer;
using platform::Link;
using platform::TryEnd;
using platform::Verdict;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kTestPort = 6;
// The link's time-out: 1,000 ms at 0.3 of real time, far longer than a loaded machine holds up
// the far end's echo.
constexpr int kTimeOutMs = 1000;
constexpr double kTimeScale = 0.3;
constexpr auto kTimeOut = 300ms; // as it passes here

// "C" and the command's number, CR: the far end echoes it byte for byte.
std::string commandFrame(int command) {
  char text[8];
  std::snprintf(text, sizeof text, "C%03d\r", command % 1000);
  return text;
}
// CR LF, the answer's own number, "/", its command's number, CR LF.
std::string answerText(int answer, int command) {
  char text[16];
  std::snprintf(text, sizeof text, "\r\n%04d/%03d\r\n", answer % 10000, command % 1000);
  return text;
}
const int kReplyLength = static_cast<int>(commandFrame(0).size() + answerText(0, 0).size());

// How late the answer to a command's try comes, in time-outs; none: never.
using Lateness = std::function<std::optional<double>(int command, int tryOfCommand)>;

// An answer that stops after its first bytes: how long after them the rest comes, in time-outs,
// or the whole answer again.
struct Split {
  double restLate;
  bool wholeAgain = false;
};
constexpr std::size_t kSplitHead = 2;
using Splitting = std::function<std::optional<Split>(int command, int tryOfCommand)>;

// A radio that echoes every byte the moment it comes and answers one command at a time: an
// answer goes out `lateness` after its command is complete or after the answer before it is
// out, whichever is later.
class ScriptedRadio {
public:
  ScriptedRadio(PtyPair &line, Lateness late, Splitting splitting = {})
      : pty(line), lateness(std::move(late)), split(std::move(splitting)) {
    worker = std::thread([this] { serve(); });
  }
  ~ScriptedRadio() {
    stopping = true;
    worker.join();
  }

  // The command each answer was made for, by the answer's number.
  std::map<int, int> answeredCommands() const {
    const std::lock_guard lock(mutex);
    return madeFor;
  }
  // Commands that came while an answer was still due, its command's echo out for half a
  // time-out or more. (An echo that a loaded machine held up past the time-out says "not heard",
  // and the retry that follows at once comes while the first try's answer is due.)
  int commandsWhileOwing() const {
    const std::lock_guard lock(mutex);
    return whileOwing;
  }
  int commandsHeard() const {
    const std::lock_guard lock(mutex);
    return heard;
  }

private:
  struct Due {
    std::string bytes;
    std::chrono::nanoseconds after;
    Clock::time_point completedAt;
  };

  void serve() {
    std::string command;
    Clock::time_point lastOut{};
    while (!stopping) {
      const std::string got = pty.receive(1, 1);
      if (!got.empty())
        pty.send(got); // the echo, at once
      for (const char c : got) {
        command += c;
        if (c == '\r') {
          took(command);
          command.clear();
        }
      }
      if (!queue.empty()) {
        const Due &next = queue.front();
        const Clock::time_point due = std::max(next.completedAt, lastOut) + next.after;
        if (Clock::now() >= due) {
          pty.send(next.bytes);
          lastOut = Clock::now();
          queue.pop_front();
        }
      }
    }
  }

  void took(const std::string &text) {
    const int number = std::stoi(text.substr(1, 3));
    const int tryOfCommand = ++tries[number];
    const std::lock_guard lock(mutex);
    ++heard;
    const Clock::time_point now = Clock::now();
    if (std::any_of(queue.begin(), queue.end(),
                    [now](const Due &d) { return now - d.completedAt >= kTimeOut / 2; }))
      ++whileOwing;
    const std::optional<double> late = lateness(number, tryOfCommand);
    if (!late)
      return; // dropped
    const int answer = ++answers;
    madeFor[answer] = number;
    const std::string whole = answerText(answer, number);
    const auto after = [](double timeOuts) {
      return std::chrono::duration_cast<std::chrono::nanoseconds>(timeOuts * kTimeOut);
    };
    const std::optional<Split> parts = split ? split(number, tryOfCommand) : std::nullopt;
    if (!parts) {
      queue.push_back({whole, after(*late), now});
      return;
    }
    // The rest, or the whole again, comes that long after the first bytes have gone.
    queue.push_back({whole.substr(0, kSplitHead), after(*late), now});
    queue.push_back(
        {parts->wholeAgain ? whole : whole.substr(kSplitHead), after(parts->restLate), now});
  }

  PtyPair &pty;
  Lateness lateness;
  Splitting split;
  std::atomic<bool> stopping{false};
  std::deque<Due> queue;
  std::map<int, int> tries;
  int answers = 0;
  mutable std::mutex mutex; // guards what the test reads
  std::map<int, int> madeFor;
  int whileOwing = 0;
  int heard = 0;
  std::thread worker;
};

// A script of answers: its name, how many commands, when their answers come.
struct Pattern {
  const char *name;
  int commands;
  Lateness lateness;
  Splitting splitting = {};
};

class OwedAnswersTest : public FarEndTest {
protected:
  OwedAnswersTest() : FarEndTest(kTestPort, kTimeOutMs, PortAtStart::Closed) {}
  void SetUp() override {
    IntervalTimer::setTimeScale(kTimeScale);
    FarEndTest::SetUp();
  }
  void TearDown() override {
    FarEndTest::TearDown();
    IntervalTimer::setTimeScale(1.0);
  }

  void expectEveryReplyItsOwn(std::span<const Pattern> patterns);

  // One command as a blocking transfer sends it: the port opened for the frame, closed after.
  platform::Command command(Link &link, int number, std::vector<std::string> &accepted) {
    return command(link, port, timer, number, accepted);
  }
  static platform::Command command(Link &link, CommPort &port, IntervalTimer &timer, int number,
                                   std::vector<std::string> &accepted) {
    return {[&port, &timer, &link, number] {
              if (!port.portOpen())
                port.setPortOpen(true);
              link.send(commandFrame(number));
              timer.setEnabled(true);
            },
            [&port, &link](bool retryFollows) {
              platform::ExchangeResult r = link.takeReply(kReplyLength, retryFollows);
              port.setPortOpen(false);
              return r;
            },
            [&accepted](const std::vector<std::uint8_t> &reply) {
              accepted.emplace_back(reply.begin(), reply.end());
              return Verdict::Accepted;
            }};
  }
};

Lateness inTimeBut(int lateCommand, std::optional<double> late) {
  return [=](int command, int tryOfCommand) -> std::optional<double> {
    if (command == lateCommand && tryOfCommand == 1)
      return late;
    return 0.2;
  };
}

Lateness everyOne(double late) {
  return [=](int, int) -> std::optional<double> { return late; };
}

// Every first try's answer stops after its first bytes, in time; the rest (or the whole answer
// again) follows between `from` and `to` time-outs later, at random.
Splitting firstTriesSplit(unsigned seed, double from, double to, bool wholeAgain) {
  auto engine = std::make_shared<std::mt19937>(seed);
  return [=](int, int tryOfCommand) -> std::optional<Split> {
    if (tryOfCommand != 1)
      return std::nullopt;
    return Split{std::uniform_real_distribution<double>(from, to)(*engine), wholeAgain};
  };
}

Lateness atRandom(unsigned seed) {
  auto engine = std::make_shared<std::mt19937>(seed);
  return [engine](int, int) -> std::optional<double> {
    return std::uniform_real_distribution<double>(0.0, 9.0)(*engine);
  };
}

// Whatever the lateness, a reply the retry layer accepts is its own command's echo followed by
// exactly one answer made for that command; nothing goes out while an answer is still due.
void OwedAnswersTest::expectEveryReplyItsOwn(std::span<const Pattern> patterns) {
  for (const Pattern &p : patterns) {
    SCOPED_TRACE(p.name);
    std::optional<ScriptedRadio> radio(std::in_place, pty, p.lateness, p.splitting);
    Link link(port, timer);
    platform::Tries tries(link);
    int accepted = 0;
    for (int number = 1; number <= p.commands; ++number) {
      std::vector<std::string> replies;
      int failures = 0;
      const TryEnd end = tries.run(command(link, number, replies), platform::budgetOf(failures, 3));
      ASSERT_NE(end, TryEnd::Aborted);
      ASSERT_EQ(replies.size(), end == TryEnd::Accepted ? 1u : 0u);
      if (replies.empty())
        continue;
      ++accepted;
      const std::string &reply = replies.front();
      const std::string echo = commandFrame(number);
      ASSERT_EQ(reply.substr(0, echo.size()), echo);
      const std::string answer = reply.substr(echo.size());
      const int answerNumber = std::stoi(answer.substr(2, 4));
      // Exactly one whole answer, made for this very command.
      EXPECT_EQ(answer, answerText(answerNumber, number)) << "command " << number;
      EXPECT_EQ(radio->answeredCommands()[answerNumber], number) << "command " << number;
    }
    // Everything still due is taken before the next pattern begins.
    EXPECT_EQ(link.settle(), platform::SettleEnd::Quiet);
    EXPECT_EQ(radio->commandsWhileOwing(), 0);
    radio.reset();
    port.setPortOpen(false);
    // The patterns where each command has a try in time get every one through.
    if (std::string(p.name).starts_with("one answer") || std::string(p.name).starts_with("first")) {
      EXPECT_EQ(accepted, p.commands);
    }
  }
}

TEST_F(OwedAnswersTest, NoReplyEverCarriesAnotherCommandsAnswer) {
  const Pattern patterns[] = {
      {"one answer 1.1 time-outs late", 6, inTimeBut(2, 1.1)},
      {"one answer 2.5 time-outs late", 6, inTimeBut(2, 2.5)},
      {"one answer 9 time-outs late", 6, inTimeBut(2, 9.0)},
      {"every answer 1.1 time-outs late", 2, everyOne(1.1)},
      {"every answer 2.5 time-outs late", 2, everyOne(2.5)},
      {"every answer 5 time-outs late", 2, everyOne(5.0)},
      {"every answer 9 time-outs late", 2, everyOne(9.0)},
      {"answers 0 to 9 time-outs late at random", 6, atRandom(20240611)},
      // Given up at its bound, then answered by the retry.
      {"one answer that never comes", 6, inTimeBut(2, std::nullopt)},
  };
  expectEveryReplyItsOwn(patterns);
}

// The same when answers stop after their first bytes and the rest, or the whole answer again,
// comes later: what is owed of an answer is taken before anything new goes out.
TEST_F(OwedAnswersTest, NoReplyCarriesAnotherCommandsAnswerWhenAnswersComeSplit) {
  const Pattern patterns[] = {
      {"first answers split, the rest 1.1 to 9 time-outs late", 4, everyOne(0.2),
       firstTriesSplit(20261213, 1.1, 9.0, false)},
      {"first answers cut, then whole again 1.2 to 5 time-outs late", 4, everyOne(0.2),
       firstTriesSplit(20261214, 1.2, 5.0, true)},
  };
  expectEveryReplyItsOwn(patterns);
}

// A radio that does not echo did not hear the command and owes nothing: each retry goes out at
// once, with no wait for quiet, so three tries fail within three time-outs.
TEST_F(OwedAnswersTest, ASilentRadiosRetriesGoOutAtOnce) {
  Link link(port, timer);
  link.setSettleTime(100s); // ten seconds at this time scale, were there a settle
  std::atomic<std::size_t> heardBytes{0};
  std::atomic<bool> stopping{false};
  std::thread farEnd([&] {
    while (!stopping)
      heardBytes += pty.receive(1, 1).size();
  });
  std::vector<std::string> replies;
  int failures = 0;
  const Clock::time_point begun = Clock::now();
  const TryEnd end =
      platform::Tries(link).run(command(link, 1, replies), platform::budgetOf(failures, 3));
  const auto took = Clock::now() - begun;
  std::this_thread::sleep_for(20ms);
  stopping = true;
  farEnd.join();
  EXPECT_EQ(end, TryEnd::Failed);
  EXPECT_EQ(failures, 3);
  EXPECT_EQ(heardBytes, 3 * commandFrame(1).size());
  EXPECT_TRUE(link.inStep());
  EXPECT_LT(took, 5s);
}

// The group dialog and the font editor have port objects of their own for the main window's
// port. A try whose answer is owed when its window closes the port (the window was closing)
// leaves a count that cannot be trusted: the next port object on the same device, made after the
// first one is gone, waits until the owed answer's bound, discarding everything, before its
// first command goes out.
TEST_F(OwedAnswersTest, AnotherPortObjectWaitsOutWhatTheFirstLeftOwed) {
  CommPort otherPort;
  otherPort.setCommPort(kTestPort);
  otherPort.setSettings("57600,n,8,1");
  IntervalTimer otherTimer;
  otherTimer.setInterval(kTimeOutMs);

  // Command 1 is answered 4 time-outs late, command 2 at once.
  ScriptedRadio radio(
      pty, [](int command, int) -> std::optional<double> { return command == 1 ? 4.0 : 0.0; });
  bool closing = false;
  {
    CommPort firstPort;
    firstPort.setCommPort(kTestPort);
    firstPort.setSettings("57600,n,8,1");
    platform::AbortCondition abort([&closing] { return closing; });
    Link first(firstPort, timer, std::move(abort));
    firstPort.setPortOpen(true);
    first.send(commandFrame(1));
    timer.setEnabled(true);
    // The window begins to close once the echo is in.
    ASSERT_EQ(first.waitFor(static_cast<int>(commandFrame(1).size())), platform::WaitEnd::Enough);
    closing = true;
    EXPECT_EQ(first.takeReply(kReplyLength, true).outcome, ExchangeOutcome::Aborted);
    firstPort.setPortOpen(false);
    EXPECT_FALSE(first.inStep());
  }

  Link second(otherPort, otherTimer);
  EXPECT_FALSE(second.inStep());
  std::vector<std::string> replies;
  int failures = 0;
  EXPECT_EQ(platform::Tries(second).run(command(second, otherPort, otherTimer, 2, replies),
                                        platform::budgetOf(failures, 1)),
            TryEnd::Accepted)
      << "its own answer, after the late one was discarded";
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].substr(0, 5), commandFrame(2));
  EXPECT_EQ(radio.answeredCommands()[std::stoi(replies[0].substr(7, 4))], 2);
  EXPECT_EQ(radio.commandsWhileOwing(), 0);
  otherPort.setPortOpen(false);
}

// A line garbled through one port object is garbled for every other on the same device.
TEST_F(OwedAnswersTest, AGarbledLineIsGarbledForEveryPortObjectOfTheDevice) {
  CommPort otherPort;
  otherPort.setCommPort(kTestPort);
  Link first(port, timer);
  first.markOutOfStep();
  Link second(otherPort, timer);
  EXPECT_FALSE(second.inStep());
  EXPECT_EQ(second.settle(), platform::SettleEnd::Quiet);
  EXPECT_TRUE(first.inStep());
  otherPort.setPortOpen(false);
}

// A closed port asks after its own device only: a line out of step to another device leaves it
// in step, and its own line out of step is seen while the port is closed.
TEST_F(OwedAnswersTest, AClosedPortSeesTheLineOfItsOwnDeviceOnly) {
  PtyPair otherLine;
  constexpr int kOtherPort = kTestPort + 1;
  ASSERT_TRUE(linkPortTo(dir, kOtherPort, otherLine.slavePath()));
  CommPort otherPort;
  otherPort.setCommPort(kOtherPort);
  Link other(otherPort, timer);
  Link mine(port, timer);
  ASSERT_FALSE(port.portOpen());
  EXPECT_TRUE(mine.inStep());

  other.markOutOfStep();
  EXPECT_TRUE(mine.inStep()) << "another device's line";
  EXPECT_EQ(mine.settle(), platform::SettleEnd::Quiet);
  EXPECT_FALSE(port.portOpen()) << "a line in step needs no settle, so the port stays closed";

  mine.markOutOfStep();
  port.setPortOpen(false);
  EXPECT_FALSE(mine.inStep());
  EXPECT_EQ(other.settle(), platform::SettleEnd::Quiet);
  EXPECT_FALSE(mine.inStep()) << "its own line, still out of step";
  EXPECT_EQ(mine.settle(), platform::SettleEnd::Quiet);
  EXPECT_TRUE(mine.inStep());
  EXPECT_TRUE(other.inStep());
  otherPort.setPortOpen(false);
}

// The one abort check of every window: nothing goes out while the abort condition holds, and a
// reply taken while it holds is no reply.
TEST_F(OwedAnswersTest, WhileTheAbortHoldsNothingGoesOutAndNoReplyCounts) {
  bool closing = false;
  Link link(port, timer, platform::AbortCondition([&closing] { return closing; }));
  platform::Tries tries(link);
  platform::ExchangeResult accepted;
  accepted.outcome = ExchangeOutcome::Accepted;
  EXPECT_EQ(tries.judge(accepted, {}), TryEnd::Accepted);
  closing = true;
  EXPECT_EQ(tries.judge(accepted, {}), TryEnd::Aborted);
  EXPECT_EQ(tries.beforeTry(), TryEnd::Aborted);
  int sent = 0;
  int failures = 0;
  EXPECT_EQ(tries.run({[&] { ++sent; }, [&](bool) { return accepted; }, {}},
                      platform::budgetOf(failures, 3)),
            TryEnd::Aborted);
  EXPECT_EQ(sent, 0);
}

} // namespace

int main(int argc, char **argv) {
  return runQtTests<QCoreApplication>(argc, argv);
}
