#pragma once
// Lets the bound of an answer the radio let go (dropped, cut short, or never sent: a fault or a
// late answer of its timing) pass in a moment, while every try keeps a time-out long enough for
// any answer in time. Each time the radio lets an answer go (it counts it as the command is
// complete), time-outs are hurried: the try under way keeps the time-out it began with, but the
// bound the link reckons at that time-out is short. Once the link owes the answer, time-outs are
// as long as before again, for the retry (a retry under a hurried time-out might not even see its
// echo); `onFirstDebt` runs then, once, before the retry goes out. Every fault the radio serves
// while this lives must leave an answer owed: after a silence the retry would go out hurried.
// The watch is a child of `port`, the port object of the window that talks to the radio: it
// ends with that port or with this object, whichever goes first; this object puts the time-outs
// back as they were should it go while they are hurried.

#include "platform/serial/CommPort.h"
#include "platform/serial/LineState.h"
#include "platform/ui/Timer.h"
#include "tests/sim/CloneRadio.h"

#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <utility>

namespace memedit::test {

class QuickBounds {
public:
  static constexpr double kHurriedScale = 0.02; // a bound of ten 200 ms answer times lasts 40 ms

  QuickBounds(const sim::CloneRadio &radio, platform::CommPort &port,
              std::function<void()> onFirstDebt = {})
      : radio(radio), onFirstDebt(std::move(onFirstDebt)), letGo(answersLetGo()) {
    watch = new QTimer(&port);
    watch->setInterval(1);
    QObject::connect(watch, &QTimer::timeout, watch, [this, &port] { look(port); });
    watch->start();
  }
  ~QuickBounds() {
    delete watch;
    if (hurried)
      platform::IntervalTimer::setTimeScale(patient);
  }
  QuickBounds(const QuickBounds &) = delete;
  QuickBounds &operator=(const QuickBounds &) = delete;

private:
  std::uint64_t answersLetGo() const {
    const sim::CloneCounters c = radio.counters();
    return c.faulted + c.late;
  }
  void look(platform::CommPort &port) {
    if (!hurried) {
      const std::uint64_t now = answersLetGo();
      const bool another = now > letGo;
      letGo = now; // a radio whose log was cleared counts from 0 again
      if (!another)
        return;
      patient = platform::IntervalTimer::timeScale();
      platform::IntervalTimer::setTimeScale(kHurriedScale);
      hurried = true;
    } else if (port.lineState().owes()) {
      platform::IntervalTimer::setTimeScale(patient);
      hurried = false;
      if (onFirstDebt)
        std::exchange(onFirstDebt, nullptr)();
    }
  }

  const sim::CloneRadio &radio;
  std::function<void()> onFirstDebt;
  std::uint64_t letGo;
  bool hurried = false;
  double patient = 1.0;
  QPointer<QTimer> watch;
};

} // namespace memedit::test
