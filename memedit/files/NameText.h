#pragma once
// Channel names and the title as texts of the files and the title box (UTF-8, user glyphs as
// the tokens ":1~" to ":8~").

#include <cstddef>
#include <string>
#include <string_view>

namespace memedit {

// The characters the radio can show: single-byte ones, and the double-byte ones of CharTable;
// every other character is dropped, and a control character becomes a blank.
std::string filterNameText(std::string_view text);
// The first `maxChars` characters, a token counting as one.
std::string cutNameText(std::string_view text, std::size_t maxChars);
// True when a token ":1~" to ":8~" starts at byte i.
bool isTokenAt(std::string_view text, std::size_t i);

} // namespace memedit
