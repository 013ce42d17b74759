// IntervalTimer and its shared time scale.

#include "QtTestMain.h"
#include "platform/ui/Timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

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
  QEventLoop loop;
  QTimer::singleShot(200, &loop, &QEventLoop::quit); // room for twenty ticks
  loop.exec();
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(t.enabled());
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
  EXPECT_TRUE(waitForTick(t, 500));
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

} // namespace

int main(int argc, char **argv) {
  return runQtTests<QCoreApplication>(argc, argv);
}
