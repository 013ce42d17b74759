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

std::vector<std::string> splitTextLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n')
      continue;
    lines.emplace_back(bytes.substr(start, i - start));
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
      ++i;
    start = i + 1;
  }
  if (start < bytes.size())
    lines.emplace_back(bytes.substr(start));
  return lines;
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
