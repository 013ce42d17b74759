/*
 * Checks the byte-level clone frames of the radio memory map as text. Read frames are "QX~F", a
 * five-digit hex address, "R" and CR. Write frames put two hex digits per data byte between that
 * header ("W" in place of "R") and CR. Bank sizes are encoded into two 32-bank blocks and decoded
 * back from read replies built by readReplyWithDigits.
 */
#include "memedit/core/RadioMemMap.h"
#include "read_reply_support.h"

#include <gtest/gtest.h>

#include <string>

namespace memedit {
namespace {

using test::textOf;

// Set-mode blocks sit 0x40 apart, so block 2 reads 0x00080. Indexes 5 and -1 also give 0x00080, so
// out-of-range blocks land on the last one.
TEST(RadioMemMap, ReadFrames) {
  EXPECT_EQ(textOf(oneTouchReadFrame()), "QX~F00180R\r");
  EXPECT_EQ(textOf(titleReadFrame()), "QX~F001A0R\r");
  EXPECT_EQ(textOf(writeProtectReadFrame()), "QX~F1FE01R\r");
  EXPECT_EQ(textOf(setModeReadFrame(0)), "QX~F00000R\r");
  EXPECT_EQ(textOf(setModeReadFrame(1)), "QX~F00040R\r");
  EXPECT_EQ(textOf(setModeReadFrame(2)), "QX~F00080R\r");
  EXPECT_EQ(textOf(setModeReadFrame(5)), "QX~F00080R\r");
  EXPECT_EQ(textOf(setModeReadFrame(-1)), "QX~F00080R\r");
  EXPECT_EQ(textOf(dtmfReadFrame(0)), "QX~F01100R\r");
  // DTMF frame 1 starts 0x33 (51) bytes after frame 0. That matches frame 0's 113-character write
  // frame: 11 + 2 × 51.
  EXPECT_EQ(textOf(dtmfReadFrame(1)), "QX~F01133R\r");
  EXPECT_EQ(textOf(dtmfReadFrame(2)), "QX~F01173R\r");
  EXPECT_EQ(textOf(bankReadFrame(0)), "QX~F00200R\r");
  EXPECT_EQ(textOf(bankReadFrame(1)), "QX~F00240R\r");
}

// Each row follows frame = 11 + 2 × bytes: ten header characters, two digits per byte and CR. For
// example, 64 bytes give 139. The expected reply is always six characters longer than its frame.
TEST(RadioMemMap, RegionsFitTheirFrames) {
  // Write frame and reply lengths of every written region.
  const std::tuple<int, std::size_t, std::size_t> regions[] = {
      {kSetModeBlockBytes[0], 139, 145}, {kSetModeBlockBytes[2], 47, 53},
      {kGroupBlockBytes[0], 107, 113},   {kGroupBlockBytes[1], 91, 97},
      {kOneTouchBytes, 65, 71},          {kTitleBytes, 79, 85},
      {kBankBlockBytes, 139, 145},       {kFontGlyphBytes, 75, 81},
      {kDtmfFrameBytes[0], 113, 119},    {kDtmfFrameBytes[1], 139, 145},
      {kDtmfFrameBytes[2], 111, 117}};
  for (const auto &[bytes, frame, reply] : regions) {
    // The byte count is streamed so a failing row names itself.
    EXPECT_EQ(writeFrameLength(bytes), frame) << bytes;
    EXPECT_EQ(writeReplyLength(frame), reply) << bytes;
  }
  // The DTMF frames are contiguous and end at 0x011A4.
  EXPECT_EQ(kDtmfFrameAddress[0] + kDtmfFrameBytes[0], kDtmfFrameAddress[1]);
  EXPECT_EQ(kDtmfFrameAddress[1] + kDtmfFrameBytes[1], kDtmfFrameAddress[2]);
  // The sum is one past the end, hence the -1. Frame 2 holds (111 - 11) / 2 = 50 bytes, and
  // 0x01173 + 50 - 1 = 0x011A4.
  EXPECT_EQ(kDtmfFrameAddress[2] + kDtmfFrameBytes[2] - 1, 0x011A4u);
}

// Nine keys of three bytes make 27 bytes and 65 characters. Key k starts at 10 + 6k, so key 3 is
// at 28 and key 8 at 58.
TEST(RadioMemMap, OneTouchWriteFrame) {
  OneTouchKeys keys{};
  keys[0] = OneTouchKey{2, 15, false};
  keys[3] = OneTouchKey{4, 7, true};
  keys[8] = OneTouchKey{49, 99, false};
  const std::string frame = textOf(oneTouchWriteFrame(keys));
  ASSERT_EQ(frame.size(), 65u);
  EXPECT_EQ(frame.substr(0, 10), "QX~F00180W");
  EXPECT_EQ(frame.substr(10, 6), "020F00");
  // With the flag set, the first byte goes out as FF instead of 4. The third byte stays 00.
  EXPECT_EQ(frame.substr(28, 6), "FF0700");
  EXPECT_EQ(frame.substr(58, 6), "316300");
  // Key 1 was left value-initialised and encodes as six zeros.
  EXPECT_EQ(frame.substr(16, 6), "000000");
  EXPECT_EQ(frame.back(), '\r');
}

TEST(RadioMemMap, GlyphWrite) {
  // Glyphs are 32 bytes apart: 7 × 32 = 0xE0.
  EXPECT_EQ(fontGlyphAddress(0), 0x01000u);
  EXPECT_EQ(fontGlyphAddress(7), 0x010E0u);

  struct Case {
    int row, column;
    int byte;
    std::uint8_t value;
  };
  // Each case traces byte = 16 × (row / 8) + column and bit = row % 8. For example, row 9, column
  // 4 gives byte 16 + 4 = 20 and bit 1, which is 0x02.
  const Case cases[] = {
      {0, 0, 0, 0x01}, {15, 15, 31, 0x80}, {7, 3, 3, 0x80}, {8, 0, 16, 0x01}, {9, 4, 20, 0x02}};
  for (const Case &c : cases) {
    GlyphDots dots{};
    dots[c.row][c.column] = 1;
    std::array<std::uint8_t, kFontGlyphBytes> expected{};
    expected[c.byte] = c.value;
    EXPECT_EQ(fontGlyphBytes(dots), expected) << c.row << "," << c.column;
  }
  GlyphDots notOne{};
  notOne[0][0] = 2; // only 1 is a set dot
  EXPECT_EQ(fontGlyphBytes(notOne), (std::array<std::uint8_t, kFontGlyphBytes>{}));

  GlyphDots full;
  for (auto &row : full)
    row.fill(1);
  // All 32 bytes are 0xFF, giving 64 'F' digits and a 75-character frame.
  const std::string frame = textOf(fontWriteFrame(7, full));
  EXPECT_EQ(frame, "QX~F010E0W" + std::string(64, 'F') + "\r");
}

// Sizes are two bytes each, low byte first: 100 = 0x0064, written "6400". Block 0 carries banks 0
// to 31.
TEST(RadioMemMap, BankWriteFrames) {
  const BankSizes sizes = [] {
    BankSizes s{};
    for (int b = 0; b < 10; ++b)
      s[b] = 100;
    return s;
  }();
  std::string block0 = "QX~F00200W";
  for (int b = 0; b < 32; ++b)
    block0 += b < 10 ? "6400" : "0000";
  EXPECT_EQ(textOf(bankWriteFrame(0, sizes)), block0 + "\r");

  std::string block1 = "QX~F00240W";
  for (int b = 32; b < 50; ++b)
    block1 += "0000";
  // After banks 32 to 49 (36 bytes), the block holds fourteen bytes the test expects as this
  // literal, then fourteen zero bytes, for 64 in all.
  block1 += "6400C80064000300640064001400" + std::string(28, '0') + "\r";
  EXPECT_EQ(textOf(bankWriteFrame(1, sizes)), block1);

  BankSizes big{};
  big[33] = 1000;
  // 1000 = 0x03E8 goes out as "E803" at character 14, after the header and bank 32's four digits.
  EXPECT_EQ(textOf(bankWriteFrame(1, big)).substr(14, 4), "E803");
}

// A read reply of bank block 0 with these data digits.
Bytes readReply(const std::string &digits) {
  // Both bank blocks are decoded from a reply echoing block 0's read command; the block index is
  // passed to decodeBankBlock separately.
  return test::readReplyWithDigits(readFrame(0x00200), digits);
}

TEST(RadioMemMap, BankReadDecode) {
  std::string digits(128, '0');
  // Only twelve bits count: bytes E8, F3 give 0xF3E8, and without the top nibble that is 0x3E8 =
  // 1000.
  digits.replace(0, 4, "E8F3");   // bank 0: the F is ignored
  digits.replace(4, 4, "FF0F");   // bank 1: 4,095
  digits.replace(124, 4, "0100"); // bank 31
  BankSizes sizes;
  sizes.fill(-1);
  ASSERT_TRUE(decodeBankBlock(readReply(digits), 0, sizes));
  EXPECT_EQ(sizes[0], 1000);
  EXPECT_EQ(sizes[1], 4095);
  EXPECT_EQ(sizes[2], 0);
  EXPECT_EQ(sizes[31], 1);
  EXPECT_EQ(sizes[32], -1); // block 1's banks untouched

  digits = std::string(128, '0');
  digits.replace(0, 4, "0A00");  // bank 32
  // Bank 49 is the 18th bank of block 1, so its digits start at (49 - 32) × 4 = 68.
  digits.replace(68, 4, "1400"); // bank 49
  ASSERT_TRUE(decodeBankBlock(readReply(digits), 1, sizes));
  EXPECT_EQ(sizes[32], 10);
  EXPECT_EQ(sizes[49], 20);
  EXPECT_EQ(sizes[0], 1000);

  Bytes shortReply = readReply(digits);
  shortReply.pop_back();
  // A reply one byte short is refused, and sizes keep what block 0 set before.
  EXPECT_FALSE(decodeBankBlock(shortReply, 0, sizes));
  EXPECT_EQ(sizes[0], 1000);
}

TEST(RadioMemMap, BankSizesRoundTrip) {
  BankSizes sizes{};
  for (int b = 0; b < kBankCount; ++b)
    sizes[b] = (b * 83) % 4096;
  BankSizes back{};
  for (int block = 0; block < 2; ++block) {
    ASSERT_TRUE(
        decodeBankBlock(readReply(test::hexDigitsOf(bankBlock(block, sizes))), block, back));
  }
  EXPECT_EQ(back, sizes);
}

} // namespace
} // namespace memedit
