// The simulated radio's bank block and group records, byte by byte as the radio keeps them.

#include "tests/sim/BankGroupRegions.h"

#include <gtest/gtest.h>

namespace sim {
namespace {

using Raw = std::vector<std::uint8_t>;

// Bank words are little-endian, word i at 0x00200 + 2i: 1000 (0x03E8) at index 0 lands as E8 03,
// and index 32 follows index 31 at 0x00240 as 02 01. The 0xAA fill shows which bytes are written.
TEST(BankGroupRegions, BankBlockStandsWhereTheRadioKeepsIt) {
  CloneRadio radio(0xAA);
  RadioBankWords sizes{};
  sizes[0] = 1000;
  sizes[31] = 5;
  sizes[32] = 0x0102;
  sizes[49] = 7;
  putBankSizes(radio, sizes);
  EXPECT_EQ(radio.memory(0x00200, 2), (Raw{0xE8, 0x03}));
  EXPECT_EQ(radio.memory(0x0023E, 4), (Raw{0x05, 0x00, 0x02, 0x01}));
  // Word 49 at 0x00262 ends the sizes. Then come the seven kRadioBankFixedWords and zeros up to
  // 0x0027F, while 0x00280 keeps the fill.
  EXPECT_EQ(radio.memory(0x00262, 16), (Raw{0x07, 0x00, 0x64, 0x00, 0xC8, 0x00, 0x64, 0x00, 0x03,
                                            0x00, 0x64, 0x00, 0x64, 0x00, 0x14, 0x00}));
  EXPECT_EQ(radio.memory(0x00272, 14), Raw(14, 0x00));
  EXPECT_EQ(radio.memory(0x00280, 1), Raw{0xAA});
  EXPECT_EQ(bankWordsIn(radio), sizes);
  EXPECT_EQ(bankFixedWordsIn(radio), kRadioBankFixedWords);

  // Index 3 sits at 0x00200 + 6; 0xF3E8 goes in low byte first.
  putBankWord(radio, 3, 0xF3E8);
  EXPECT_EQ(radio.memory(0x00206, 2), (Raw{0xE8, 0xF3}));

  putFactoryBankSizes(radio);
  EXPECT_EQ(bankWordsIn(radio), factoryBankSizes());
  EXPECT_EQ(bankWordsIn(radio)[9], 100);
  EXPECT_EQ(bankWordsIn(radio)[10], 0);
}

// Record n is eight bytes at 0x00100 + 8n, so record 10 is at 0x00150. Banks 0 and 7 give byte 0
// 0x81; from bank 8 on, flags run most significant bit first through bytes 1 to 6, so bank 8 is
// 0x80 of byte 1 and banks 48 and 49 are 0x80 and 0x40 of byte 6.
TEST(BankGroupRegions, GroupRecordsStandWhereTheRadioKeepsThem) {
  CloneRadio radio(0x00);
  RadioGroups groups{};
  for (const int b : {0, 7, 8, 48, 49})
    groups[0][b] = true;
  groups[10][49] = true;
  putGroups(radio, groups);
  EXPECT_EQ(radio.memory(0x00100, 8), (Raw{0x81, 0x80, 0, 0, 0, 0, 0xC0, 0}));
  EXPECT_EQ(radio.memory(0x00150, 8), (Raw{0, 0, 0, 0, 0, 0, 0x40, 0}));
  EXPECT_EQ(groupsIn(radio), groups);

  // Bytes written by hand read back as flags, and byte 7's 0x5A is kept as written.
  putGroupRecord(radio, 6, {0, 0, 0, 0, 0, 0, 0xFF, 0x5A});
  EXPECT_EQ(radio.memory(0x00130, 8), (Raw{0, 0, 0, 0, 0, 0, 0xFF, 0x5A}));
  EXPECT_TRUE(groupsIn(radio)[6][48]);
  EXPECT_TRUE(groupsIn(radio)[6][49]);
  EXPECT_FALSE(groupsIn(radio)[6][47]);
  EXPECT_EQ(groupRecordIn(radio, 6)[7], 0x5A);
}

} // namespace
} // namespace sim
