// Which line a port's device is: every name of a live device is one line, and a device made anew
// under the name of one that is gone is a new line, however soon it comes. A pseudo-terminal
// closed and another opened at once gets the same /dev/pts/N, the same node number and, within
// one tick of the kernel's clock, the same change time as the old one; it must not inherit the
// old line's state (garbled, answers owed), which would cost a needless settle.

#include "QtTestMain.h"
#include "platform/serial/CommPort.h"
#include "platform/serial/LineState.h"

#include "PortLink.h"
#include "PtyPair.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using platform::CommPort;
using namespace std::chrono_literals;

namespace {

constexpr int kTestPort = 4;
constexpr int kOtherPort = 5;
// Back to back, so that many of the new devices come within the old one's clock tick.
constexpr int kRounds = 50;
// Pseudo-terminals opened at most to get a number back that another program may have taken.
constexpr int kTriesForTheName = 64;

// A pseudo-terminal at `path`, or null when none of kTriesForTheName new ones gets it. Numbers
// are handed out lowest first, so the first one normally does; those that do not are kept open
// until the end, so that each try gets a number not tried yet.
std::unique_ptr<PtyPair> ptyAt(const std::string &path) {
  std::vector<std::unique_ptr<PtyPair>> others;
  for (int i = 0; i < kTriesForTheName; ++i) {
    auto pty = std::make_unique<PtyPair>();
    if (pty->slavePath() == path)
      return pty;
    others.push_back(std::move(pty));
  }
  return nullptr;
}

// Watches on files that the program's inotify descriptors hold, as the kernel lists them.
int inotifyWatchesHeld() {
  int watches = 0;
  for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fdinfo")) {
    std::ifstream info(entry.path());
    for (std::string line; std::getline(info, line);)
      if (line.starts_with("inotify wd:"))
        ++watches;
  }
  return watches;
}

// Puts the line of the device `port` leads to out of step, as a failed exchange does: the
// port open, then closed again. Alternately garbled and owed an answer.
void putOutOfStep(CommPort &port, bool garbled) {
  port.setPortOpen(true);
  if (garbled)
    port.lineState().garbled = true;
  else
    port.lineState().owe(16, platform::LineState::Clock::now() + 1h);
  port.setPortOpen(false);
}

class LineIdentityTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(linkPortTo(dir, kTestPort, pty->slavePath())); }
  void TearDown() override {
    port.setPortOpen(false);
    CommPort::setProgramDir(QString());
  }

  void relink(int n, const std::string &device) {
    QFile::remove(dir.filePath(QStringLiteral("COM%1").arg(n)));
    ASSERT_TRUE(linkPortTo(dir, n, device));
  }

  QTemporaryDir dir;
  std::unique_ptr<PtyPair> pty = std::make_unique<PtyPair>();
  CommPort port;
};

TEST_F(LineIdentityTest, ADeviceMadeAnewUnderTheSameNameIsANewLine) {
  port.setCommPort(kTestPort);
  int matched = 0;
  int inherited = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    putOutOfStep(port, round % 2 == 0);
    ASSERT_FALSE(port.lineInStep()) << "the live device's line, across the port's close";

    const std::string name = pty->slavePath();
    pty.reset();
    pty = ptyAt(name);
    if (!pty) {
      pty = std::make_unique<PtyPair>(); // the name is another program's now
      relink(kTestPort, pty->slavePath());
      continue;
    }
    ++matched;
    // Asked both ways a port asks: closed (the device found by its name) and open (by the
    // descriptor the port opened).
    bool inStep = false;
    if (round % 4 < 2) {
      inStep = port.lineState().inStep();
    } else {
      port.setPortOpen(true);
      inStep = port.lineState().inStep();
      port.setPortOpen(false);
    }
    if (!inStep)
      ++inherited;
  }
  if (matched == 0)
    GTEST_SKIP() << "another program kept taking " << pty->slavePath();
  EXPECT_EQ(inherited, 0) << "of " << matched << " devices made anew under the old name";
}

// Every name of a live device leads to one line: two COMn links and the device's own name. It
// stays out of step while no port object holds it, until a port object looks at it again.
TEST_F(LineIdentityTest, EveryNameOfALiveDeviceIsOneLine) {
  ASSERT_TRUE(linkPortTo(dir, kOtherPort, pty->slavePath()));
  const QString ownName = QString::fromStdString(pty->slavePath());
  {
    CommPort first;
    first.setCommPort(kTestPort);
    CommPort second;
    second.setCommPort(kOtherPort);
    putOutOfStep(first, true);
    EXPECT_FALSE(second.lineInStep());
    EXPECT_EQ(&second.lineState(), &first.lineState());
    EXPECT_EQ(platform::lineStateOfDevice(ownName).get(), &first.lineState());
    second.setPortOpen(true);
    EXPECT_EQ(&second.lineState(), platform::lineStateOfDevice(ownName).get());
    second.setPortOpen(false);
  }
  port.setCommPort(kOtherPort);
  EXPECT_FALSE(port.lineInStep()) << "held by no port object meanwhile";
  port.lineState().garbled = false;
  EXPECT_TRUE(platform::everyLineInStep());
}

// A line out of step whose device is gone holds up no port: every line the program knows of is
// in step again, so a closed port need not look for its device before an exchange.
TEST_F(LineIdentityTest, TheLineOfAGoneDeviceIsForgotten) {
  port.setCommPort(kTestPort);
  putOutOfStep(port, false);
  EXPECT_FALSE(platform::everyLineInStep());
  pty.reset();
  EXPECT_TRUE(platform::everyLineInStep());
}

// Lines in step that no port object holds go when another line is made, and the watches on their
// devices with them, though the devices live on.
TEST_F(LineIdentityTest, NoWatchOutlivesItsLine) {
  std::vector<std::unique_ptr<PtyPair>> devices(8);
  for (auto &device : devices) {
    device = std::make_unique<PtyPair>();
    EXPECT_TRUE(platform::lineStateOfDevice(QString::fromStdString(device->slavePath()))->inStep());
  }
  (void)platform::lineStateOfDevice(QString::fromStdString(pty->slavePath()));
  EXPECT_LE(inotifyWatchesHeld(), 1) << "one line is known";
}

} // namespace

int main(int argc, char **argv) {
  return runQtTests<QCoreApplication>(argc, argv);
}
