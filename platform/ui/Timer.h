#pragma once
// IntervalTimer: the windows' interval timer (interval in ms, Enabled, a Timer event).
// All timers share one time scale so a test can make a 1,000 ms time-out last 1 ms:
// the real interval is interval() * timeScale(), at least 0 ms.

#include <QObject>

class QTimer;

namespace platform {

class IntervalTimer : public QObject {
  Q_OBJECT
public:
  explicit IntervalTimer(QObject *parent = nullptr);
  ~IntervalTimer() override;

  void setInterval(int ms); // takes effect at the next start
  int interval() const;
  // Enabling a running timer restarts its interval; disabling stops it. A tick does not stop
  // the timer: it keeps ticking until disabled.
  void setEnabled(bool on);
  bool enabled() const;

  static void setTimeScale(double scale); // 1.0 = real time
  static double timeScale();

signals:
  void timer();

private:
  QTimer *t;
  int ms = 0;
};

// Processes pending window events once (the programs' "yield to pending events"): input,
// timers, the port's arrivals and whatever else waits, but not the windows' paints. A handler
// yields between a reply and its next command, where a paint (and its hand-over to the display)
// would hold up the command: a paint requested by then waits for the next event loop that runs
// on its own, which in a transfer is the wait for the reply to that command, while the line is
// busy anyway. A paint held back for longer than a tenth of a second (a handler that yields
// without ever waiting) is let through at the next yield.
//
// The first few yields right after the event loop has run through what was pending (an arrival
// watch that ended a wait from it has just told so: noteEventLoopRan) find nothing that cannot
// wait a moment more, and a transfer runs the loop again for the next reply's wait a fraction of
// a millisecond later. They do nothing: between a reply and the next command, where a transfer
// yields several times, the yields would cost more than the rest of the step.
void doEvents();

// The event loop has just run through what was pending: the next five yields within two
// milliseconds are skipped.
void noteEventLoopRan();

} // namespace platform
