#pragma once
// The one way memedit's readers take in a text file of theirs: Open (the memory file, and the
// state file when it is opened as one), Import (the CSV list) and the font editor's Open. The
// state file read at start-up is not text to it: it looks only for the port line in ASCII.

#include "platform/text/TextFile.h"

#include <QString>

namespace memedit {

// readTextFile within kMaxTextFileBytes, and NotText unless isOwnFileText takes the bytes.
platform::text::ReadFileResult readOwnTextFile(const QString &path);

} // namespace memedit
