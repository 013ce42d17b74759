#pragma once
// Channel names and the title as texts of the files and the title box (UTF-8, user glyphs as
// the tokens ":1~" to ":8~").

#include <cstddef>
#include <string>
#include <string_view>

namespace memedit {

// The first `maxChars` characters, a token counting as one.
std::string cutNameText(std::string_view text, std::size_t maxChars);
// The bytes the radio keeps of a name or title text: its Shift-JIS bytes, a token counting two
// (the one double-byte code of its glyph).
std::size_t radioNameBytes(std::string_view text);
// True when a token ":1~" to ":8~" starts at byte i.
bool isTokenAt(std::string_view text, std::size_t i);

} // namespace memedit
