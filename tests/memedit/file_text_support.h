#pragma once
// Texts drawn from the characters memedit writes in its files, generated from CharTable itself
// so that a character added to the table is tried too.

#include "memedit/core/CharTable.h"
#include "platform/text/ShiftJis.h"

#include <string>
#include <vector>

namespace memedit::test {

// Every double-byte character of CharTable in place order, as its code and as UTF-8. The table
// has places for codes that are no character (0x813F, 0x837F: a trail byte below 0x40 or 0x7F);
// they are left out.
struct TableChar {
  int code;
  std::string utf8;
};
inline std::vector<TableChar> tableChars() {
  std::vector<TableChar> chars;
  const CharTableArray &table = CharTable();
  for (int place = 0; place < kCharTableUsedPlaces; ++place) {
    const char32_t ch = platform::text::charForShiftJisCode(table[place]);
    if (table[place] == 0 || ch == U'\uFFFD')
      continue;
    std::string utf8;
    platform::text::appendUtf8(utf8, ch);
    chars.push_back({table[place], utf8});
  }
  return chars;
}

// Texts of `length` characters that hold every character of CharTable, in place order.
inline std::vector<std::string> textsOfEveryTableChar(std::size_t length) {
  std::vector<std::string> texts;
  const std::vector<TableChar> chars = tableChars();
  for (std::size_t i = 0; i < chars.size(); i += length) {
    std::string text;
    for (std::size_t k = i; k < i + length && k < chars.size(); ++k)
      text += chars[k].utf8;
    texts.push_back(text);
  }
  return texts;
}

// The half-width katakana "｡" to "ﾟ" (0xA1 to 0xDF): single bytes that lead two-byte UTF-8.
inline std::vector<std::string> halfWidthKana() {
  std::vector<std::string> kana;
  for (int code = 0xA1; code <= 0xDF; ++code) {
    std::string utf8;
    platform::text::appendUtf8(utf8, platform::text::charForShiftJisCode(code));
    kana.push_back(utf8);
  }
  return kana;
}

} // namespace memedit::test
