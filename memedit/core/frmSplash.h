#pragma once
// frmSplash: the window memedit starts with. It shows the title, the version and a picture for
// 3,000 ms, or until a key is pressed, and then opens the main window.

#include <QWidget>

namespace platform {
class IntervalTimer;
}

namespace memedit {

class Form1;

inline constexpr int kSplashMs = 3000;

class frmSplash : public QWidget {
  Q_OBJECT
public:
  explicit frmSplash(QWidget *parent = nullptr); // runs Form_Load
  ~frmSplash() override;

  platform::IntervalTimer *Timer1 = nullptr; // created stopped, 3,000 ms

  void Form_Load();
  void Timer1_Timer();
  void Form_KeyPress(int keyAscii);
  // Runs once: stops Timer1, unloads the splash and shows the main window.
  void CloseSplash();

signals:
  void mainWindowShown(memedit::Form1 *form);

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  bool closed = false;
};

} // namespace memedit
