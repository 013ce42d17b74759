// ParseHexLine: every code, the order of the tests, and the extended segment address.

#include "RecordLines.h"
#include "fwload/IntelHex.h"

#include <gtest/gtest.h>

using namespace fwload;
using fwload_test::Bytes;
using fwload_test::HexRecordLine;
using fwload_test::WrongSum;

namespace {

constexpr unsigned kData = 0, kEof = 1, kSegment = 2, kStartSegment = 3;

std::string Segment(std::uint32_t segment) {
  return HexRecordLine(kSegment, 0, {std::uint8_t(segment >> 8), std::uint8_t(segment)});
}

TEST(ParseHexLine, OutcomesInTheOrderOfTheTests) {
  // Each case runs after a segment record for 0xC000, so offset 0x0000 is flash address 0xC0000.
  const std::string data16 = HexRecordLine(kData, 0x0010, Bytes(16));
  struct Case {
    std::string line;
    ParseResult result;
    std::size_t stored;
    const char *why;
  } cases[] = {
      {"", ParseCode::NoStartMark, 0, "empty line"},
      {"S2080C000001020304DD", ParseCode::NoStartMark, 0, "an S-record"},
      {" " + data16, ParseCode::NoStartMark, 0, "leading blank"},
      {":00000001FF", ParseCode::Accepted, 0, "end of file"},
      {":00000001ff", ParseCode::ShortLine, 0, "end of file in lower case"},
      {":00000001FF ", ParseCode::ShortLine, 0, "end of file with a trailing blank"},
      {":0000000000", ParseCode::ShortLine, 0, "short data record"},
      {":", ParseCode::ShortLine, 0, "only the colon"},
      {":11" + data16.substr(3), ParseCode::CountAbove16, 0, "count 0x11, before the length"},
      {data16.substr(0, data16.size() - 1), ParseCode::LengthMismatch, 0, "one char missing"},
      {data16 + "0", ParseCode::LengthMismatch, 0, "one char extra"},
      {HexRecordLine(0x10, 0x0000, Bytes(2)), ParseCode::TypeNotZero, 0, "type 10"},
      {HexRecordLine(0x04, 0x0000, Bytes(2)), ParseCode::TypeRefused, 0, "extended linear"},
      {HexRecordLine(0x05, 0x0000, Bytes(4)), ParseCode::TypeRefused, 0, "start linear"},
      {HexRecordLine(0x09, 0x0000, Bytes(2)), ParseCode::TypeRefused, 0, "type 09"},
      {WrongSum(HexRecordLine(kEof, 0x0000, Bytes(1))), ParseCode::Accepted, 0,
       "end of file is not summed"},
      {WrongSum(HexRecordLine(kStartSegment, 0, Bytes(4))), ParseCode::Accepted, 0,
       "start segment is not summed"},
      {WrongSum(Segment(0xC000)), ParseCode::BadChecksum, 0, "segment record is summed"},
      {HexRecordLine(kSegment, 0, Bytes(1)), ParseCode::LengthMismatch, 0,
       "segment record with one byte"},
      {data16, ParseCode::Accepted, 16, "16 bytes from the line's first byte"},
      {HexRecordLine(kData, 0x0011, Bytes(16)), ParseCode::RunsPastLine, 0, "starts at byte 1"},
      {HexRecordLine(kData, 0x001F, Bytes(2)), ParseCode::RunsPastLine, 0, "two at byte 15"},
      {HexRecordLine(kData, 0x001F, Bytes(1)), ParseCode::Accepted, 1, "one at byte 15"},
      {WrongSum(data16), ParseCode::BadChecksum, 0, "wrong checksum"},
      {WrongSum(HexRecordLine(kData, 0x0011, Bytes(16))), ParseCode::RunsPastLine, 0,
       "line test before checksum"},
      {":1000100G" + data16.substr(9), ParseCode::Accepted, 16,
       "a type digit that is none reads as data"},
  };
  for (const Case &c : cases) {
    FlashImage image;
    HexContext context;
    ASSERT_EQ(ParseHexLine(Segment(0xC000), image, context), 0);
    EXPECT_EQ(ParseHexLine(c.line, image, context), c.result) << c.why << ": " << c.line;
    EXPECT_EQ(image.StoredByteCount(), c.stored) << c.why << ": " << c.line;
  }
}

TEST(ParseHexLine, DataOutsideTheImageWithoutASegment) {
  FlashImage image;
  HexContext context;
  // Without a segment record the 16-bit offset cannot reach line 0xC000.
  EXPECT_EQ(ParseHexLine(HexRecordLine(kData, 0xC000, Bytes(4)), image, context),
            ParseCode::LineOutside);
  // The line test comes before the test of the record's end.
  EXPECT_EQ(ParseHexLine(HexRecordLine(kData, 0x0001, Bytes(16)), image, context),
            ParseCode::LineOutside);
  ASSERT_EQ(ParseHexLine(Segment(0x1000), image, context), 0);
  EXPECT_EQ(ParseHexLine(HexRecordLine(kData, 0x0000, Bytes(4)), image, context),
            ParseCode::LineOutside);
  ASSERT_EQ(ParseHexLine(Segment(0xF000), image, context), 0);
  EXPECT_EQ(ParseHexLine(HexRecordLine(kData, 0xFFF0, Bytes(16)), image, context), 0);
  ASSERT_EQ(ParseHexLine(Segment(0xFFFF), image, context), 0);
  EXPECT_EQ(ParseHexLine(HexRecordLine(kData, 0xFFF0, Bytes(16)), image, context),
            ParseCode::LineOutside); // 0x10FFE0 lies above the image
  EXPECT_EQ(image.StoredByteCount(), 16u);
}

TEST(ParseHexLine, SegmentCarriesIntoTheLinesAfterIt) {
  FlashImage image;
  HexContext context;
  ASSERT_EQ(ParseHexLine(":02000002C0003C", image, context), 0); // 0xC000 x 16 = 0xC0000
  EXPECT_EQ(context.segment, 0xC000u);
  ASSERT_EQ(ParseHexLine(HexRecordLine(kData, 0x1234, Bytes(4, 0x20)), image, context), 0);
  ASSERT_EQ(ParseHexLine(HexRecordLine(kData, 0x1238, Bytes(4, 0x30)), image, context), 0);
  EXPECT_EQ(image.At(0xC1234), 0x20);
  EXPECT_EQ(image.At(0xC123B), 0x33);
  EXPECT_TRUE(image.LineUsed(0xC123));
  ASSERT_EQ(ParseHexLine(Segment(0xD000), image, context), 0);
  ASSERT_EQ(ParseHexLine(HexRecordLine(kData, 0x0000, Bytes(1, 0x40)), image, context), 0);
  EXPECT_EQ(image.At(0xD0000), 0x40);
  // Lower-case digits read like upper-case ones.
  ASSERT_EQ(ParseHexLine(":01000100ab53", image, context), 0);
  EXPECT_EQ(image.At(0xD0001), 0xAB);
}

TEST(ParseHexLine, FFBytesAreStoredButLeaveTheLineUnused) {
  FlashImage image;
  HexContext context;
  ASSERT_EQ(ParseHexLine(Segment(0xC000), image, context), 0);
  ASSERT_EQ(ParseHexLine(HexRecordLine(kData, 0x0040, std::vector<std::uint8_t>(4, 0xFF)), image,
                         context),
            0);
  EXPECT_EQ(image.StoredByteCount(), 4u);
  EXPECT_FALSE(image.LineUsed(0xC004));
}

} // namespace
