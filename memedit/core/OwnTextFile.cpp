/*
 * Reads a file with the platform reader, reporting bytes isOwnFileText refuses as NotText with the
 * bytes dropped.
 */
#include "memedit/core/OwnTextFile.h"

#include "memedit/core/FileText.h"

namespace memedit {

platform::text::ReadFileResult readOwnTextFile(const QString &path) {
  platform::text::ReadFileResult file =
      platform::text::readTextFile(path, platform::text::kMaxTextFileBytes);
  // Errors from readTextFile pass through unchecked.
  if (file.error == platform::text::ReadFileError::None && !isOwnFileText(file.bytes)) {
    file.error = platform::text::ReadFileError::NotText;
    file.bytes.clear();
  }
  return file;
}

} // namespace memedit
