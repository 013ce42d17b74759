// IntervalTimer and its shared time scale.

#include "PaintCounter.h"
#include "QtTestMain.h"
#include "platform/ui/Timer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using platform::IntervalTimer;

namespace {

constexpr int kGuardMs = 3000;

// Runs the event loop until `quitOn` ticks or the guard passes; true when the tick came first.
bool waitForTick(IntervalTimer &quitOn, int guardMs = kGuardMs) {
  QEventLoop loop;
  QTimer guard;
  guard.setSingleShot(true);
  bool ticked = false;
  QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
  const auto c = QObject::connect(&quitOn, &IntervalTimer::timer, &loop, [&] {
    ticked = true;
    loop.quit();
  });
  guard.start(guardMs);
  loop.exec();
  QObject::disconnect(c);
  return ticked;
}

class TimerTest : public ::testing::Test {
protected:
  void TearDown() override { IntervalTimer::setTimeScale(1.0); }
};

TEST_F(TimerTest, TheTimeScaleShortensEveryInterval) {
  IntervalTimer::setTimeScale(0.001);
  EXPECT_EQ(IntervalTimer::timeScale(), 0.001);
  IntervalTimer t;
  t.setInterval(60000);
  EXPECT_EQ(t.interval(), 60000); // the programs' value, not the scaled one
  t.setEnabled(true);
  EXPECT_TRUE(t.enabled());
  // A minute at real time; at this scale 60 ms.
  EXPECT_TRUE(waitForTick(t));
}

TEST_F(TimerTest, TicksRepeatUntilDisabled) {
  IntervalTimer::setTimeScale(0.01);
  IntervalTimer t;
  t.setInterval(100);
  int ticks = 0;
  QObject::connect(&t, &IntervalTimer::timer, [&] {
    if (++ticks == 3)
      t.setEnabled(false);
  });
  t.setEnabled(true);
  // The third tick disables the timer; then room for twenty ticks more, none of which comes.
  for (int i = 0; i < 3 && ticks < 3; ++i)
    ASSERT_TRUE(waitForTick(t)) << ticks << " ticks";
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(t.enabled());
  QEventLoop loop;
  QTimer::singleShot(20, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_EQ(ticks, 3);
}

TEST_F(TimerTest, EnablingARunningTimerRestartsItsInterval) {
  IntervalTimer t;
  t.setInterval(100);
  QElapsedTimer clock;
  clock.start();
  t.setEnabled(true);
  QEventLoop loop;
  QTimer::singleShot(60, &loop, &QEventLoop::quit);
  loop.exec();
  t.setEnabled(true);
  const qint64 restartedAt = clock.elapsed();
  ASSERT_TRUE(waitForTick(t));
  EXPECT_GE(clock.elapsed(), restartedAt + 100);
}

TEST_F(TimerTest, ANewIntervalWaitsForTheNextStart) {
  IntervalTimer::setTimeScale(0.01);
  IntervalTimer t;
  t.setInterval(100); // 1 ms
  t.setEnabled(true);
  t.setInterval(100000); // would be 1 s if applied now
  EXPECT_TRUE(waitForTick(t));
  t.setEnabled(false);
  t.setEnabled(true);
  EXPECT_FALSE(waitForTick(t, 100));
}

TEST_F(TimerTest, NegativeValuesAreHeldAtZero) {
  IntervalTimer::setTimeScale(-1);
  EXPECT_EQ(IntervalTimer::timeScale(), 0.0);
  IntervalTimer t;
  t.setInterval(-5);
  EXPECT_EQ(t.interval(), 0);
}

TEST_F(TimerTest, DoEventsRunsWhatIsPending) {
  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  platform::doEvents();
  EXPECT_TRUE(ran);
}

// A yield runs between a reply and the next command: a paint requested by then waits for the
// next event loop of its own (the wait for that command's reply), but not for ever.
class YieldPaints : public ::testing::Test {
protected:
  void SetUp() override {
    window.resize(200, 100);
    window.show();
    QApplication::processEvents();
    window.installEventFilter(&counter);
  }

  QWidget window;
  PaintCounter counter;
};

TEST_F(YieldPaints, AreLeftForTheNextEventLoop) {
  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  QElapsedTimer yielding;
  yielding.start();
  window.update();
  platform::doEvents();
  platform::doEvents();
  EXPECT_TRUE(ran); // the rest of what waited ran
  // Held back, unless a busy host stretched the two yields past the tenth of a second after
  // which a held paint is let through.
  if (yielding.elapsed() < 100) {
    EXPECT_EQ(counter.paints, 0);
  }
  QEventLoop wait; // as a reply's wait runs it
  QTimer::singleShot(20, &wait, &QEventLoop::quit);
  wait.exec();
  EXPECT_EQ(counter.paints, 1);
}

TEST_F(YieldPaints, AreLetThroughWhenNoEventLoopRunsForLong) {
  window.update();
  QElapsedTimer yielding;
  yielding.start();
  while (counter.paints == 0 && yielding.elapsed() < 2000) {
    platform::doEvents();
    QThread::msleep(5);
  }
  EXPECT_EQ(counter.paints, 1);
}

} // namespace

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
