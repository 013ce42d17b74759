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

// Processes pending window events once (the programs' "yield to pending events").
void doEvents();

} // namespace platform
