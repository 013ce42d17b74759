#include "memedit/core/CharTable.h"

#include <gtest/gtest.h>

#include <set>

namespace memedit {
namespace {

TEST(CharTable, Membership) {
  const std::pair<int, bool> cases[] = {
      {0x82A0, true},                   // あ
      {0x829F, true},                   // first of the hiragana row
      {0x82F1, true},                   // last of the hiragana row
      {0x8394, true},                   // ヴ
      {0x8396, true},                   // last katakana place
      {0x8140, true},                   // ideographic space
      {0x819F, true},                   // first symbol of row 2
      {0x81AC, true},  {0x81AD, false}, // gap in row 2
      {0x81B7, false}, {0x81B8, true},  {0x81F8, false}, {0x81FC, true}, {0x824F, true}, // ０
      {0x8261, true},                                                                    // Ｂ
      {0x829A, true},                                                                    // ｚ
      {0x8740, false}, // ①: user glyphs are not in the table
      {0x889F, false}, // 亜
      {0x88A4, true},  // first listed kanji
      {0x9861, true},  // last of the ascending run
      {0xE056, true},  // 澤, level 2, outside the run
      {0x8F72, true},  // the last place
      {0x9862, false}, {0x0000, false}, {0x0041, false},
  };
  for (const auto &[code, member] : cases)
    EXPECT_EQ(isInCharTable(code), member) << std::hex << code;
}

TEST(CharTable, Layout) {
  const CharTableArray &table = CharTable();
  EXPECT_EQ(table[0], 0x829F);
  EXPECT_EQ(table[82], 0x82F1);
  EXPECT_EQ(table[83], 0x8340);
  EXPECT_EQ(table[169], 0x8396);
  EXPECT_EQ(table[170], 0x813F);
  EXPECT_EQ(table[265], 0x819E);
  EXPECT_EQ(table[266], 0x819F);
  EXPECT_EQ(table[318], 0x81FC);
  EXPECT_EQ(table[319], 0x824F);
  EXPECT_EQ(table[380], 0x829A);
  EXPECT_EQ(table[400], 0x88A4);
  EXPECT_EQ(table[841], 0x9861);
  EXPECT_EQ(table[842], 0xE056);
  EXPECT_EQ(table[843], 0x8F72);
  for (int place = 381; place <= 399; ++place)
    EXPECT_EQ(table[place], 0) << place;
  for (int place = 844; place < kCharTablePlaces; ++place)
    EXPECT_EQ(table[place], 0) << place;
  for (int place = 401; place <= 841; ++place)
    EXPECT_LT(table[place - 1], table[place]) << place;

  std::set<int> distinct;
  for (int place = 0; place < kCharTableUsedPlaces; ++place)
    if (table[place] != 0)
      distinct.insert(table[place]);
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kCharTableUsedPlaces - 19));
}

TEST(CharTable, NameCharacters) {
  EXPECT_TRUE(isAllowedNameChar(U'A'));
  EXPECT_TRUE(isAllowedNameChar(U'\uFF71')); // half-width katakana is single-byte
  EXPECT_TRUE(isAllowedNameChar(U'あ'));
  EXPECT_FALSE(isAllowedNameChar(U'亜'));
  EXPECT_FALSE(isAllowedNameChar(U'①'));
  EXPECT_FALSE(isAllowedNameChar(U'\U0001F600')); // no Shift-JIS code at all
}

} // namespace
} // namespace memedit
