#pragma once
// Shift-JIS (code page 932) conversion: the one place where radio and file texts meet Unicode.
// Standard C++ only, so the pure logic can use it. Code page 932 includes the NEC extensions:
// the circled digits "①" to "⑧" are 0x8740 to 0x8747; "～" (U+FF5E) is 0x8160.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::text {

// UTF-8 text to code page 932 bytes. A character with no code page 932 code becomes '?'.
std::string toShiftJis(std::string_view utf8);
// Code page 932 bytes to UTF-8. A byte sequence that is no character becomes U+FFFD.
std::string fromShiftJis(std::string_view sjis);

// The code of one character (single byte below 0x100, else lead * 256 + trail), or -1.
int shiftJisCode(char32_t ch);
// The character of a code, or U+FFFD.
char32_t charForShiftJisCode(int code);

// UTF-8 helpers for the code that works on UTF-8 text: a whole text as characters (U+FFFD for
// a malformed sequence), and one character appended as UTF-8.
std::u32string toCodePoints(std::string_view utf8);
void appendUtf8(std::string &out, char32_t ch);

// True when b is the lead byte of a double-byte character (0x81-0x9F, 0xE0-0xFC).
bool isLeadByte(std::uint8_t b);

// True when the bytes are text in code page 932: no NUL byte, and every byte or pair of bytes a
// character of the code page. Such bytes may be UTF-8 as well; which reading a program takes is
// its own rule, for only it knows which characters it writes.
bool isShiftJisText(std::string_view bytes);
// True when the bytes are well-formed UTF-8 holding a character of three or four bytes, as every
// Japanese character in UTF-8 is. Such bytes can happen to decode in code page 932 too.
bool isWideUtf8(std::string_view bytes);
// True when the bytes begin with the UTF-8 byte-order mark (EF BB BF), which no code page 932
// text begins with: 0xEF leads no pair of the code page.
bool hasUtf8ByteOrderMark(std::string_view bytes);

} // namespace platform::text
