// While a command waits for what the radio still owes (up to the owed bound, seconds after a
// failure), nothing goes out and the window has nothing to show: the wait cursor says that the
// program is busy, and goes with the wait.

#include "QtTestMain.h"
#include "platform/serial/CommPort.h"
#include "platform/serial/Exchange.h"
#include "platform/ui/Timer.h"

#include "FarEndTest.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

const std::string kCommand = "QX~QZ-K3E\r";
const std::string kAnswer = "\r\nOK\r\n";

class WaitCursorTest : public FarEndTest {
protected:
  WaitCursorTest() : FarEndTest(9, 300, PortAtStart::Open) {}
};

std::optional<Qt::CursorShape> shownCursor() {
  const QCursor *cursor = QGuiApplication::overrideCursor();
  return cursor ? std::optional(cursor->shape()) : std::nullopt;
}

TEST_F(WaitCursorTest, TheWaitForAnOwedAnswerShowsTheWaitCursor) {
  platform::Link link(port, timer);
  link.setSettleTime(1000ms); // the bound: ten seconds, far past the late answer
  farEnd = std::thread([this] {
    pty.send(pty.receive(kCommand.size())); // heard, answered late
    std::this_thread::sleep_for(500ms);
    pty.send(kAnswer);
  });
  ASSERT_EQ(link.exchange(kCommand, static_cast<int>(kCommand.size() + kAnswer.size()), false)
                .outcome,
            platform::ExchangeOutcome::TimedOut);
  ASSERT_TRUE(port.lineState().owes());
  EXPECT_EQ(shownCursor(), std::nullopt);

  std::optional<Qt::CursorShape> duringTheWait;
  QTimer::singleShot(100, [&] { duringTheWait = shownCursor(); });
  EXPECT_EQ(link.settle(), platform::SettleEnd::Quiet);
  farEnd.join();
  EXPECT_EQ(duringTheWait, Qt::WaitCursor);
  EXPECT_EQ(shownCursor(), std::nullopt);
  EXPECT_TRUE(port.lineState().inStep());
}

} // namespace

int main(int argc, char **argv) {
  return runQtTests<QGuiApplication>(argc, argv);
}
