#pragma once
// Whole text files as the programs save and open them: a file is replaced only once its new
// bytes are all written (a temporary file in the same folder takes its place), and a file is
// read only when it is not larger than the caller allows.

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::text {

// Writes bytes to path through a temporary file in the same folder; false, and the old file as
// it was, when anything fails.
bool writeFileReplacing(const QString &path, const std::string &bytes);

enum class ReadFileError { None, Unreadable, TooLarge };

struct ReadFileResult {
  ReadFileError error = ReadFileError::None;
  std::string bytes;
};

// A file's bytes split into lines; a line ends at LF, CR LF or CR.
std::vector<std::string> splitTextLines(std::string_view bytes);

// The file's bytes; TooLarge (nothing read) when it holds more than maxBytes.
ReadFileResult readWholeFile(const QString &path, std::size_t maxBytes);

} // namespace platform::text
