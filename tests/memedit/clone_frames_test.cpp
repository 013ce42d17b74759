/*
 * Checks the byte frames of the clone protocol: the hex digit conversions, the ident, read and
 * write commands, and the tests that accept or refuse a radio reply by its exact length and its
 * fixed bytes. Each reply is built as a run of blanks with only the checked places set, so a test
 * shows exactly which positions an acceptance function looks at.
 */
#include "memedit/core/CloneFrames.h"
#include "read_reply_support.h"

#include <gtest/gtest.h>

#include <string>

namespace memedit {
namespace {

using test::bytesOf;

TEST(CloneFrames, HexDigits) {
  EXPECT_EQ(hexDigit(0), '0');
  EXPECT_EQ(hexDigit(9), '9');
  EXPECT_EQ(hexDigit(10), 'A');
  EXPECT_EQ(hexDigit(15), 'F');
  EXPECT_EQ(hexDigitValue('0'), 0);
  EXPECT_EQ(hexDigitValue('9'), 9);
  EXPECT_EQ(hexDigitValue('A'), 10);
  EXPECT_EQ(hexDigitValue('F'), 15);
  EXPECT_EQ(hexByte(0x3E), (std::array<std::uint8_t, 2>{'3', 'E'}));
  const auto digits = addressDigits(0x1A780);
  EXPECT_EQ(std::string(digits.begin(), digits.end()), "1A780");
  // An address is always five upper-case hex digits, with leading zeros kept, as 0x00C3F shows.
  const auto low = addressDigits(0x00C3F);
  EXPECT_EQ(std::string(low.begin(), low.end()), "00C3F");
}

TEST(CloneFrames, Commands) {
  EXPECT_EQ(identCommand(), bytesOf("QX~QZ-K3E\r"));
  EXPECT_EQ(identCommand().size(), kIdCommandLength);
  EXPECT_EQ(readFrame(0x01200), bytesOf("QX~F01200R\r"));
  EXPECT_EQ(readFrame(0x1FE01), bytesOf("QX~F1FE01R\r"));
  // Each data byte becomes two hex digits after the W, so 00 FF 7A here, and the frame ends in CR.
  const Bytes write = writeFrame(0x00180, Bytes{0x00, 0xFF, 0x7A});
  EXPECT_EQ(write, bytesOf("QX~F00180W00FF7A\r"));
  EXPECT_EQ(write.size(), writeFrameLength(3));
  // 64 data bytes: 4 for QX~F, 5 for the address, 1 for W, 128 for the data and 1 for CR make 139.
  // The reply to a 139-byte write is six bytes longer, 145.
  EXPECT_EQ(writeFrameLength(64), 139u);
  EXPECT_EQ(writeReplyLength(139), 145u);
}

// A reply of the given length filled with blanks, with the fixed bytes placed.
Bytes reply(std::size_t length) {
  // Callers set the places under test themselves; all other bytes stay blank.
  return Bytes(length, ' ');
}

TEST(CloneFrames, IdentAcceptance) {
  // An accepted ident reply is exactly 16 bytes with OK at places 12 and 13. One byte more or
  // less, NG in place of OK, or OK moved by one place is refused.
  Bytes good = reply(16);
  good[12] = 'O';
  good[13] = 'K';
  EXPECT_TRUE(isAcceptedIdentReply(good));

  Bytes longer = good;
  longer.push_back('\n');
  EXPECT_FALSE(isAcceptedIdentReply(longer));
  EXPECT_FALSE(isAcceptedIdentReply(Bytes(good.begin(), good.end() - 1)));
  EXPECT_FALSE(isAcceptedIdentReply({}));
  Bytes ng = good;
  ng[12] = 'N';
  ng[13] = 'G';
  EXPECT_FALSE(isAcceptedIdentReply(ng));
  Bytes shifted = reply(16);
  shifted[13] = 'O';
  shifted[14] = 'K';
  EXPECT_FALSE(isAcceptedIdentReply(shifted));
}

TEST(CloneFrames, ReadAcceptanceAndData) {
  // A read reply is 143 bytes ending in CR LF, with the data as hex from place 13: byte 0 is
  // places 13 and 14, and byte 63 is places 13 + 2 × 63 = 139 and 140.
  Bytes good = reply(143);
  good[141] = kCr;
  good[142] = kLf;
  good[13] = 'A';
  good[14] = '5';
  good[139] = '0';
  good[140] = 'F';
  EXPECT_TRUE(isAcceptedReadReply(good));
  EXPECT_EQ(readReplyDataByte(good, 0), 0xA5);
  EXPECT_EQ(readReplyLowChar(good, 0), '5');
  EXPECT_EQ(readReplyDataByte(good, 63), 0x0F);

  Bytes longer = good;
  longer.push_back(kLf);
  EXPECT_FALSE(isAcceptedReadReply(longer));
  Bytes swapped = good;
  std::swap(swapped[141], swapped[142]);
  EXPECT_FALSE(isAcceptedReadReply(swapped));
  EXPECT_FALSE(isAcceptedReadReply(Bytes(good.begin(), good.end() - 1)));
}

TEST(CloneFrames, WriteAcceptance) {
  const std::size_t commandLength = 139;
  Bytes good = reply(145);
  good[141] = 'O';
  good[142] = 'K';
  // The reply length must match the command length, and OK sits four and three bytes before the
  // end: places 141 and 142 of 145, or 41 and 42 of 45.
  EXPECT_TRUE(isAcceptedWriteReply(good, commandLength));
  EXPECT_FALSE(isAcceptedWriteReply(good, 137)); // same bytes, other command: wrong length

  Bytes longer = good;
  longer.push_back(' ');
  EXPECT_FALSE(isAcceptedWriteReply(longer, commandLength));
  Bytes wrong = good;
  // A lower-case k is refused, so the match is case-sensitive.
  wrong[142] = 'k';
  EXPECT_FALSE(isAcceptedWriteReply(wrong, commandLength));

  Bytes pass12 = reply(45);
  pass12[41] = 'O';
  pass12[42] = 'K';
  EXPECT_TRUE(isAcceptedWriteReply(pass12, 39));
}

} // namespace
} // namespace memedit
