#pragma once
// What a benchmark does before it measures a window: the simulated radio's pseudo-terminal put
// where the program looks for COM1, and the window given time to appear.

#include "platform/serial/CommPort.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <string>

namespace bench {

// The pseudo-terminal as "COM1" in a folder that stands in for the program's own.
inline bool linkAsCom1(const QTemporaryDir &dir, const std::string &slave) {
  if (!QFile::link(QString::fromStdString(slave), QDir(dir.path()).filePath("COM1")))
    return false;
  platform::CommPort::setProgramDir(dir.path());
  return true;
}

// Lets a window just shown appear (and on a display be mapped and painted) before measuring.
inline void letWindowAppear() {
  const auto shownAt = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - shownAt < std::chrono::milliseconds(300))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

} // namespace bench
