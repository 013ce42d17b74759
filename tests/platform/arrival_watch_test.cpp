// The arrival watch against a pseudo-terminal whose far end the test plays: every reply is taken
// whole, whether the line keeps its baud rate, runs a little slow, hands replies over at once,
// passes its last bytes on late or stalls half way; a reply that trickles in never costs a
// wake-up per byte, a line that answers at once is not made to wait for the wire, and late
// bytes are not slept for. How few wake-ups a reply takes on a paced line is a figure of speed,
// which the transfer benchmarks print; here only bounds hold that no scheduler can break.

#include "QtTestMain.h"
#include "platform/serial/ArrivalWatch.h"
#include "platform/serial/CommPort.h"

#include "PortLink.h"
#include "PtyPair.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

using platform::ArrivalWatch;
using platform::CommPort;
using namespace std::chrono_literals;

namespace {

constexpr int kTestPort = 6;
const std::string kCommand = "QX~F010A0R\r";

class ArrivalWatchTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(linkPortTo(dir, kTestPort, pty.slavePath()));
    port.setCommPort(kTestPort);
  }
  void TearDown() override {
    if (farEnd.joinable())
      farEnd.join();
    port.setPortOpen(false);
    CommPort::setProgramDir(QString());
  }

  // One exchange as a window runs it: the port opened, the command out, the watch started;
  // true once the watch has said the whole reply is in (within `patience`).
  bool exchange(ArrivalWatch &watch, int replyLength, std::chrono::milliseconds patience = 5s) {
    port.setPortOpen(true);
    port.output(kCommand);
    QEventLoop loop;
    bool arrived = false;
    QObject::connect(&watch, &ArrivalWatch::arrived, &loop, [&] {
      arrived = true;
      arrivedAt = std::chrono::steady_clock::now();
      loop.quit();
    });
    QTimer::singleShot(patience, &loop, &QEventLoop::quit);
    watch.watch(replyLength);
    if (watch.watching())
      loop.exec();
    const bool complete = arrived && port.inBufferCount() >= replyLength;
    port.setPortOpen(false);
    if (farEnd.joinable())
      farEnd.join();
    return complete;
  }

  // The same for a watch that hands the last moments of a reply over (as a Link's does): its
  // owner leaves the loop on nearlyArrived() and waits them out with awaitNearEnd(), and goes on
  // waiting when they stall. Counts the hand-overs, and the arrived() that came while one was
  // not yet waited out (none may).
  bool exchangeHandingOver(ArrivalWatch &watch, int replyLength) {
    port.setPortOpen(true);
    port.output(kCommand);
    bool arrived = false;
    bool patienceOver = false;
    QEventLoop loop;
    QObject::connect(&watch, &ArrivalWatch::arrived, &loop, [&] {
      arrived = true;
      arrivedWhileHandedOver += watch.nearlyWhole() ? 1 : 0;
      loop.quit();
    });
    QObject::connect(&watch, &ArrivalWatch::nearlyArrived, &loop, [&] {
      ++handOvers;
      loop.quit();
    });
    QTimer::singleShot(5s, &loop, [&] {
      patienceOver = true;
      loop.quit();
    });
    watch.watch(replyLength);
    while (!arrived && !patienceOver && watch.watching()) {
      loop.exec();
      watch.awaitNearEnd();
    }
    const bool complete = arrived && port.inBufferCount() >= replyLength;
    watch.stop();
    port.setPortOpen(false);
    if (farEnd.joinable())
      farEnd.join();
    return complete;
  }
  int handOvers = 0;
  int arrivedWhileHandedOver = 0;

  // The far end answers each command with `reply`: byte by byte at the line's pace (with its
  // clock at `clock` of its rate, 0.99 for 1 % slow), or at once.
  void answerPaced(const std::string &reply, double clock = 1.0) {
    const auto byteTime = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double, std::micro>(port.byteTime().count() / clock));
    farEnd = std::thread([this, reply, byteTime] {
      (void)pty.receive(kCommand.size());
      auto next = std::chrono::steady_clock::now() + byteTime; // the first command byte
      for (char c : reply) {
        next += byteTime;
        std::this_thread::sleep_until(next);
        pty.send(std::string(1, c));
      }
    });
  }
  // (A moment after the command, so that the watch has begun; `handedOver` says when.)
  void answerAtOnce(const std::string &reply) {
    farEnd = std::thread([this, reply] {
      (void)pty.receive(kCommand.size());
      std::this_thread::sleep_for(5ms);
      handedOver = std::chrono::steady_clock::now();
      pty.send(reply);
    });
  }

  QTemporaryDir dir;
  PtyPair pty;
  CommPort port;
  std::thread farEnd;
  std::chrono::steady_clock::time_point arrivedAt{};  // of the last exchange's reply
  std::chrono::steady_clock::time_point handedOver{}; // by answerAtOnce, the last time
};

// Wake-ups the watch may take for `replies` replies of `length` bytes: fewer than one per byte.
// A busy host only makes the watch see more bytes per look, never more looks than bytes.
std::uint64_t fewerThanTheBytes(int replies, int length) {
  return static_cast<std::uint64_t>(replies) * static_cast<std::uint64_t>(length);
}

// 81 bytes at 57,600 baud, each handed over on its own, ten times: every reply is taken whole,
// and the watch sleeps while the bytes trickle in instead of waking for each of them.
TEST_F(ArrivalWatchTest, APacedLineIsSleptThroughNotWokenForEveryByte) {
  port.setSettings("57600,n,8,1");
  ArrivalWatch watch(port);
  const std::string reply = kCommand + std::string(64, '7') + "\r\nOK\r\n";
  const int length = static_cast<int>(reply.size());
  answerPaced(reply);
  ASSERT_TRUE(exchange(watch, length));
  constexpr int kReplies = 9;
  const auto wakesBefore = ArrivalWatch::wakeCount();
  for (int i = 0; i < kReplies; ++i) {
    answerPaced(reply);
    ASSERT_TRUE(exchange(watch, length)) << i;
  }
  const auto wakes = ArrivalWatch::wakeCount() - wakesBefore;
  EXPECT_LT(wakes, fewerThanTheBytes(kReplies, length)) << wakes << " wake-ups";
}

// The far end's clock runs 1 % slow: each 81-byte reply ends most of a byte after the baud rate
// says, so a watch that trusts the rate wakes before the last bytes are in. Every reply is
// still taken whole, and the bytes past the reckoned end are not woken for one by one.
TEST_F(ArrivalWatchTest, AFarEndWhoseClockRunsSlowIsSleptThroughToo) {
  port.setSettings("57600,n,8,1");
  ArrivalWatch watch(port);
  const std::string reply = kCommand + std::string(64, '5') + "\r\nOK\r\n";
  const int length = static_cast<int>(reply.size());
  constexpr double kSlowClock = 0.99;
  constexpr int kReplies = 24;
  const auto wakesBefore = ArrivalWatch::wakeCount();
  for (int i = 0; i < kReplies; ++i) {
    answerPaced(reply, kSlowClock);
    ASSERT_TRUE(exchange(watch, length)) << i;
  }
  const auto wakes = ArrivalWatch::wakeCount() - wakesBefore;
  EXPECT_LT(wakes, fewerThanTheBytes(kReplies, length)) << wakes << " wake-ups";
}

// At 1,200 baud a 21-byte reply needs 183 ms on the wire. A far end that hands it over at once
// is served at once, also right after replies that came at the line's pace: within a few
// replies the watch stops sleeping for the wire time it has learned to expect. Of the last ten
// replies, each handed over long after the watch must have judged the line again, most are
// seen whole well within half the wire time; a watch still sleeping for the wire would see
// none of them before its end.
TEST_F(ArrivalWatchTest, ALineThatAnswersAtOnceIsNotMadeToWaitForTheWire) {
  port.setSettings("300,n,8,1"); // half the wire time: far more than a busy host holds a reply up
  ArrivalWatch watch(port);
  const std::string reply = kCommand + "\r\nOK\r\n\r\n\r\n";
  const int length = static_cast<int>(reply.size());
  const auto wire = port.byteTime() * (length + 1);

  // Two replies at the line's pace: the watch takes the line for a paced one.
  for (int i = 0; i < 2; ++i) {
    answerPaced(reply);
    ASSERT_TRUE(exchange(watch, length));
  }
  // Twenty replies at once: taken for paced, each would take the whole wire time.
  constexpr int kReplies = 20;
  constexpr int kJudged = 10; // the last ones, well past the watch's next look at the line
  int servedAtOnce = 0;
  for (int i = 0; i < kReplies; ++i) {
    answerAtOnce(reply);
    ASSERT_TRUE(exchange(watch, length)) << i;
    if (i >= kReplies - kJudged && arrivedAt - handedOver < wire / 2)
      ++servedAtOnce;
  }
  EXPECT_GT(servedAtOnce, kJudged / 2) << "of the last " << kJudged << " replies";
}

// The far end hands the last six bytes over a little after the whole reply should have been in,
// as a radio or an adapter that passes its bytes on late does. They are taken as they arrive: a
// sleep for their time on the wire would keep them waiting. At 1,200 baud that time is 50 ms,
// so the quickest of eight replies shows the difference whatever the load.
TEST_F(ArrivalWatchTest, BytesThatComeLateAreTakenAsTheyArrive) {
  port.setSettings("1200,n,8,1");
  ArrivalWatch watch(port);
  const std::string reply = kCommand + "\r\nOK\r\n\r\n\r\n";
  const int length = static_cast<int>(reply.size());
  const std::size_t lateBytes = 6;
  const auto lateWire = port.byteTime() * static_cast<int>(lateBytes);
  answerPaced(reply);
  ASSERT_TRUE(exchange(watch, length));
  auto fastest = std::chrono::steady_clock::duration::max();
  for (int i = 0; i < 8; ++i) {
    std::chrono::steady_clock::time_point sentAt{};
    const auto byteTime = port.byteTime();
    farEnd = std::thread([&, byteTime] {
      (void)pty.receive(kCommand.size());
      auto next = std::chrono::steady_clock::now() + byteTime;
      for (std::size_t k = 0; k + lateBytes < reply.size(); ++k) {
        next += byteTime;
        std::this_thread::sleep_until(next);
        pty.send(std::string(1, reply[k]));
      }
      std::this_thread::sleep_until(next + byteTime * lateBytes + 300us);
      sentAt = std::chrono::steady_clock::now();
      pty.send(reply.substr(reply.size() - lateBytes));
    });
    ASSERT_TRUE(exchange(watch, length)) << i;
    fastest = std::min(fastest, arrivedAt - sentAt);
  }
  EXPECT_LT(fastest, lateWire / 2)
      << std::chrono::duration_cast<std::chrono::microseconds>(fastest).count() << " us";
}

// A reply that stalls half way (the far end pauses) is still taken whole once it moves again.
TEST_F(ArrivalWatchTest, AReplyThatStallsIsTakenOnceItMovesAgain) {
  port.setSettings("57600,n,8,1");
  ArrivalWatch watch(port);
  const std::string reply = kCommand + std::string(64, 'F') + "\r\nOK\r\n";
  const int length = static_cast<int>(reply.size());
  answerPaced(reply);
  ASSERT_TRUE(exchange(watch, length));
  farEnd = std::thread([this, reply] {
    (void)pty.receive(kCommand.size());
    pty.send(reply.substr(0, 30));
    std::this_thread::sleep_for(60ms);
    pty.send(reply.substr(30));
  });
  EXPECT_TRUE(exchange(watch, length));
}

// A watch that hands the last moments over takes every paced reply whole, also one that stalls
// once the watch has handed its end over, and never tells of a reply before its owner has taken
// the hand-over.
TEST_F(ArrivalWatchTest, AnOwnerThatTakesTheLastMomentsOverGetsEveryReplyWhole) {
  port.setSettings("57600,n,8,1");
  ArrivalWatch watch(port);
  watch.handOverLastWait();
  const std::string reply = kCommand + std::string(64, 'F') + "\r\nOK\r\n";
  const int length = static_cast<int>(reply.size());
  for (int i = 0; i < 10; ++i) {
    answerPaced(reply);
    ASSERT_TRUE(exchangeHandingOver(watch, length)) << i;
  }
  // The last six bytes come well after the rest: the watch has handed the end over by then.
  farEnd = std::thread([this, reply] {
    (void)pty.receive(kCommand.size());
    const auto byteTime = port.byteTime();
    auto next = std::chrono::steady_clock::now() + byteTime;
    for (std::size_t k = 0; k + 6 < reply.size(); ++k) {
      next += byteTime;
      std::this_thread::sleep_until(next);
      pty.send(std::string(1, reply[k]));
    }
    std::this_thread::sleep_for(60ms);
    pty.send(reply.substr(reply.size() - 6));
  });
  EXPECT_TRUE(exchangeHandingOver(watch, length));
  EXPECT_EQ(arrivedWhileHandedOver, 0);
}

} // namespace

int main(int argc, char **argv) {
  return runQtTests<QCoreApplication>(argc, argv);
}
