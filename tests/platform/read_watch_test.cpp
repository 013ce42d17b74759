// The read watch: activated from the event loop while input waits and the watch is on, silent
// while it is off (also for a descriptor that has hung up), kept on or off across a change of
// descriptor, and still working for a descriptor epoll does not take.

#include "QtTestMain.h"
#include "platform/serial/ReadWatch.h"

#include <QCoreApplication>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <chrono>

#include <fcntl.h>
#include <unistd.h>

using platform::ReadWatch;

namespace {

struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0); }
  ~Pipe() {
    closeWriteEnd();
    if (fds[0] >= 0)
      ::close(fds[0]);
  }
  int readEnd() const { return fds[0]; }
  void put(const char *s) { ASSERT_EQ(::write(fds[1], s, 1), 1); }
  void drain() {
    char buf[64];
    while (::read(fds[0], buf, sizeof buf) > 0) {
    }
  }
  void closeWriteEnd() {
    if (fds[1] >= 0)
      ::close(fds[1]);
    fds[1] = -1;
  }
};

// Activations during a few turns of the event loop.
int activations(ReadWatch &watch, int turns = 5) {
  int n = 0;
  const auto c = QObject::connect(&watch, &ReadWatch::activated, [&] { ++n; });
  for (int i = 0; i < turns; ++i)
    QCoreApplication::processEvents();
  QObject::disconnect(c);
  return n;
}

TEST(ReadWatch, RaisesWhileInputWaitsAndTheWatchIsOn) {
  Pipe a, b;
  ReadWatch watch;
  watch.setSocket(a.readEnd());
  watch.setEnabled(true);
  EXPECT_EQ(activations(watch), 0);
  a.put("x");
  EXPECT_GT(activations(watch, 1), 0);
  EXPECT_GT(activations(watch, 1), 0); // still waiting: raised again
  a.drain();
  EXPECT_EQ(activations(watch), 0);

  watch.setEnabled(false);
  a.put("y");
  EXPECT_EQ(activations(watch), 0);
  watch.setEnabled(true);
  EXPECT_GT(activations(watch, 1), 0);
  a.drain();

  // Another descriptor: the watch stays on and follows it.
  watch.setSocket(b.readEnd());
  a.put("z");
  EXPECT_EQ(activations(watch), 0);
  b.put("w");
  EXPECT_GT(activations(watch, 1), 0);
  b.drain();

  // A descriptor that hangs up while the watch is off stays silent until it is on again.
  watch.setEnabled(false);
  b.closeWriteEnd();
  EXPECT_EQ(activations(watch), 0);
  watch.setEnabled(true);
  EXPECT_GT(activations(watch, 1), 0);
  watch.setSocket(-1);
  EXPECT_EQ(activations(watch), 0);
}

// The blocked wait for input: input once it waits, the deadline with nothing to read (at once
// without a descriptor), and a hang-up as soon as the far end has gone, whether or not input is
// left: a hung-up descriptor reports ready for ever.
TEST(ReadWatch, WaitsBlockedForInputUntilItsDeadlineOrAHangUp) {
  using Input = ReadWatch::Input;
  Pipe a;
  ReadWatch watch;
  const auto now = std::chrono::steady_clock::now;
  EXPECT_EQ(watch.waitForInput(now() + std::chrono::hours(1)), Input::Deadline); // no descriptor
  watch.setSocket(a.readEnd());
  EXPECT_EQ(watch.waitForInput(now()), Input::Deadline);
  a.put("x");
  EXPECT_EQ(watch.waitForInput(now() + std::chrono::hours(1)), Input::Waiting);
  EXPECT_EQ(watch.waitForInput(now()), Input::Waiting); // still waiting: nothing was taken
  a.drain();
  EXPECT_EQ(watch.waitForInput(now()), Input::Deadline);
  a.put("y");
  a.closeWriteEnd();
  EXPECT_EQ(watch.waitForInput(now() + std::chrono::hours(1)), Input::HungUp);
  a.drain();
  EXPECT_EQ(watch.waitForInput(now() + std::chrono::hours(1)), Input::HungUp);
  watch.setSocket(-1);
}

// A plain file is always readable, and epoll refuses it: the watch falls back to watching it
// directly.
TEST(ReadWatch, WatchesADescriptorThatEpollDoesNotTake) {
  QTemporaryFile file;
  ASSERT_TRUE(file.open());
  ReadWatch watch;
  watch.setSocket(file.handle());
  EXPECT_EQ(activations(watch), 0);
  watch.setEnabled(true);
  EXPECT_GT(activations(watch, 1), 0);
  watch.setEnabled(false);
  EXPECT_EQ(activations(watch), 0);
}

} // namespace

int main(int argc, char **argv) {
  return runQtTests<QCoreApplication>(argc, argv);
}
