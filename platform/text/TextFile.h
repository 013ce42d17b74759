#pragma once
// Whole text files as the programs save and open them: a file is replaced only once its new
// bytes are all on the disk, and a file is read only when it is a regular file of code page 932
// text no larger than the caller allows.

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::text {

// The largest file a reader takes: far more than any file the programs write (a memory file
// with every channel is under 200 kB), so a file beyond it is not theirs.
inline constexpr std::size_t kMaxTextFileBytes = 16u * 1024u * 1024u;

// Called first thing in main() by both programs: a write past the file-size limit (ulimit -f)
// then fails with EFBIG, as on a full disk, and a save takes its error path. Left at its
// default, the SIGXFSZ the kernel sends with that failure ends the program on the spot, the
// user's unsaved edits with it, and leaves the temporary file behind. Ignoring it for the whole
// process, not around one write, also covers the link log on an error output sent to a file,
// which must not cut a firmware write short, and whatever the libraries write.
void ignoreFileSizeSignal();

// Writes bytes to path through a temporary file in the same folder: every write, the flush to
// the disk and the renaming over the old file are checked. False, with the old file as it was
// and no temporary file left, when any step fails, a write past the file-size limit too once
// ignoreFileSizeSignal() has run. A link keeps pointing at its file, which gets the new bytes.
bool writeFileReplacing(const QString &path, const std::string &bytes);

enum class ReadFileError {
  None,
  Unreadable, // missing, no permission, or a read that failed
  NotRegular, // a folder, a FIFO, a device: nothing the programs ever save
  TooLarge,   // more bytes than the caller allows
  NotText,    // not code page 932 text (isShiftJisText)
};

struct ReadFileResult {
  ReadFileError error = ReadFileError::None;
  std::string bytes;
};

// A file's bytes split into lines; a line ends at LF, CR LF or CR.
std::vector<std::string> splitTextLines(std::string_view bytes);

// The bytes of a regular file of at most maxBytes; the file is never opened in a way that could
// wait (for the writer of a FIFO, for a device), and nothing is read of a file that is too
// large.
ReadFileResult readWholeFile(const QString &path, std::size_t maxBytes);
// readWholeFile, and NotText unless the bytes are code page 932 text.
ReadFileResult readTextFile(const QString &path, std::size_t maxBytes);

} // namespace platform::text
