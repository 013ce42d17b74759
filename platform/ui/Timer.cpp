#include "platform/ui/Timer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <vector>

namespace platform {

namespace {
// Atomic: a test may change it from the thread of a simulated device.
std::atomic<double> gTimeScale{1.0};
} // namespace

IntervalTimer::IntervalTimer(QObject *parent) : QObject(parent), t(new QTimer(this)) {
  // Time-outs are compared with wire times of a few milliseconds: a coarse timer could fire
  // up to 5 % early.
  t->setTimerType(Qt::PreciseTimer);
  connect(t, &QTimer::timeout, this, &IntervalTimer::timer);
}

IntervalTimer::~IntervalTimer() = default;

void IntervalTimer::setInterval(int msec) {
  ms = std::max(0, msec);
}

int IntervalTimer::interval() const {
  return ms;
}

void IntervalTimer::setEnabled(bool on) {
  if (!on) {
    t->stop();
    return;
  }
  const double scaled = std::round(static_cast<double>(ms) * gTimeScale.load());
  t->start(static_cast<int>(std::clamp(scaled, 0.0, 2147483647.0)));
}

bool IntervalTimer::enabled() const {
  return t->isActive();
}

void IntervalTimer::setTimeScale(double scale) {
  gTimeScale = std::max(0.0, scale);
}

double IntervalTimer::timeScale() {
  return gTimeScale.load();
}

namespace {

using Clock = std::chrono::steady_clock;

// For this long after the event loop has run, and for this many yields, a yield has nothing to
// do that cannot wait for the next loop: a transfer's step between a reply and its next command
// is shorter and yields fewer times. A handler that goes on yielding in a loop of its own gets
// its events from the yields after these.
constexpr std::chrono::microseconds kLoopRanRecently{2000};
constexpr int kYieldsLeftToTheLoop = 5;

Clock::time_point gLoopRanAt{};
int gYieldsToSkip = 0;

// A paint held back this long is let through: the window stays alive in a handler that yields
// in a loop without a wait.
constexpr std::chrono::milliseconds kHoldPaintsAtMost{100};

// A paint request posted again after a yield, with the time it was first held back.
class HeldUpdate : public QEvent {
public:
  explicit HeldUpdate(Clock::time_point heldSince)
      : QEvent(QEvent::UpdateRequest), since(heldSince) {}
  const Clock::time_point since;
};

// Takes the windows' paint requests (QEvent::UpdateRequest, which a widget's update() posts to
// its window) out of a yield and posts them again once it is over.
class PaintHold : public QObject {
public:
  void yield() {
    // A yield inside a yield (a timer's handler that yields) leaves the holding to the outer one.
    if (yielding) {
      QCoreApplication::processEvents();
      return;
    }
    yielding = true;
    yieldStart = Clock::now();
    QCoreApplication::instance()->installEventFilter(this);
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(this);
    yielding = false;
    release();
  }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::UpdateRequest || !watched->isWidgetType())
      return false;
    const auto now = Clock::now();
    const auto *again = dynamic_cast<const HeldUpdate *>(event);
    const Clock::time_point since = again ? again->since : now;
    // Held long enough; or the yield runs a loop of its own (a message box opened by a click:
    // a yield alone lasts a fraction of a millisecond), whose windows paint as usual.
    if (now - since >= kHoldPaintsAtMost || now - yieldStart >= kHoldPaintsAtMost) {
      release();
      return false;
    }
    const auto same = std::find_if(held.begin(), held.end(),
                                   [watched](const Held &h) { return h.window == watched; });
    if (same == held.end())
      held.push_back({watched, since});
    else
      same->since = std::min(same->since, since);
    return true;
  }

private:
  struct Held {
    QPointer<QObject> window;
    Clock::time_point since;
  };

  void release() {
    for (const Held &h : held)
      if (h.window)
        QCoreApplication::postEvent(h.window, new HeldUpdate(h.since), Qt::LowEventPriority);
    held.clear();
  }

  std::vector<Held> held;
  Clock::time_point yieldStart;
  bool yielding = false;
};

} // namespace

void noteEventLoopRan() {
  gLoopRanAt = Clock::now();
  gYieldsToSkip = kYieldsLeftToTheLoop;
}

void doEvents() {
  if (!QCoreApplication::instance())
    return;
  if (gYieldsToSkip > 0 && Clock::now() - gLoopRanAt < kLoopRanRecently) {
    --gYieldsToSkip;
    return;
  }
  gYieldsToSkip = 0;
  static PaintHold hold;
  hold.yield();
}

} // namespace platform
