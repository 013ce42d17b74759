// fwload: the firmware writer. One window; closing it ends the program.
#include "fwload/frmMain.h"
#include "platform/text/TextFile.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Painting.h"

#include <QApplication>

int main(int argc, char *argv[]) {
  // The link log on an error output sent to a file must not end a firmware write half-way.
  platform::text::ignoreFileSizeSignal();
  platform::chooseEventLoop();
  QApplication app(argc, argv);
  platform::setUpPainting();
  fwload::frmMain window;
  window.show();
  return app.exec();
}
