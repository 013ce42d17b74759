#pragma once
// The memory file reader: the whole file is parsed and checked into a MemoryFileContent before
// the window applies any of it, so a file that fails anywhere changes nothing.
//
// Lines are told apart by their tag; line 1 is skipped whatever it holds, lines of a wrong
// length or of another tag are skipped, and reading goes on past "File End". A channel line cut
// short in front of its name (under 38 characters) is bad, not skipped: memedit writes every
// field before the name whole, and the missing fields would put a channel of zeros in the table. A
// file in which no line is one memedit writes (the header, "File End", or a line a reader takes
// under its whole tag) is no memory file and is refused. Positions count characters from 1 (a
// double-byte character counts one); a field is taken by its position and width and read as the
// set-mode lines read theirs (readFieldNumber): a number memedit would not write there makes the
// line bad.

#include "memedit/files/MemoryFile.h"
#include "memedit/files/MemoryFileChannelLine.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace memedit::memfile {

// True when the file name ends in ".K3" (upper or lower case).
bool isMemoryFileName(std::string_view name);

struct ParseResult {
  std::optional<MemoryFileContent> content; // none: the file is bad
  int badLine = 0; // 1-based line that made it bad (0: none, empty, or no line of memedit's)
};

// The lines of a file (UTF-8, without line ends).
ParseResult parseMemoryFile(const std::vector<std::string> &lines);

} // namespace memedit::memfile
