// The arrival watch against a pseudo-terminal whose far end the test plays: a line that keeps
// its baud rate is slept through with about one wake-up per reply, a line that hands replies
// over at once is never made to wait for their time on the wire, and a line misjudged as paced
// is judged again within a few replies.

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
  // (A moment after the command, so that the watch has begun.)
  void answerAtOnce(const std::string &reply) {
    farEnd = std::thread([this, reply] {
      (void)pty.receive(kCommand.size());
      std::this_thread::sleep_for(5ms);
      pty.send(reply);
    });
  }

  QTemporaryDir dir;
  PtyPair pty;
  CommPort port;
  std::thread farEnd;
  std::chrono::steady_clock::time_point arrivedAt{}; // of the last exchange's reply
};

// 81 bytes at 57,600 baud, ten times: after the first reply has shown the line's pace, the watch
// sleeps from each command to the end of its reply and wakes about once (one wake-up per byte
// would be 81 per reply).
TEST_F(ArrivalWatchTest, APacedLineIsSleptThroughWithAboutOneWakeUpPerReply) {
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
  EXPECT_LE(wakes, static_cast<std::uint64_t>(8 * kReplies)) << wakes << " wake-ups";
}

// The far end's clock runs 1 % slow: each 81-byte reply ends most of a byte after the baud rate
// says. Once the watch has seen a few replies end, it sleeps that much longer and again wakes
// about once per reply, not at the reckoned end and then for every byte still to come.
TEST_F(ArrivalWatchTest, AFarEndWhoseClockRunsSlowIsSleptThroughToo) {
  port.setSettings("57600,n,8,1");
  ArrivalWatch watch(port);
  const std::string reply = kCommand + std::string(64, '5') + "\r\nOK\r\n";
  const int length = static_cast<int>(reply.size());
  constexpr double kSlowClock = 0.99;
  for (int i = 0; i < 8; ++i) {
    answerPaced(reply, kSlowClock);
    ASSERT_TRUE(exchange(watch, length)) << i;
  }
  constexpr int kReplies = 16;
  const auto wakesBefore = ArrivalWatch::wakeCount();
  for (int i = 0; i < kReplies; ++i) {
    answerPaced(reply, kSlowClock);
    ASSERT_TRUE(exchange(watch, length)) << i;
  }
  const auto wakes = ArrivalWatch::wakeCount() - wakesBefore;
  EXPECT_LT(wakes, static_cast<std::uint64_t>(2 * kReplies)) << wakes << " wake-ups";
}

// At 1,200 baud a 21-byte reply needs 175 ms on the wire. A far end that hands it over at once
// is served at once, also right after replies that came at the line's pace: within a few
// replies the watch stops sleeping for the wire time it has learned to expect.
TEST_F(ArrivalWatchTest, ALineThatAnswersAtOnceIsNotMadeToWaitForTheWire) {
  port.setSettings("1200,n,8,1");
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
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < kReplies; ++i) {
    answerAtOnce(reply);
    ASSERT_TRUE(exchange(watch, length)) << i;
  }
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_LT(took, wire * kReplies * 3 / 4)
      << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
}

// The far end hands the last six bytes over 0.3 ms after the whole reply should have been in, as
// a radio or an adapter that passes its bytes on late does. They are taken as they arrive: a
// sleep for their time on the wire (1 ms at 57,600 baud) would only lengthen every exchange.
TEST_F(ArrivalWatchTest, BytesThatComeLateAreTakenAsTheyArrive) {
  port.setSettings("57600,n,8,1");
  ArrivalWatch watch(port);
  const std::string reply = kCommand + std::string(64, 'A') + "\r\nOK\r\n";
  const int length = static_cast<int>(reply.size());
  const std::size_t lateBytes = 6;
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
  EXPECT_LT(fastest, 500us)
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

} // namespace

int main(int argc, char **argv) {
  return runQtTests<QCoreApplication>(argc, argv);
}
