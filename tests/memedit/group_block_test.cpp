// The group blocks against their worked examples, and the group grid's column rule.

#include "memedit/editor/GroupBlock.h"

#include "read_reply_support.h"

#include <gtest/gtest.h>

namespace memedit {
namespace {

using test::bytesOf;
using test::textOf;

// Sets only the listed banks of one group to 1, in an otherwise zero matrix.
GroupMatrixArray withMembers(int group, std::initializer_list<int> banks) {
  GroupMatrixArray m{};
  for (const int b : banks)
    m[group][b] = 1;
  return m;
}

TEST(GroupBlock, RecordAndFramesOfTheWorkedExample) {
  const GroupMatrixArray m = withMembers(0, {0, 7, 8, 48, 49});
  // Banks go most significant bit first, eight to a byte: bank 0 is 0x80 and bank 7 is 0x01 of
  // byte 0, bank 8 is 0x80 of byte 1, and banks 48 and 49 make 0xC0 of byte 6.
  EXPECT_EQ(groupRecord(m[0]), (GroupRecord{0x81, 0x80, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00}));
  EXPECT_EQ(textOf(groupWriteFrame(0, m)),
            "QX~F00100W818000000000C000" + std::string(80, '0') + "\r");
  EXPECT_EQ(groupWriteFrame(0, m).size(), kGroupWriteFrameLength0);
  // Block 1 carries the other five groups, so an empty matrix writes 80 zeros there.
  EXPECT_EQ(textOf(groupWriteFrame(1, m)), "QX~F00130W" + std::string(80, '0') + "\r");
  EXPECT_EQ(groupWriteFrame(7, m).size(), kGroupWriteFrameLength1);
  EXPECT_EQ(textOf(groupReadFrame(0)), "QX~F00100R\r");
  EXPECT_EQ(textOf(groupReadFrame(1)), "QX~F00130R\r");

  const Bytes groupB = groupWriteFrame(1, withMembers(10, {49}));
  // GroupB is block 1's fifth group, so its byte 6 starts at 10 + 4 × 16 + 12 = 86, and bank 49
  // alone makes it 40.
  EXPECT_EQ(textOf(Bytes(groupB.begin() + 86, groupB.begin() + 88)), "40");
  // Of those 80 digits, only the '4' is not zero.
  EXPECT_EQ(std::count(groupB.begin() + 10, groupB.end() - 1, '0'), 79);

  // Only the value 1 is a member.
  GroupMatrixArray two{};
  two[0][3] = 2;
  EXPECT_EQ(groupRecord(two[0])[0], 0x00);
}

TEST(GroupBlock, DecodeAndWriteBack) {
  // Group 6 (first of block 1): byte 6 = FF and byte 7 = 5A give banks 48 and 49 only.
  std::string digits = "0100000000A5"
                       "FF5A" +
                       std::string(112, '0');
  GroupMatrixArray m{};
  m[6][20] = 1; // overwritten by the read
  m[0][5] = 1;  // block 0: untouched
  ASSERT_TRUE(decodeGroupBlock(test::readReplyWithDigits(groupReadFrame(1), digits), 1, m));
  std::array<std::uint8_t, kBankCount> expected{};
  expected[7] = 1;                 // byte 0 = 01: bank 7
  expected[40] = expected[42] = 1; // byte 5 = A5: banks 40, 42, 45, 47
  expected[45] = expected[47] = 1;
  expected[48] = expected[49] = 1;
  EXPECT_EQ(m[6], expected);
  EXPECT_EQ(m[0][5], 1);
  const Bytes frame = groupWriteFrame(1, m);
  // Bits of bytes 6 and 7 past bank 49 are dropped, so the write gives C000 where the reply had
  // FF5A.
  EXPECT_EQ(textOf(Bytes(frame.begin() + 10, frame.begin() + 26)), "0100000000A5C000");

  // Round trip over both blocks.
  GroupMatrixArray all{};
  for (int g = 0; g < kGroupCount; ++g)
    for (int b = 0; b < kBankCount; ++b)
      all[g][b] = static_cast<std::uint8_t>((g * 7 + b * 3) % 5 == 0);
  GroupMatrixArray back{};
  for (const int block : {0, 1}) {
    const Bytes w = groupWriteFrame(block, all);
    std::string data(w.begin() + 10, w.end() - 1);
    // A read reply carries 128 digits, so the write's 96 or 80 digits are padded with zeros.
    data.resize(128, '0');
    ASSERT_TRUE(
        decodeGroupBlock(test::readReplyWithDigits(groupReadFrame(block), data), block, back));
  }
  EXPECT_EQ(back, all);
}

TEST(GroupBlock, RefusedRepliesChangeNothing) {
  const GroupMatrixArray before = withMembers(3, {1, 2});
  const Bytes good = test::readReplyWithDigits(groupReadFrame(0), std::string(128, 'F'));
  Bytes longer = good;
  longer.push_back('\n');
  Bytes lowerCase = good;
  lowerCase[20] = 'f';
  Bytes noLf = good;
  noLf[142] = '0';
  // An extra byte, a lowercase digit or a changed byte 142 each make the decode refuse, and the
  // matrix stays as it was.
  for (const Bytes *r : std::initializer_list<const Bytes *>{&longer, &lowerCase, &noLf}) {
    GroupMatrixArray m = before;
    EXPECT_FALSE(decodeGroupBlock(*r, 0, m));
    EXPECT_EQ(m, before);
  }
}

TEST(GroupBlock, ColumnRule) {
  const struct {
    int col;
    std::optional<int> bank;
  } cases[] = {{1, 0},
               {10, 9},
               {11, std::nullopt},
               {12, 10},
               {32, 29},
               {33, std::nullopt},
               {42, 38},
               {43, 39},
               {44, std::nullopt},
               {45, 40},
               {54, 49},
               {0, std::nullopt},
               {55, std::nullopt},
               {-1, std::nullopt}};
  // Columns 11, 33 and 44 separate the bank columns and hold no bank. Neither does column 0 nor
  // anything outside 1 to 54.
  for (const auto &c : cases)
    EXPECT_EQ(bankOfGroupColumn(c.col), c.bank) << c.col;
  for (int b = 0; b < kBankCount; ++b)
    EXPECT_EQ(bankOfGroupColumn(groupColumnOfBank(b)), b);
  EXPECT_EQ(groupColumnOfBank(29), 32);
  EXPECT_FALSE(groupOfGridRow(0).has_value());
  // Grid row 0 is the header, so rows 1 to 11 give groups 0 to 10.
  EXPECT_EQ(groupOfGridRow(11), 10);
  EXPECT_FALSE(groupOfGridRow(12).has_value());
  EXPECT_STREQ(groupLabel(10), "GroupB");
  EXPECT_STREQ(groupLabel(3), "Group3");
}

} // namespace
} // namespace memedit
