#pragma once
// The rules of the detail dialog's name boxes: the name count that keeps a typed name within the
// radio's 16 bytes, the key filter, the user-glyph token buttons, the character filter at OK and
// the conversion into the name as the radio stores it. Texts are UTF-8; a user glyph is the
// token ":1~" .. ":8~" in the boxes and the table, the circled digit "①" .. "⑧" in MemName.

#include <optional>
#include <string>
#include <string_view>

namespace memedit {

inline constexpr int kNameBytes = 16;   // Shift-JIS bytes a typed name may hold
inline constexpr int kNameSlots16 = 16; // characters the radio keeps, a user glyph counting one
inline constexpr int kKeyCtrlV = 22;
inline constexpr int kTokenButtons = 8;

// Bytes of the text's Shift-JIS form less one per token (a token counts 2 bytes). A character
// with no Shift-JIS form counts 2 bytes, as it would while being typed.
int nameCount(std::string_view text);
// Key filter A: may the character `key` be typed into a box that holds `text`?
bool nameKeyAccepted(std::string_view text, char32_t key);
// Token button k (0..7): the text with the token appended, or none when it would not fit.
std::optional<std::string> nameWithToken(std::string_view text, int k);
// Algorithm C: single-byte characters stay, double-byte ones only when the radio can show them.
std::string FilterNameText(std::string_view text);
// The first 16 characters of a name, a token counting as one (one slot in the radio).
std::string cutNameToSlots(std::string_view text);
// Algorithm D: tokens become circled digits; a name of any length converts.
std::string NameToMemName(std::string_view text);

} // namespace memedit
