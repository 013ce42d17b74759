// ParseMotLine: every outcome, the order of its tests, and where the bytes go.

#include "RecordLines.h"
#include "fwload/SRecord.h"

#include <gtest/gtest.h>

using namespace fwload;
using fwload_test::Bytes;
using fwload_test::sRecordLine;
using fwload_test::wrongSum;

namespace {

// The line with its last `n` characters dropped.
std::string cut(std::string line, std::size_t n) {
  // Callers pass 1 or 2, less than any line's length; with a larger n the unsigned difference
  // would wrap and substr would return the whole line.
  return line.substr(0, line.size() - n);
}

// Neighbouring cases fix the order of the checks: a lower-case "s" with a wrong sum gives
// kNoStartMark, a line two characters short with a wrong sum gives kLengthMismatch, and a wrong
// sum on S1 data outside the image gives kBadChecksum, so the start mark comes first, then length,
// then checksum, then range.
TEST(ParseMotLine, OutcomesInTheOrderOfTheTests) {
  const std::string good = sRecordLine('2', 0xC0000, Bytes(8));
  struct Case {
    std::string line;
    ParseResult result;
    // Only data records inside the image store bytes; a bare "S", a header whose sum is wrong and
    // the count and start records are accepted with nothing stored.
    std::size_t stored; // bytes the line stores
    const char *why;
  } cases[] = {
      {"", ParseCode::kNoStartMark, 0, "empty line"},
      {"s" + good.substr(1), ParseCode::kNoStartMark, 0, "lower-case s"},
      {" " + good, ParseCode::kNoStartMark, 0, "leading blank"},
      {"s" + wrongSum(good).substr(1), ParseCode::kNoStartMark, 0, "start mark before checksum"},
      {"S", ParseCode::kAccepted, 0, "only S"},
      {"S0030000FC", ParseCode::kAccepted, 0, "header"},
      {"S0030000FF", ParseCode::kAccepted, 0, "header with a wrong sum: not a data record"},
      {"S5030001FB", ParseCode::kAccepted, 0, "count record"},
      {"S705000C0000EE", ParseCode::kAccepted, 0, "start record"},
      {"S804000000FB", ParseCode::kAccepted, 0, "start record"},
      {"S9030000FC", ParseCode::kAccepted, 0, "start record"},
      {good, ParseCode::kAccepted, 8, "valid data record"},
      {cut(good, 1), ParseCode::kLengthMismatch, 0, "one character missing"},
      {good + "0", ParseCode::kLengthMismatch, 0, "one character extra"},
      {good + " ", ParseCode::kLengthMismatch, 0, "trailing blank"},
      {wrongSum(cut(good, 2)), ParseCode::kLengthMismatch, 0, "length before checksum"},
      {wrongSum(good), ParseCode::kBadChecksum, 0, "wrong checksum"},
      {wrongSum(sRecordLine('1', 0x1000, Bytes(4))), ParseCode::kBadChecksum, 0,
       "checksum before the image range"},
      {sRecordLine('1', 0xC000, Bytes(4)), kOutOfImage, 0, "S1 data never reaches the image"},
      {sRecordLine('2', 0xBFFFF, Bytes(2)), kOutOfImage, 0, "below the image"},
      {sRecordLine('2', 0xFFFF0, Bytes(17)), kOutOfImage, 0, "one byte past 0xFFFFF"},
      {sRecordLine('2', 0xFFFF0, Bytes(16)), ParseCode::kAccepted, 16, "ends at 0xFFFFF"},
      {sRecordLine('3', 0x100000, Bytes(1)), kOutOfImage, 0, "above the image"},
      {sRecordLine('2', 0xC0000, {}), ParseCode::kAccepted, 0, "address and checksum only"},
  };
  // Each case starts from a fresh image, so storedByteCount counts that line alone and a rejected
  // line must leave it at 0.
  for (const Case &c : cases) {
    FlashImage image;
    EXPECT_EQ(ParseMotLine(c.line, image), c.result) << c.why << ": " << c.line;
    EXPECT_EQ(image.storedByteCount(), c.stored) << c.why << ": " << c.line;
  }
}

TEST(ParseMotLine, RecordRunsAcrossLines) {
  FlashImage image;
  ASSERT_EQ(ParseMotLine(sRecordLine('2', 0xC0008, Bytes(32, 0x40)), image), 0);
  EXPECT_EQ(image.storedByteCount(), 32u);
  for (std::uint32_t c = 0; c < 8; ++c)
    EXPECT_EQ(image.byte(0xC000, c), 0xFF);
  EXPECT_EQ(image.byte(0xC000, 8), 0x40);
  EXPECT_EQ(image.byte(0xC001, 0), 0x48);
  EXPECT_EQ(image.byte(0xC002, 7), 0x5F);
  EXPECT_EQ(image.byte(0xC002, 8), 0xFF);
  EXPECT_TRUE(image.LineUsed(0xC000) && image.LineUsed(0xC001) && image.LineUsed(0xC002));
  EXPECT_FALSE(image.LineUsed(0xC003));
}

TEST(ParseMotLine, AllFFDataIsWrittenButLeavesLinesUnused) {
  FlashImage image;
  ASSERT_EQ(ParseMotLine(sRecordLine('2', 0xC0100, std::vector<std::uint8_t>(16, 0xFF)), image), 0);
  EXPECT_EQ(image.storedByteCount(), 16u);
  EXPECT_FALSE(image.LineUsed(0xC010));
}

TEST(ParseMotLine, S3AndLowerCaseDigitsStoreLikeS2) {
  FlashImage s2, s3, lower;
  const auto data = Bytes(20, 0xA0);
  std::string lowerLine = sRecordLine('2', 0xCABC3, data);
  // From index 2 on, past the "S2", every hex digit is lowered.
  for (std::size_t i = 2; i < lowerLine.size(); ++i)
    lowerLine[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lowerLine[i])));
  ASSERT_EQ(ParseMotLine(sRecordLine('2', 0xCABC3, data), s2), 0);
  ASSERT_EQ(ParseMotLine(sRecordLine('3', 0xCABC3, data), s3), 0);
  ASSERT_EQ(ParseMotLine(lowerLine, lower), 0);
  EXPECT_EQ(s2.at(0xCABC3), 0xA0);
  // 0xCABD6 is 0xCABC3 + 19, the last of the 20 bytes, which count up from 0xA0 to 0xB3.
  EXPECT_EQ(s2.at(0xCABD6), 0xB3);
  EXPECT_TRUE(s2 == s3);
  EXPECT_TRUE(s2 == lower);
}

TEST(ParseMotLine, GoldenLine) {
  // First data record of the built-in image: 32 bytes at 0xC0000.
  FlashImage image;
  ASSERT_EQ(ParseMotLine("S2240C000001BF996C0E2C33C8D134D64AB0FD1851D77DE0476CF5C258186CD7C0F4330"
                         "72A31",
                         image),
            0);
  EXPECT_EQ(image.at(0xC0000), 0x01);
  // 0xC001F is 0xC0000 + 31, the last of the 32 data bytes.
  EXPECT_EQ(image.at(0xC001F), 0x2A);
  EXPECT_EQ(image.storedByteCount(), 32u);
}

} // namespace
