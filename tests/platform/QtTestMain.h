#pragma once
// main() for tests that need a Qt application object. Windows are never shown on a real
// display: test discovery runs the program without the test environment, so offscreen is
// the default here too. The event loop is the programs' own.

#include "platform/ui/EventLoop.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

template <class Application> int runQtTests(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  platform::chooseEventLoop();
  Application app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
