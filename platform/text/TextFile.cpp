#include "platform/text/TextFile.h"

#include <QFile>
#include <QSaveFile>

namespace platform::text {

bool writeFileReplacing(const QString &path, const std::string &bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
      static_cast<qint64>(bytes.size())) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

ReadFileResult readWholeFile(const QString &path, std::size_t maxBytes) {
  ReadFileResult result;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    result.error = ReadFileError::Unreadable;
    return result;
  }
  if (file.size() < 0 || static_cast<std::size_t>(file.size()) > maxBytes) {
    result.error = ReadFileError::TooLarge;
    return result;
  }
  // One byte more than allowed tells a file that grew since its size was taken.
  const QByteArray bytes = file.read(static_cast<qint64>(maxBytes) + 1);
  if (file.error() != QFileDevice::NoError) {
    result.error = ReadFileError::Unreadable;
    return result;
  }
  if (static_cast<std::size_t>(bytes.size()) > maxBytes) {
    result.error = ReadFileError::TooLarge;
    return result;
  }
  result.bytes.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  return result;
}

} // namespace platform::text
