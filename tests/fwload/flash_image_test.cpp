// The flash image: store rules, blocks, the byte sum and the dump line.

#include "fwload/FlashImage.h"

#include <gtest/gtest.h>

using namespace fwload;

namespace {

TEST(FlashImage, StartsAndClearsErased) {
  FlashImage image;
  image.StoreByte(0xC123, 4, 0x00);
  image.ClearFlashImage();
  for (std::uint32_t line = kFirstLine; line <= kLastLine; ++line) {
    ASSERT_FALSE(image.LineUsed(line));
    for (std::uint8_t byte : image.Line(line))
      ASSERT_EQ(byte, 0xFF);
  }
  EXPECT_EQ(image.StoredByteCount(), 0u);
  EXPECT_EQ(image.UsedLineCount(), 0u);
}

TEST(FlashImage, OnlyBytesBelowFFMarkTheLineUsed) {
  FlashImage image;
  EXPECT_TRUE(image.StoreByte(0xC000, 0, 0xFF));
  EXPECT_FALSE(image.LineUsed(0xC000)); // written, yet still unused
  EXPECT_EQ(image.StoredByteCount(), 1u);
  EXPECT_TRUE(image.StoreByte(0xC000, 15, 0xFE));
  EXPECT_TRUE(image.LineUsed(0xC000));
  EXPECT_TRUE(image.StoreByte(0xC000, 15, 0xFF)); // storing 0xFF never clears the flag
  EXPECT_TRUE(image.LineUsed(0xC000));
  EXPECT_TRUE(image.StoreAt(0xFFFFF, 0x12));
  EXPECT_EQ(image.Byte(0xFFFF, 15), 0x12);
  EXPECT_TRUE(image.LineUsed(0xFFFF));
}

TEST(FlashImage, RefusesBytesOutsideTheImage) {
  FlashImage image;
  EXPECT_FALSE(image.StoreAt(0xBFFFF, 0));
  EXPECT_FALSE(image.StoreAt(0x100000, 0));
  EXPECT_FALSE(image.StoreByte(0xC000, 16, 0));
  EXPECT_EQ(image.StoredByteCount(), 0u);
  EXPECT_EQ(image.UsedLineCount(), 0u);
}

TEST(FlashImageBlocks, OnlyBlocksWithAUsedLineAreProgrammed) {
  FlashImage image;
  EXPECT_TRUE(BlocksToProgram(image, false).empty());
  EXPECT_TRUE(BlocksToProgram(image, true).empty());

  image.StoreByte(0xC07F, 3, 0x00); // last line of block 1
  image.StoreByte(0xFF00, 0, 0x00); // first line of the boot block
  image.StoreByte(0xFEC0, 0, 0xFF); // written 0xFF only: stays out
  EXPECT_EQ(BlocksToProgram(image, false), (std::vector<std::uint32_t>{0xC040}));
  EXPECT_EQ(BlocksToProgram(image, true), (std::vector<std::uint32_t>{0xC040, 0xFF00}));

  for (std::uint32_t line = kFirstLine; line <= kLastLine; ++line)
    image.StoreByte(line, 0, 0x00);
  const auto normal = BlocksToProgram(image, false);
  const auto boot = BlocksToProgram(image, true);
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
    image.StoreByte(0xC000, 0, 0xFF); // erased bytes mark no line
    if (c.usedLine != 0)
      image.StoreByte(c.usedLine, 15, 0x00);
    EXPECT_EQ(holdsLineToProgram(image, c.bootBlockMode), c.holds)
        << std::hex << c.usedLine << " boot block " << c.bootBlockMode;
  }
}

TEST(FlashImageBlocks, StatusTextIsTheFlashAddress) {
  EXPECT_EQ(LineAddressText(0xC000), "C0000");
  EXPECT_EQ(LineAddressText(0xFEC0), "FEC00");
  EXPECT_EQ(LineAddressText(0xFFC0), "FFC00");
}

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
    EXPECT_EQ(ReadHexAddressText(c.text), c.value) << '"' << c.text << '"';
}

TEST(FlashImageSum, SumsTheRangeClippedToTheImage) {
  FlashImage image;
  EXPECT_EQ(FormatCheckSum(ImageByteSum(image, 0xE0000, 0xFFFFF)), "1FE0000");
  EXPECT_EQ(FormatCheckSum(ImageByteSum(image, 0xC0010, 0xC0010)), "FF");
  EXPECT_EQ(FormatCheckSum(ImageByteSum(image, 0xC0011, 0xC0010)), "0");
  // A range reaching outside the image sums only the image's bytes.
  EXPECT_EQ(ImageByteSum(image, 0, 0xFFFFFFFF), 0x40000u * 0xFF);
  EXPECT_EQ(ImageByteSum(image, 0x100000, 0x200000), 0u);
  EXPECT_EQ(ImageByteSum(image, 0, 0xBFFFF), 0u);

  image.StoreAt(0xC0010, 0x01);
  image.StoreAt(0xFFFFF, 0x02);
  EXPECT_EQ(ImageByteSum(image, 0xC0010, 0xC0010), 0x01u);
  EXPECT_EQ(ImageByteSum(image, 0, 0xFFFFFFFF), 0x40000u * 0xFF - 0xFE - 0xFD);
}

TEST(FlashImageDump, FormatsOneLine) {
  FlashImage image;
  const std::string cleared = FormatDumpLine(image, 0xC000);
  EXPECT_EQ(cleared.size(), 56u);
  EXPECT_EQ(cleared, "C0000  FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF\r\n");
  image.StoreAt(0xFFFF0, 0x0A);
  EXPECT_EQ(FormatDumpLine(image, 0xFFFF).substr(0, 10), "FFFF0  0A ");
  // Each column label stands over the first digit of its byte.
  EXPECT_EQ(kDumpHeading.find('0'), cleared.find("FF"));
}

} // namespace
