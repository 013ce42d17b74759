#pragma once
// The texts of memedit's files (the memory file, the state file, the CSV list, the font file):
// which characters a file holds, how a line is written, and how a reader tells a file of
// memedit's own from one saved as UTF-8.
//
// Texts that come from the radio or the user end up in fields of the memory and state files,
// whose lines are split at CR and LF: a control character in a name would start a line of its
// own (a name "AB" CR LF "COMPORT05" would pick the port at the next start). Such characters
// are therefore never written, and never shown in the channel table either.
//
// A file's bytes can read two ways. Code page 932 text may happen to be well-formed UTF-8 as
// well (the name "ﾂ≪≠" is C2 81 E1 81 82), and UTF-8 katakana decodes as code page 932 (to
// kanji and half-width brackets). Where both readings hold, the readers take code page 932 when
// it gives only characters memedit writes itself (isOwnFileText).

#include <string>
#include <string_view>

namespace memedit {

// The text with every control character (0x00..0x1F) replaced by a blank. UTF-8 and Shift-JIS
// texts alike: neither uses those byte values inside a multi-byte character.
std::string blankControlChars(std::string_view text);

// The characters memedit puts in its files: the single-byte ones and the double-byte ones of
// CharTable, the characters a name or the title may hold (isAllowedNameChar).
bool isFileTextChar(char32_t ch);
// One line of a file (UTF-8) as the code page 932 bytes every writer puts in a file, without its
// line end: a control character becomes a blank and any character that is no file character is
// left out, as the readers' name filter would leave it out. Only a date in the user's regional
// format or a text pasted past a box's filter can hold one.
std::string fileLineBytes(std::string_view line);

// True when a reader takes the bytes as a file of memedit's:
//   - they begin with no UTF-8 byte-order mark: one means UTF-8;
//   - they are code page 932 text (platform::text::isShiftJisText);
//   - and they are not UTF-8 with a character of three or four bytes (as every Japanese and
//     full-width character is), or else every code of their code page 932 reading is one
//     memedit writes: a single byte, or a double-byte code of CharTable.
// The lines of fileLineBytes hold only such codes, and none begins with 0xEF (which leads no
// pair of the code page), so no file memedit writes is ever refused. A Japanese or full-width
// character in UTF-8 that follows an ASCII byte, as the first of every text field of the files
// does, reads as a kanji of the second level (lead bytes 0xE2 to 0xE9) or as no character at
// all (0xEF): such a file stays refused.
bool isOwnFileText(std::string_view bytes);

} // namespace memedit
