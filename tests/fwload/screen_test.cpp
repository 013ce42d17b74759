// The firmware writer's window as a user sees it: each caption whole with the font the program
// draws with, every control within the window, no access key the program does not give, and
// the window on a 1366 x 768 screen.

#include "fwload/frmMain.h"
#include "tests/platform/QtTestMain.h"
#include "tests/support/ScreenCheck.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

TEST(FwloadScreen, TheWindowShowsWhole) {
  fwload::frmMain window;
  window.show();
  for (int i = 0; i < 3; ++i)
    QApplication::processEvents();
  const auto faults = screencheck::screenFaults(window, "firmware writer");
  EXPECT_TRUE(faults.empty()) << screencheck::joined(faults);
}

} // namespace

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
