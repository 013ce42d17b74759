// fwload: the firmware writer. One window; closing it ends the program.
#include "fwload/frmMain.h"
#include "platform/ui/Painting.h"

#include <QApplication>

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  platform::setUpPainting();
  fwload::frmMain window;
  window.show();
  return app.exec();
}
