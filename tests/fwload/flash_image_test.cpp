// The flash image: store rules, blocks, the byte sum and the dump line.

#include "fwload/FlashImage.h"

#include <gtest/gtest.h>

using namespace fwload;

namespace {

// ClearFlashImage resets every byte to 0xFF, clears every used flag and sets the stored-byte count
// to zero.
TEST(FlashImage, StartsAndClearsErased) {
  FlashImage image;
  image.storeByte(0xC123, 4, 0x00);
  image.ClearFlashImage();
  for (std::uint32_t line = kFirstLine; line <= kLastLine; ++line) {
    ASSERT_FALSE(image.LineUsed(line));
    for (std::uint8_t byte : image.line(line))
      ASSERT_EQ(byte, 0xFF);
  }
  EXPECT_EQ(image.storedByteCount(), 0u);
  EXPECT_EQ(image.usedLineCount(), 0u);
}

// Every stored byte adds to storedByteCount, but only a value below 0xFF marks its line used. Once
// set, the flag stays set even if 0xFF is stored later.
TEST(FlashImage, OnlyBytesBelowFFMarkTheLineUsed) {
  FlashImage image;
  EXPECT_TRUE(image.storeByte(0xC000, 0, 0xFF));
  EXPECT_FALSE(image.LineUsed(0xC000)); // written, yet still unused
  EXPECT_EQ(image.storedByteCount(), 1u);
  EXPECT_TRUE(image.storeByte(0xC000, 15, 0xFE));
  EXPECT_TRUE(image.LineUsed(0xC000));
  EXPECT_TRUE(image.storeByte(0xC000, 15, 0xFF)); // storing 0xFF never clears the flag
  EXPECT_TRUE(image.LineUsed(0xC000));
  EXPECT_TRUE(image.storeAt(0xFFFFF, 0x12));
  EXPECT_EQ(image.byte(0xFFFF, 15), 0x12);
  EXPECT_TRUE(image.LineUsed(0xFFFF));
}

// Only addresses 0xC0000..0xFFFFF and indexes 0..15 are accepted, and a refused store changes no
// count.
TEST(FlashImage, RefusesBytesOutsideTheImage) {
  FlashImage image;
  EXPECT_FALSE(image.storeAt(0xBFFFF, 0));
  EXPECT_FALSE(image.storeAt(0x100000, 0));
  EXPECT_FALSE(image.storeByte(0xC000, 16, 0));
  EXPECT_EQ(image.storedByteCount(), 0u);
  EXPECT_EQ(image.usedLineCount(), 0u);
}

TEST(FlashImageBlocks, OnlyBlocksWithAUsedLineAreProgrammed) {
  FlashImage image;
  EXPECT_TRUE(blocksToProgram(image, false).empty());
  EXPECT_TRUE(blocksToProgram(image, true).empty());

  image.storeByte(0xC07F, 3, 0x00); // last line of block 1
  image.storeByte(0xFF00, 0, 0x00); // first line of the boot block
  image.storeByte(0xFEC0, 0, 0xFF); // written 0xFF only: stays out
  EXPECT_EQ(blocksToProgram(image, false), (std::vector<std::uint32_t>{0xC040}));
  EXPECT_EQ(blocksToProgram(image, true), (std::vector<std::uint32_t>{0xC040, 0xFF00}));

  // With every line used, boot-block mode gives 256 blocks ending at 0xFFC0. Normal mode leaves
  // out the four blocks 0xFF00..0xFFC0, giving 252 ending at 0xFEC0.
  for (std::uint32_t line = kFirstLine; line <= kLastLine; ++line)
    image.storeByte(line, 0, 0x00);
  const auto normal = blocksToProgram(image, false);
  const auto boot = blocksToProgram(image, true);
  EXPECT_EQ(normal.size(), 252u);
  EXPECT_EQ(normal.back(), 0xFEC0u);
  EXPECT_EQ(boot.size(), 256u);
  EXPECT_EQ(boot.back(), 0xFFC0u);
}

TEST(FlashImageBlocks, StartNeedsALineInTheRangeItPrograms) {
  struct Case {
    std::uint32_t usedLine; // 0: none
    bool bootBlockMode;
    bool holds;
  };
  const Case cases[] = {
      {0, false, false},      {0, true, false},       {0xC000, false, true}, {0xFEFF, false, true},
      {0xFF00, false, false}, {0xFFFF, false, false}, {0xFF00, true, true},  {0xFFFF, true, true},
  };
  for (const Case &c : cases) {
    FlashImage image;
    image.storeByte(0xC000, 0, 0xFF); // erased bytes mark no line
    if (c.usedLine != 0)
      image.storeByte(c.usedLine, 15, 0x00);
    EXPECT_EQ(holdsLineToProgram(image, c.bootBlockMode), c.holds)
        << std::hex << c.usedLine << " boot block " << c.bootBlockMode;
  }
}

TEST(FlashImageBlocks, StatusTextIsTheFlashAddress) {
  // The text is the line number times 16 in five uppercase hex digits.
  EXPECT_EQ(lineAddressText(0xC000), "C0000");
  EXPECT_EQ(lineAddressText(0xFEC0), "FEC00");
  EXPECT_EQ(lineAddressText(0xFFC0), "FFC00");
}

// Spaces are skipped and reading stops at the first non-hex character ("C0G00" gives 0xC0). Text
// with no leading digit gives 0, and a value too large saturates at 0xFFFFFFFF.
TEST(FlashImageSum, ReadsAddressBoxes) {
  struct Case {
    const char *text;
    std::uint64_t value;
  } cases[] = {{"E0000", 0xE0000},
               {"fffff", 0xFFFFF},
               {" C 00 00 ", 0xC0000},
               {"C0G00", 0xC0},
               {"", 0},
               {"xyz", 0},
               {"-1", 0},
               {"FFFFFFFFFFFFFFFFFFFF", 0xFFFFFFFF}};
  for (const Case &c : cases)
    EXPECT_EQ(readHexAddressText(c.text), c.value) << '"' << c.text << '"';
}

// The range is inclusive: an erased E0000..FFFFF is 0x20000 bytes of 0xFF, which is 0x1FE0000. A
// start past the end sums to 0. formatCheckSum prints uppercase hex without leading zeros.
TEST(FlashImageSum, SumsTheRangeClippedToTheImage) {
  FlashImage image;
  EXPECT_EQ(formatCheckSum(imageByteSum(image, 0xE0000, 0xFFFFF)), "1FE0000");
  EXPECT_EQ(formatCheckSum(imageByteSum(image, 0xC0010, 0xC0010)), "FF");
  EXPECT_EQ(formatCheckSum(imageByteSum(image, 0xC0011, 0xC0010)), "0");
  // A range reaching outside the image sums only the image's bytes.
  EXPECT_EQ(imageByteSum(image, 0, 0xFFFFFFFF), 0x40000u * 0xFF);
  EXPECT_EQ(imageByteSum(image, 0x100000, 0x200000), 0u);
  EXPECT_EQ(imageByteSum(image, 0, 0xBFFFF), 0u);

  image.storeAt(0xC0010, 0x01);
  image.storeAt(0xFFFFF, 0x02);
  EXPECT_EQ(imageByteSum(image, 0xC0010, 0xC0010), 0x01u);
  // Replacing 0xFF with 0x01 lowers the sum by 0xFE; replacing 0xFF with 0x02 lowers it by 0xFD.
  EXPECT_EQ(imageByteSum(image, 0, 0xFFFFFFFF), 0x40000u * 0xFF - 0xFE - 0xFD);
}

// Each dump line has 56 characters: a 5-digit address, two spaces, 16 two-digit bytes separated by
// single spaces, then CR LF (7 + 47 + 2).
TEST(FlashImageDump, FormatsOneLine) {
  FlashImage image;
  const std::string cleared = formatDumpLine(image, 0xC000);
  EXPECT_EQ(cleared.size(), 56u);
  EXPECT_EQ(cleared, "C0000  FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF\r\n");
  image.storeAt(0xFFFF0, 0x0A);
  EXPECT_EQ(formatDumpLine(image, 0xFFFF).substr(0, 10), "FFFF0  0A ");
  // Each column label stands over the first digit of its byte.
  EXPECT_EQ(kDumpHeading.find('0'), cleared.find("FF"));
}

} // namespace
