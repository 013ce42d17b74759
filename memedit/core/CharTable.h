#pragma once
// The double-byte Shift-JIS characters the radio can show in names and the title.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace memedit {

inline constexpr int kCharTablePlaces = 1001;
inline constexpr int kCharTableUsedPlaces = 844;
using CharTableArray = std::array<std::int32_t, kCharTablePlaces>;

CharTableArray BuildCharTable();
// The table, built once on first use.
const CharTableArray &CharTable();
// True when a double-byte code (lead byte high) is one the radio can show.
bool isInCharTable(int code);
// A character may go into a name or the title: single-byte characters always, double-byte
// ones when they are in the table, characters without a Shift-JIS code never.
bool isAllowedNameChar(char32_t ch);
// A name or title text (UTF-8, user glyphs as tokens) with only what isAllowedNameChar lets in:
// every other character is dropped, and a control character becomes a blank.
std::string filterNameText(std::string_view text);

} // namespace memedit
