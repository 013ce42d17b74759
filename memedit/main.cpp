// memedit: the memory editor. It starts with the splash window, which opens the main window.

#include "memedit/core/Form1.h"
#include "memedit/core/frmSplash.h"
#include "platform/serial/CommPort.h"
#include "platform/text/TextFile.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Painting.h"

#include <QApplication>

int main(int argc, char *argv[]) {
  // Before anything is written: a save past the file-size limit fails with its message.
  platform::text::ignoreFileSizeSignal();
  platform::chooseEventLoop();
  QApplication app(argc, argv);
  platform::setUpPainting();
  platform::useTextFontsForApplication();
  // The state file and the "COMn" links live in the program's folder.
  platform::CommPort::setProgramDir(QCoreApplication::applicationDirPath());
  // The program ends with its main window, which deletes itself once no handler runs; the
  // moment between splash and main window must not end it.
  QApplication::setQuitOnLastWindowClosed(false);

  auto *splash = new memedit::frmSplash;
  QObject::connect(splash, &memedit::frmSplash::mainWindowShown, &app, [](memedit::Form1 *form) {
    QObject::connect(form, &QObject::destroyed, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
  });
  // The splash closed by the window manager, before any main window: nothing is left to run.
  QObject::connect(
      &app, &QGuiApplication::lastWindowClosed, &app,
      [] {
        for (QWidget *w : QApplication::topLevelWidgets())
          if (w->isVisible() || qobject_cast<memedit::Form1 *>(w))
            return;
        QCoreApplication::quit();
      },
      Qt::QueuedConnection);
  splash->show();
  splash->activateWindow();
  return app.exec();
}
