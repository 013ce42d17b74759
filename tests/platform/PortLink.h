#pragma once
// Points port n at a device for the port tests: a "COMn" link in a folder of the test's own,
// which the ports take for the program's folder.

#include "platform/serial/CommPort.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

inline bool linkPortTo(const QTemporaryDir &dir, int n, const std::string &device) {
  if (!dir.isValid())
    return false;
  platform::CommPort::setProgramDir(dir.path());
  const QString link = QDir(dir.path()).filePath(QStringLiteral("COM%1").arg(n));
  return QFile::link(QString::fromStdString(device), link);
}
