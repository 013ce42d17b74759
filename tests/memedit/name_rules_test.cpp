// The name boxes of the detail dialog: the name count, the key filter, the token buttons, the
// character filter at OK, the cut to 16 slots and the conversion into MemName.

#include "memedit/editor/NameRules.h"

#include <gtest/gtest.h>

#include <string>

namespace memedit {
namespace {

TEST(NameRules, Count) {
  const struct {
    const char *text;
    int count;
  } cases[] = {{"", 0},
               {"ABC", 3},
               {":1~", 2},
               {"AB:1~C", 5},
               {"1~:2", 4},
               {"ｱｲｳ", 3},
               {"あい", 4},
               {":8~:8~", 4},
               {"::1~~", 4},
               {"Ω", 2},
               {"\xF0\x9F\x98\x80", 2}};
  for (const auto &c : cases)
    EXPECT_EQ(nameCount(c.text), c.count) << c.text;
}

TEST(NameRules, KeyFilter) {
  const std::string fifteen(15, 'A'), sixteen(16, 'A');
  const std::string twelveAndToken = std::string(12, 'A') + ":1~";   // count 14
  const std::string thirteenAndToken = std::string(13, 'A') + ":1~"; // count 15
  const struct {
    std::string text;
    char32_t key;
    bool accepted;
  } cases[] = {
      {fifteen, U'あ', false},
      {fifteen, U'B', true},
      {fifteen, U'ｱ', true},
      {sixteen, U'B', false},
      {sixteen, U'\b', true},
      {sixteen, U'あ', false},
      {"", 22, false},
      {"AB", 22, false},
      {"ABCDEFGHIJKLMN", U'あ', true},
      {thirteenAndToken, U'B', true},
      {thirteenAndToken, U'あ', false},
      {fifteen, U'\U0001F600', false}, // no Shift-JIS form: counts as double-byte
      {twelveAndToken, U'あ', true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(nameKeyAccepted(c.text, c.key), c.accepted)
        << c.text << " + U+" << std::hex << static_cast<int>(c.key);
}

TEST(NameRules, TokenButtons) {
  const std::string twelveAndToken = std::string(12, 'A') + ":1~";
  EXPECT_EQ(nameWithToken(twelveAndToken, 1), twelveAndToken + ":2~");
  EXPECT_EQ(nameWithToken(std::string(13, 'A') + ":1~", 0), std::nullopt);
  EXPECT_EQ(nameWithToken("", 7), ":8~");
  EXPECT_EQ(nameWithToken(std::string(14, 'A'), 5), std::string(14, 'A') + ":6~");
  EXPECT_EQ(nameWithToken(std::string(15, 'A'), 5), std::nullopt);
}

TEST(NameRules, FilterAndConversion) {
  const struct {
    const char *box;
    const char *filtered;
    const char *memName;
  } cases[] = {
      {"AB:1~C", "AB:1~C", "AB①C"},
      {"ABC", "ABC", "ABC"},
      {"CQ:8~", "CQ:8~", "CQ⑧"},
      {"X:6~Y", "X:6~Y", "X⑥Y"},
      {"1~:2", "1~:2", "1~:2"},
      {"ﾃｽﾄ", "ﾃｽﾄ", "ﾃｽﾄ"},
      {"亜あ", "あ", "あ"}, // 亜 is not among the characters the radio shows
      {"①A", "A", "A"},     // a circled digit typed directly is dropped
      {"A\xF0\x9F\x98\x80", "A", "A"},
      {"A", "A", "A"}, // names of one or two characters reach MemName too
      {"AB", "AB", "AB"},
      {":1~", ":1~", "①"},
      {"", "", ""},
  };
  for (const auto &c : cases) {
    const std::string filtered = FilterNameText(c.box);
    EXPECT_EQ(filtered, c.filtered) << c.box;
    EXPECT_EQ(NameToMemName(filtered), c.memName) << c.box;
  }
}

TEST(NameRules, CutToSixteenSlots) {
  const struct {
    std::string text;
    std::string cut;
  } cases[] = {
      {std::string(20, 'A'), std::string(16, 'A')},
      {":1~" + std::string(16, 'B'), ":1~" + std::string(15, 'B')},
      {std::string(15, 'A') + ":2~:3~", std::string(15, 'A') + ":2~"},
      // Sixteen double-byte characters read from the radio pass whole.
      {"あいうえおかきくけこさしすせそた", "あいうえおかきくけこさしすせそた"},
      {"あいうえおかきくけこさしすせそたち", "あいうえおかきくけこさしすせそた"},
      {"AB", "AB"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(cutNameToSlots(c.text), c.cut) << c.text;
}

} // namespace
} // namespace memedit
