#include "platform/ui/Timer.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>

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

void doEvents() {
  QCoreApplication::processEvents();
}

} // namespace platform
