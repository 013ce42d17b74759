#pragma once
// The ".FK3" font file: the eight user glyphs as 138 text lines. Line 1 carries the save date
// and time, then each glyph follows as its number on a line of its own and 16 lines of 16
// "0"/"1" characters (row 0 first, column 0 leftmost), and "File End" closes the file.
// Standard C++ only; the window does the dialogs and the file access.

#include "memedit/core/RadioMemMap.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace memedit {

using FontDotsArray = std::array<GlyphDots, kFontGlyphCount>;

inline constexpr int kFontFileLineCount = 138;
inline constexpr std::string_view kFontFileExtension = "FK3"; // given to a name typed without one

// The lines of a font file (UTF-8), without line ends. `dateTime` is the date, a blank and the
// time as the system writes them.
std::vector<std::string> fontFileLines(const FontDotsArray &dots, const std::string &dateTime);

// Splits a file's bytes into lines at CR LF, CR or LF; a last line without an end counts.
std::vector<std::string> splitFontFileLines(std::string_view bytes);

// Reads the lines of a font file over `dots`, leniently: the first line is skipped; a line of
// one character whose value is below 8 (a digit 0 to 7, or any character that is no digit)
// opens a block that fills the next glyph, whatever number it carries; each of the block's 16
// lines of exactly 16 characters sets a dot for "1", clears it for "0" or any character that is
// no digit, and leaves it for "2" to "9"; rows of another length are left as they are. Other
// lines are skipped, and blocks after the eighth are ignored.
// Nothing when the file has no line at all or ends inside a block: then nothing is to change.
std::optional<FontDotsArray> readFontFileLines(const std::vector<std::string> &lines,
                                               const FontDotsArray &dots);

// True when the name's last three characters are "FK3" in any case (no dot needed).
bool isFontFileName(std::string_view name);

} // namespace memedit
