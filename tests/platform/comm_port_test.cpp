// CommPort against a pseudo-terminal whose far end the test plays itself.

#include "QtTestMain.h"
#include "platform/serial/CommPort.h"

#include "PtyPair.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <termios.h>

using platform::CommPort;
using platform::CommPortError;

namespace {

constexpr int kTestPort = 3;
constexpr int kGuardMs = 3000;

std::vector<std::uint8_t> bytesOf(std::string_view s) {
  return {s.begin(), s.end()};
}

// Runs the event loop until `done` holds or the guard time passes; false on the guard.
bool runUntil(const std::function<bool()> &done, int guardMs = kGuardMs) {
  QEventLoop loop;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done())
      loop.quit();
  });
  guard.start(guardMs);
  poll.start(1);
  if (!done())
    loop.exec();
  return done();
}

// Lets whatever is pending happen, for a short while.
void settle(int ms = 30) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

class CommPortTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    CommPort::setProgramDir(dir.path());
    linkPort(kTestPort, pty.slavePath());
    port.setCommPort(kTestPort);
    port.setSettings("57600,n,8,1");
  }
  void TearDown() override {
    port.setPortOpen(false);
    CommPort::setProgramDir(QString());
  }

  QString linkPath(int n) const {
    return QDir(dir.path()).filePath(QStringLiteral("COM%1").arg(n));
  }
  void linkPort(int n, const std::string &target) {
    QFile::remove(linkPath(n));
    ASSERT_TRUE(QFile::link(QString::fromStdString(target), linkPath(n)));
  }

  QTemporaryDir dir;
  PtyPair pty;
  CommPort port;
};

TEST_F(CommPortTest, ExchangesBytesBothWays) {
  EXPECT_EQ(port.inBufferSize(), 1024);
  EXPECT_EQ(port.outBufferSize(), 512);
  port.setPortOpen(true);
  ASSERT_TRUE(port.portOpen());

  port.output(std::string_view("QX~QZ-K3E\r"));
  EXPECT_EQ(pty.receive(10), "QX~QZ-K3E\r");
  port.output(bytesOf(std::string_view("\x00\xFF\x0D\x0A", 4)));
  EXPECT_EQ(pty.receive(4), std::string("\x00\xFF\x0D\x0A", 4));

  const std::string reply = std::string("QX~QZ-K3E\r\r\nOK\r\n") + std::string("\x00\x80\xFF", 3);
  pty.send(reply);
  ASSERT_TRUE(runUntil([&] { return port.inBufferCount() == static_cast<int>(reply.size()); }));
  EXPECT_EQ(port.input(), bytesOf(reply));
  EXPECT_EQ(port.inBufferCount(), 0);
  EXPECT_TRUE(port.input().empty());
}

TEST_F(CommPortTest, WaitingOnTheSignalAloneSeesEveryByte) {
  // A window waits in a local loop that only wakes on bytesReceived; it must never sleep on
  // bytes that have already arrived.
  port.setPortOpen(true);
  const std::string reply(143, 'A');
  QTimer::singleShot(5, [&] { pty.send(reply.substr(0, 70)); });
  QTimer::singleShot(25, [&] { pty.send(reply.substr(70)); });
  QTimer guard;
  guard.setSingleShot(true);
  guard.start(kGuardMs);
  while (port.inBufferCount() < 143 && guard.isActive()) {
    QEventLoop loop;
    QObject::connect(&port, &CommPort::bytesReceived, &loop, &QEventLoop::quit);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    loop.exec();
  }
  EXPECT_EQ(port.inBufferCount(), 143);
}

TEST_F(CommPortTest, ClosingDropsWhatWasReceived) {
  port.setPortOpen(true);
  pty.send("late tail");
  ASSERT_TRUE(runUntil([&] { return port.inBufferCount() == 9; }));
  port.setPortOpen(false);
  EXPECT_FALSE(port.portOpen());
  EXPECT_EQ(port.inBufferCount(), 0);
  port.setPortOpen(false); // closing a closed port does nothing
  port.setPortOpen(true);
  port.setPortOpen(true); // nor does opening an open one
  EXPECT_EQ(port.inBufferCount(), 0);
}

TEST_F(CommPortTest, OpeningDiscardsInputThatArrivedWhileClosed) {
  pty.send("stale reply bytes");
  ASSERT_TRUE(pty.waitQueued(17));
  port.setPortOpen(true);
  settle();
  EXPECT_EQ(port.inBufferCount(), 0);

  pty.send("fresh");
  ASSERT_TRUE(runUntil([&] { return port.inBufferCount() == 5; }));
  EXPECT_EQ(port.input(), bytesOf("fresh"));
}

TEST_F(CommPortTest, BytesBeyondTheReceiveBufferAreLost) {
  port.setInBufferSize(100);
  port.setPortOpen(true);
  std::string sent;
  for (int i = 0; i < 300; ++i)
    sent += static_cast<char>('0' + i % 10);
  pty.send(sent);
  // Wait until the line has delivered everything, so nothing is still on its way.
  ASSERT_TRUE(runUntil([&] { return port.inBufferCount() == 100 && pty.queuedForSlave() == 0; }));
  settle();
  EXPECT_EQ(port.inBufferCount(), 100);
  EXPECT_EQ(port.input(), bytesOf(sent.substr(0, 100)));

  // Taking the input makes room again.
  pty.send("after");
  ASSERT_TRUE(runUntil([&] { return port.inBufferCount() == 5; }));
  EXPECT_EQ(port.input(), bytesOf("after"));
}

TEST_F(CommPortTest, ReceiveThresholdRaisesTheCommEvent) {
  std::vector<int> events;
  QObject::connect(&port, &CommPort::commEvent, [&](int e) { events.push_back(e); });
  port.setRThreshold(10);
  port.setPortOpen(true);

  pty.send("1234");
  ASSERT_TRUE(runUntil([&] { return port.inBufferCount() == 4; }));
  settle();
  EXPECT_TRUE(events.empty());

  pty.send("567890");
  ASSERT_TRUE(runUntil([&] { return !events.empty(); }));
  EXPECT_EQ(events.front(), platform::comEvReceive);
  EXPECT_EQ(port.inBufferCount(), 10);

  // Threshold 0: no event, however many bytes come.
  events.clear();
  port.setRThreshold(0);
  pty.send("more bytes");
  ASSERT_TRUE(runUntil([&] { return port.inBufferCount() == 20; }));
  settle();
  EXPECT_TRUE(events.empty());
}

TEST_F(CommPortTest, SendThresholdRaisesTheCommEventAfterOutput) {
  std::vector<int> events;
  QObject::connect(&port, &CommPort::commEvent, [&](int e) { events.push_back(e); });
  port.setPortOpen(true);
  port.output(std::string_view("no event"));
  settle();
  EXPECT_TRUE(events.empty());
  port.setSThreshold(1);
  port.output(std::string_view("event"));
  ASSERT_TRUE(runUntil([&] { return !events.empty(); }));
  EXPECT_EQ(events, std::vector<int>{platform::comEvSend});
}

TEST_F(CommPortTest, SettingsParseAndApplyAtOnce) {
  struct Case {
    const char *text;
    bool valid;
  };
  const Case cases[] = {
      {"57600,n,8,1", true},
      {"38400,n,8,1", true},
      {"9600,n,8,1", true},
      {"9600,E,7,2", true},
      {"1200,o,8,1", true},
      {" 57600 , n , 8 , 1 ", true},
      {"", false},
      {"57600", false},
      {"57600,n,8", false},
      {"57600,n,8,1,1", false},
      {"57601,n,8,1", false},
      {"abc,n,8,1", false},
      {"57600,x,8,1", false},
      {"57600,n,9,1", false},
      {"57600,n,4,1", false},
      {"57600,n,8,3", false},
      {"57600,n,8,1.5", false},
      {"-9600,n,8,1", false},
  };
  for (const Case &c : cases) {
    CommPort p;
    p.setSettings("9600,n,8,1");
    if (c.valid) {
      EXPECT_NO_THROW(p.setSettings(c.text)) << c.text;
      EXPECT_EQ(p.settings(), c.text);
    } else {
      EXPECT_THROW(p.setSettings(c.text), CommPortError) << c.text;
      EXPECT_EQ(p.settings(), "9600,n,8,1") << c.text;
    }
  }

  // The line itself: the pair's own slave descriptor sees the settings of the shared line.
  port.setPortOpen(true);
  termios tio{};
  ASSERT_EQ(::tcgetattr(pty.keptSlave(), &tio), 0);
  EXPECT_EQ(::cfgetospeed(&tio), speed_t(B57600));
  EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
  EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB), tcflag_t(0));
  // A pseudo-terminal always keeps 8 data bits without parity; speed and stop bits show.
  port.setSettings("9600,e,7,2");
  ASSERT_EQ(::tcgetattr(pty.keptSlave(), &tio), 0);
  EXPECT_EQ(::cfgetospeed(&tio), speed_t(B9600));
  EXPECT_EQ(tio.c_cflag & CSTOPB, tcflag_t(CSTOPB));
}

TEST_F(CommPortTest, PortNumberResolvesThroughTheProgramFolder) {
  EXPECT_EQ(port.commPort(), kTestPort);
  EXPECT_EQ(CommPort::programDir(), dir.path());
  EXPECT_EQ(CommPort::deviceForPort(kTestPort), linkPath(kTestPort));
  EXPECT_EQ(CommPort::deviceForPort(1), QStringLiteral("/dev/ttyS0"));
  EXPECT_EQ(CommPort::deviceForPort(16), QStringLiteral("/dev/ttyS15"));
  // A link whose device is gone still names the port: opening it fails, rather than falling
  // back to a different device.
  linkPort(7, "/dev/no-such-device");
  EXPECT_EQ(CommPort::deviceForPort(7), linkPath(7));
  // A plain file (or device node) of that name counts as well.
  QFile file(linkPath(8));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  EXPECT_EQ(CommPort::deviceForPort(8), linkPath(8));
}

TEST_F(CommPortTest, OpeningWhatCannotBeOpenedThrows) {
  linkPort(7, "/dev/no-such-device");
  CommPort other;
  other.setCommPort(7);
  // The link names the port although it leads nowhere: no other device is tried.
  try {
    other.setPortOpen(true);
    ADD_FAILURE() << "opened a link that leads nowhere";
  } catch (const CommPortError &e) {
    EXPECT_NE(std::string(e.what()).find("COM7"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(other.portOpen());

  // No link and no such serial device.
  other.setCommPort(199);
  EXPECT_THROW(other.setPortOpen(true), CommPortError);

  // A file that is no serial device.
  QFile file(linkPath(8));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  other.setCommPort(8);
  EXPECT_THROW(other.setPortOpen(true), CommPortError);
  EXPECT_FALSE(other.portOpen());

  EXPECT_THROW(other.setCommPort(0), CommPortError);
  EXPECT_EQ(other.commPort(), 8);
}

TEST_F(CommPortTest, APortInUseCannotBeOpenedTwice) {
  port.setPortOpen(true);
  CommPort second;
  second.setCommPort(kTestPort);
  EXPECT_THROW(second.setPortOpen(true), CommPortError);
  // The same device reached by its own name is the same port.
  linkPort(9, pty.slavePath());
  second.setCommPort(9);
  EXPECT_THROW(second.setPortOpen(true), CommPortError);

  port.setPortOpen(false);
  EXPECT_NO_THROW(second.setPortOpen(true));
  EXPECT_TRUE(second.portOpen());
  second.setPortOpen(false);
}

TEST_F(CommPortTest, MisuseWhileClosedOrOpenThrows) {
  EXPECT_THROW(port.output(std::string_view("x")), CommPortError);
  port.setPortOpen(true);
  EXPECT_THROW(port.setCommPort(4), CommPortError);
  EXPECT_EQ(port.commPort(), kTestPort);
  // Modem lines on a pseudo-terminal: no error.
  EXPECT_NO_THROW(port.setDTREnable(true));
  EXPECT_NO_THROW(port.setRTSEnable(false));
}

TEST_F(CommPortTest, AHungUpLineEndsQuietly) {
  port.setPortOpen(true);
  int arrivals = 0;
  QObject::connect(&port, &CommPort::bytesReceived, [&] { ++arrivals; });
  pty.closeMaster();
  settle();
  EXPECT_EQ(arrivals, 0);
  EXPECT_EQ(port.inBufferCount(), 0);
  EXPECT_TRUE(port.input().empty());
  port.setPortOpen(false);
}

// With the watch off the port does not wake anyone for arriving bytes, yet counts and takes
// them; turned on again, the next arrival is announced.
TEST_F(CommPortTest, WithTheWatchOffArrivalsAreCountedButNotAnnounced) {
  port.setPortOpen(true);
  int arrivals = 0;
  QObject::connect(&port, &CommPort::bytesReceived, [&] { ++arrivals; });
  port.setReceiveWatch(false);
  pty.send("abc");
  settle();
  EXPECT_EQ(arrivals, 0);
  EXPECT_EQ(port.inBufferCount(), 3);
  settle();
  EXPECT_EQ(arrivals, 0);
  port.setReceiveWatch(true);
  pty.send("d");
  ASSERT_TRUE(runUntil([&] { return arrivals > 0; }));
  EXPECT_EQ(port.input(), bytesOf("abcd"));
  port.setReceiveWatch(false);
  port.setPortOpen(false);
  port.setPortOpen(true);
  EXPECT_TRUE(port.receiveWatch()); // every opening watches again
}

TEST_F(CommPortTest, ByteTimeCountsEveryBitOnTheLine) {
  const std::pair<const char *, long> cases[] = {
      {"57600,n,8,1", 174}, {"38400,n,8,1", 261}, {"9600,e,7,2", 1146}, {"9600,n,8,1", 1042}};
  for (const auto &[settings, us] : cases) {
    port.setSettings(settings);
    EXPECT_EQ(port.byteTime().count(), us) << settings;
  }
}

} // namespace

int main(int argc, char **argv) {
  return runQtTests<QCoreApplication>(argc, argv);
}
