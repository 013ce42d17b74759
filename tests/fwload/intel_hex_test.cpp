// ParseHexLine: every code, the order of the tests, and the extended segment address.

#include "RecordLines.h"
#include "fwload/IntelHex.h"

#include <gtest/gtest.h>

using namespace fwload;
using fwload_test::Bytes;
using fwload_test::hexRecordLine;
using fwload_test::wrongSum;

namespace {

// Record types as written in a line's type field: data, end of file, extended segment address and
// start segment address.
constexpr unsigned kData = 0, kEof = 1, kSegment = 2, kStartSegment = 3;

// A type 2 record at offset 0 whose two data bytes are the segment, high byte first, so 0xC000
// gives C0 then 00.
std::string segment(std::uint32_t segment) {
  return hexRecordLine(kSegment, 0, {std::uint8_t(segment >> 8), std::uint8_t(segment)});
}

// The cases follow the order in which the parser tests a line, so each line stops at the first
// test it fails: a wrong checksum on a record that runs past its line reports kRunsPastLine, not
// kBadChecksum.
TEST(ParseHexLine, OutcomesInTheOrderOfTheTests) {
  // Each case runs after a segment record for 0xC000, so offset 0x0000 is flash address 0xC0000.
  const std::string data16 = hexRecordLine(kData, 0x0010, Bytes(16));
  // result is what ParseHexLine returns, stored is the byte count the image then holds, and why
  // names the case in a failure message.
  struct Case {
    std::string line;
    ParseResult result;
    std::size_t stored;
    const char *why;
  } cases[] = {
      {"", ParseCode::kNoStartMark, 0, "empty line"},
      {"S2080C000001020304DD", ParseCode::kNoStartMark, 0, "an S-record"},
      {" " + data16, ParseCode::kNoStartMark, 0, "leading blank"},
      {":00000001FF", ParseCode::kAccepted, 0, "end of file"},
      {":00000001ff", ParseCode::kShortLine, 0, "end of file in lower case"},
      {":00000001FF ", ParseCode::kShortLine, 0, "end of file with a trailing blank"},
      {":0000000000", ParseCode::kShortLine, 0, "short data record"},
      {":", ParseCode::kShortLine, 0, "only the colon"},
      {":11" + data16.substr(3), ParseCode::kCountAbove16, 0, "count 0x11, before the length"},
      {data16.substr(0, data16.size() - 1), ParseCode::kLengthMismatch, 0, "one char missing"},
      {data16 + "0", ParseCode::kLengthMismatch, 0, "one char extra"},
      {hexRecordLine(0x10, 0x0000, Bytes(2)), ParseCode::kTypeNotZero, 0, "type 10"},
      {hexRecordLine(0x04, 0x0000, Bytes(2)), ParseCode::kTypeRefused, 0, "extended linear"},
      {hexRecordLine(0x05, 0x0000, Bytes(4)), ParseCode::kTypeRefused, 0, "start linear"},
      {hexRecordLine(0x09, 0x0000, Bytes(2)), ParseCode::kTypeRefused, 0, "type 09"},
      {wrongSum(hexRecordLine(kEof, 0x0000, Bytes(1))), ParseCode::kAccepted, 0,
       "end of file is not summed"},
      {wrongSum(hexRecordLine(kStartSegment, 0, Bytes(4))), ParseCode::kAccepted, 0,
       "start segment is not summed"},
      {wrongSum(segment(0xC000)), ParseCode::kBadChecksum, 0, "segment record is summed"},
      {hexRecordLine(kSegment, 0, Bytes(1)), ParseCode::kLengthMismatch, 0,
       "segment record with one byte"},
      {data16, ParseCode::kAccepted, 16, "16 bytes from the line's first byte"},
      {hexRecordLine(kData, 0x0011, Bytes(16)), ParseCode::kRunsPastLine, 0, "starts at byte 1"},
      {hexRecordLine(kData, 0x001F, Bytes(2)), ParseCode::kRunsPastLine, 0, "two at byte 15"},
      {hexRecordLine(kData, 0x001F, Bytes(1)), ParseCode::kAccepted, 1, "one at byte 15"},
      {wrongSum(data16), ParseCode::kBadChecksum, 0, "wrong checksum"},
      {wrongSum(hexRecordLine(kData, 0x0011, Bytes(16))), ParseCode::kRunsPastLine, 0,
       "line test before checksum"},
      {":1000100G" + data16.substr(9), ParseCode::kAccepted, 16,
       "a type digit that is none reads as data"},
  };
  // Each case gets a fresh image and context, fed the segment record first, so no case sees bytes
  // or a segment left behind by another.
  for (const Case &c : cases) {
    FlashImage image;
    HexContext context;
    // ParseHexLine returns 0 for an accepted line; every check against 0 in this file relies on
    // that.
    ASSERT_EQ(ParseHexLine(segment(0xC000), image, context), 0);
    EXPECT_EQ(ParseHexLine(c.line, image, context), c.result) << c.why << ": " << c.line;
    EXPECT_EQ(image.storedByteCount(), c.stored) << c.why << ": " << c.line;
  }
}

// A fresh context has no segment, so a data record's address is its 16-bit offset alone, at most
// 0xFFFF, below every line this image accepts.
TEST(ParseHexLine, DataOutsideTheImageWithoutASegment) {
  FlashImage image;
  HexContext context;
  // Without a segment record the 16-bit offset cannot reach line 0xC000.
  EXPECT_EQ(ParseHexLine(hexRecordLine(kData, 0xC000, Bytes(4)), image, context),
            ParseCode::kLineOutside);
  // The line test comes before the test of the record's end.
  EXPECT_EQ(ParseHexLine(hexRecordLine(kData, 0x0001, Bytes(16)), image, context),
            ParseCode::kLineOutside);
  // Segment 0x1000 puts offset 0 at 0x10000, which is still outside the image.
  ASSERT_EQ(ParseHexLine(segment(0x1000), image, context), 0);
  EXPECT_EQ(ParseHexLine(hexRecordLine(kData, 0x0000, Bytes(4)), image, context),
            ParseCode::kLineOutside);
  ASSERT_EQ(ParseHexLine(segment(0xF000), image, context), 0);
  // 0xF0000 + 0xFFF0 = 0xFFFF0: the last 16 bytes below 0x100000 are accepted whole.
  EXPECT_EQ(ParseHexLine(hexRecordLine(kData, 0xFFF0, Bytes(16)), image, context), 0);
  ASSERT_EQ(ParseHexLine(segment(0xFFFF), image, context), 0);
  EXPECT_EQ(ParseHexLine(hexRecordLine(kData, 0xFFF0, Bytes(16)), image, context),
            ParseCode::kLineOutside); // 0x10FFE0 lies above the image
  // Only the record under segment 0xF000 was stored; the rejected ones left the image untouched.
  EXPECT_EQ(image.storedByteCount(), 16u);
}

TEST(ParseHexLine, SegmentCarriesIntoTheLinesAfterIt) {
  FlashImage image;
  HexContext context;
  ASSERT_EQ(ParseHexLine(":02000002C0003C", image, context), 0); // 0xC000 x 16 = 0xC0000
  EXPECT_EQ(context.segment, 0xC000u);
  // The checks below expect Bytes(4, 0x30) to count up from its second argument: 0x30 to 0x33 land
  // at 0xC1238 to 0xC123B.
  ASSERT_EQ(ParseHexLine(hexRecordLine(kData, 0x1234, Bytes(4, 0x20)), image, context), 0);
  ASSERT_EQ(ParseHexLine(hexRecordLine(kData, 0x1238, Bytes(4, 0x30)), image, context), 0);
  EXPECT_EQ(image.at(0xC1234), 0x20);
  EXPECT_EQ(image.at(0xC123B), 0x33);
  EXPECT_TRUE(image.LineUsed(0xC123));
  // A new segment record replaces the old one rather than adding to it: offset 0 now means
  // 0xD0000.
  ASSERT_EQ(ParseHexLine(segment(0xD000), image, context), 0);
  ASSERT_EQ(ParseHexLine(hexRecordLine(kData, 0x0000, Bytes(1, 0x40)), image, context), 0);
  EXPECT_EQ(image.at(0xD0000), 0x40);
  // Lower-case digits read like upper-case ones.
  ASSERT_EQ(ParseHexLine(":01000100ab53", image, context), 0);
  EXPECT_EQ(image.at(0xD0001), 0xAB);
}

TEST(ParseHexLine, FFBytesAreStoredButLeaveTheLineUnused) {
  FlashImage image;
  HexContext context;
  ASSERT_EQ(ParseHexLine(segment(0xC000), image, context), 0);
  ASSERT_EQ(ParseHexLine(hexRecordLine(kData, 0x0040, std::vector<std::uint8_t>(4, 0xFF)), image,
                         context),
            0);
  EXPECT_EQ(image.storedByteCount(), 4u);
  EXPECT_FALSE(image.LineUsed(0xC004));
}

} // namespace
