// The splash window: 3,000 ms or a key press, then the main window, exactly once.

#include "form1_test_support.h"

#include "memedit/core/frmSplash.h"

#include <QElapsedTimer>
#include <QKeyEvent>

namespace memedit::test {
namespace {

class SplashTest : public FormTest {
protected:
  // Main windows are gathered into QPointers before any is deleted, so a window already gone by
  // the time its turn comes is a null pointer and its delete does nothing.
  void TearDown() override {
    std::vector<QPointer<Form1>> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *f = qobject_cast<Form1 *>(w))
        windows.emplace_back(f);
    for (const QPointer<Form1> &f : windows)
      delete f.data();
    FormTest::TearDown();
  }

  static int mainWindows() {
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
      n += qobject_cast<Form1 *>(w) != nullptr;
    return n;
  }
  static void pressKey(QWidget *w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(w, &press);
  }
};

TEST_F(SplashTest, KeyPressOpensTheMainWindowOnce) {
  // At scale 1.0 the 3000 ms timer can't fire during the test, so only the key press opens the
  // main window.
  platform::IntervalTimer::setTimeScale(1.0);
  QPointer<frmSplash> splash = new frmSplash;
  std::vector<Form1 *> shown;
  QObject::connect(splash, &frmSplash::mainWindowShown, [&](Form1 *f) { shown.push_back(f); });
  splash->show();
  EXPECT_TRUE(splash->Timer1->enabled());
  EXPECT_EQ(splash->Timer1->interval(), 3000);

  pressKey(splash);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0]->isVisible());
  EXPECT_FALSE(splash->isVisible());
  EXPECT_FALSE(splash->Timer1->enabled()); // a later tick cannot close it again
  pressKey(splash);
  // A tick called by hand after the key press must not open a second main window.
  splash->Timer1_Timer();
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(mainWindows(), 1);
  // The splash is removed by a deferred delete, so the QPointer only turns null once those deletes
  // have run.
  runDeferredDeletes();
  EXPECT_FALSE(splash); // unloaded
}

TEST_F(SplashTest, TimeOutOpensTheMainWindow) {
  // Shrinks the timer's wait so it fires well inside the 5000 ms loop below.
  platform::IntervalTimer::setTimeScale(0.01);
  QPointer<frmSplash> splash = new frmSplash;
  splash->show();
  QElapsedTimer t;
  t.start();
  while (mainWindows() == 0 && t.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  EXPECT_EQ(mainWindows(), 1);
  runDeferredDeletes();
  EXPECT_FALSE(splash);
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
