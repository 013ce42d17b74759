// The built-in firmware image: its structure, checked record by record with the program's own
// parser, and its agreement with the generator that made it.

#include "fwload/BuiltInImage.h"
#include "fwload/FirmwareFile.h"
#include "fwload/SRecord.h"
#include "fwload/image/ImageGenerator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

using namespace fwload;

namespace {

// Start address and byte length of one S2 data record, read from the line's text.
struct DataRecord {
  std::uint32_t address;
  std::uint32_t length;
};

// Address and length of an S2 line, from its fields.
DataRecord readS2(std::string_view line) {
  // The count sits in the two digits at offset 2 and the address in the six at offset 4; the count
  // also covers three address bytes and the checksum, so count 36 means 36 - 4 = 32 data bytes.
  return {readHexField(line, 4, 6), readHexField(line, 2, 2) - 4};
}

class BuiltInImageTest : public ::testing::Test {
protected:
  // Each test gets a fresh image loaded from the built-in lines.
  void SetUp() override { loadBuiltInImage(image); }
  FlashImage image;
};

TEST_F(BuiltInImageTest, HeaderAndStartRecordsFrameTheDataRecords) {
  const auto lines = BuiltInLines();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(BuiltInLineCount));
  // 7,931 lines are one header, 7,929 data records and one start record.
  ASSERT_EQ(BuiltInLineCount, 7931);
  EXPECT_EQ(lines.front(), "S0030000FC");  // count 3, address 0000, no header data
  EXPECT_EQ(lines.back(), "S804000000FB"); // start address 000000
  for (std::size_t i = 1; i + 1 < lines.size(); ++i)
    ASSERT_EQ(lines[i].substr(0, 2), "S2") << "line " << i;
}

TEST_F(BuiltInImageTest, DataRecordsHaveTheStatedShape) {
  const auto lines = BuiltInLines();
  std::uint32_t full = 0, shortRecords = 0, lineStarts = 0, bytes = 0;
  std::uint32_t nextFree = 0;
  std::set<std::uint32_t> touchedLines;
  FlashImage scratch;
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    // The parser checks the count against the length and the checksum.
    ASSERT_EQ(ParseMotLine(lines[i], scratch), ParseCode::kAccepted) << "line " << i;
    const DataRecord record = readS2(lines[i]);
    // Each record must start at or after the end of the one before, so records ascend and no byte
    // is stored twice.
    ASSERT_GE(record.address, nextFree) << "line " << i << " not ascending or overlapping";
    nextFree = record.address + record.length;
    if (record.length == 32) {
      ++full;
      // S2, count, six address digits, 64 data digits and two checksum digits: 2 + 2 + 6 + 64 + 2
      // = 76 characters.
      EXPECT_EQ(lines[i].size(), 76u);
    } else {
      ASSERT_GE(record.length, 1u);
      ASSERT_LE(record.length, 31u);
      ++shortRecords;
    }
    lineStarts += record.address % 16 == 0 ? 1 : 0;
    bytes += record.length;
    for (std::uint32_t a = record.address; a < record.address + record.length; ++a)
      touchedLines.insert(a / 16);
  }
  // 7,817 + 112 = 7,929 records; the full ones hold 250,144 bytes and the short ones the remaining
  // 1,708 of 251,852.
  EXPECT_EQ(full, 7817u);
  EXPECT_EQ(shortRecords, 112u);
  EXPECT_EQ(lineStarts, 1464u);
  EXPECT_EQ(bytes, 251852u);
  EXPECT_EQ(readS2(lines[1]).address, 0xC0000u);
  EXPECT_EQ(nextFree, 0x100000u); // the last record ends at 0xFFFFF

  EXPECT_EQ(image.storedByteCount(), 251852u);
  EXPECT_EQ(image.usedLineCount(), 15746u);
  // usedLineCount must equal the number of 16-byte lines the records touch, and each touched line
  // must be marked used.
  EXPECT_EQ(touchedLines.size(), 15746u);
  for (std::uint32_t line : touchedLines)
    ASSERT_TRUE(image.LineUsed(line)) << std::hex << "line " << line << " touched but not used";
}

TEST_F(BuiltInImageTest, BlocksHoldingDataLeaveOutTheSixEmptyOnes) {
  std::vector<std::uint32_t> empty;
  std::uint32_t used = 0;
  for (std::uint32_t block = 0; block < kBlockCount; ++block) {
    if (blockHoldsData(image, blockFirstLine(block)))
      ++used;
    else
      empty.push_back(blockFirstLine(block) * kLineBytes);
  }
  // 250 used and six empty blocks make 256; without its flag, blocksToProgram leaves three more
  // out.
  EXPECT_EQ(used, 250u);
  EXPECT_EQ(empty,
            (std::vector<std::uint32_t>{0xF7400, 0xF7800, 0xF7C00, 0xFE400, 0xFE800, 0xFF800}));
  EXPECT_EQ(blocksToProgram(image, false).size(), 247u);
  EXPECT_EQ(blocksToProgram(image, true).size(), 250u);
}

TEST(BuiltInImageSource, CommittedFileMatchesTheGenerator) {
  std::string joined;
  for (std::string_view line : BuiltInLines()) {
    joined += line;
    joined += '\n';
  }
  // Every line, the last included, is followed by a newline, and the result must equal the
  // generator's text exactly.
  EXPECT_TRUE(joined == makeFirmwareImageText())
      << "fwload/image/firmware_E411.mot is out of date: regenerate it with fwload_make_image";
}

TEST(BuiltInImageSource, CommittedFileLoadsLikeTheBuiltInLines) {
  const std::filesystem::path file =
      std::filesystem::path(__FILE__).parent_path() / "../../fwload/image/firmware_E411.mot";
  // Run from outside the source tree, the file is absent and the test is skipped rather than
  // failed.
  if (!std::filesystem::exists(file))
    GTEST_SKIP() << "source tree not found at " << file;
  FlashImage fromFile, builtIn;
  loadBuiltInImage(builtIn);
  const FirmwareLoad load = LoadFirmwareFile(file, fromFile);
  EXPECT_TRUE(load.loaded);
  EXPECT_FALSE(load.message);
  EXPECT_EQ(load.lineNumber, 7931);
  EXPECT_TRUE(fromFile == builtIn);
}

} // namespace
