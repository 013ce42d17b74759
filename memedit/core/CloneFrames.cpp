/*
 * Builds the clone protocol's commands as byte vectors and judges the radio's replies. framePrefix
 * gives "QX~F" and five address digits, to which readFrame adds the read letter and writeFrame the
 * write letter with two hex digits per data byte; each command ends with CR. Digits are picked
 * from a reply only by readReplyDataByte and readReplyLowChar.
 */
#include "memedit/core/CloneFrames.h"

#include <algorithm>
#include <string_view>

namespace memedit {

namespace {

constexpr std::string_view kIdText = "QX~QZ-K3E";
constexpr std::string_view kFramePrefix = "QX~F";
constexpr std::uint8_t kReadLetter = 'R';
constexpr std::uint8_t kWriteLetter = 'W';
constexpr std::size_t kIdentOkAt = 12;
constexpr std::size_t kWriteOkAfterEcho = 2;

// Prefix "QX~F" and the address digits, common to reads and writes.
Bytes framePrefix(std::uint32_t address) {
  Bytes frame(kFramePrefix.begin(), kFramePrefix.end());
  const auto digits = addressDigits(address);
  frame.insert(frame.end(), digits.begin(), digits.end());
  return frame;
}

bool hasOkAt(const Bytes &reply, std::size_t pos) {
  // Reads two bytes without a bounds check: each caller tests the reply's exact length first, and
  // && stops before this call on a wrong length.
  return reply[pos] == 'O' && reply[pos + 1] == 'K';
}

} // namespace

std::uint8_t hexDigit(int value) {
  value &= 0x0F;
  // Only the low four bits count: 0x3C gives 12, 'C'.
  return static_cast<std::uint8_t>(value < 10 ? '0' + value : 'A' + value - 10);
}

int hexDigitValue(std::uint8_t c) {
  // '7' (0x37) gives 7 and 'C' (0x43) gives 12.
  return c <= 0x40 ? c - 48 : c - 55;
}

std::array<std::uint8_t, 2> hexByte(std::uint8_t value) {
  return {hexDigit(value >> 4), hexDigit(value)};
}

std::array<std::uint8_t, kAddressDigits> addressDigits(std::uint32_t address) {
  std::array<std::uint8_t, kAddressDigits> digits{};
  // Fills from the last place back, so 0x1A2B3 becomes "1A2B3"; bits above the fifth digit are
  // dropped.
  for (int i = kAddressDigits - 1; i >= 0; --i) {
    digits[i] = hexDigit(static_cast<int>(address & 0x0F));
    address >>= 4;
  }
  return digits;
}

Bytes identCommand() {
  Bytes command(kIdText.begin(), kIdText.end());
  command.push_back(kCr);
  return command;
}

Bytes readFrame(std::uint32_t address) {
  Bytes frame = framePrefix(address);
  frame.push_back(kReadLetter);
  frame.push_back(kCr);
  return frame;
}

Bytes writeFrame(std::uint32_t address, const Bytes &data) {
  Bytes frame = framePrefix(address);
  // Sized up front to 11 + 2n bytes: two data bytes make a 15-byte frame.
  frame.reserve(writeFrameLength(data.size()));
  frame.push_back(kWriteLetter);
  for (const std::uint8_t byte : data) {
    const auto digits = hexByte(byte);
    frame.insert(frame.end(), digits.begin(), digits.end());
  }
  frame.push_back(kCr);
  return frame;
}

bool isAcceptedIdentReply(const Bytes &reply) {
  return reply.size() == kIdentReplyLength && hasOkAt(reply, kIdentOkAt);
}

bool isAcceptedReadReply(const Bytes &reply) {
  return reply.size() == kReadReplyLength && reply[kReadReplyLength - 2] == kCr &&
         reply[kReadReplyLength - 1] == kLf;
}

bool isAcceptedChannelReadReply(const Bytes &reply) {
  if (!isAcceptedReadReply(reply))
    return false;
  const auto first = reply.begin() + kReadReplyDataStart;
  // Checks bytes 13 to 140, the 128 digits of 64 data bytes; the two after them are the CR LF
  // already tested.
  return std::all_of(first, first + 2 * kReadReplyDataBytes, [](std::uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
  });
}

bool isAcceptedWriteReply(const Bytes &reply, std::size_t commandLength) {
  return reply.size() == writeReplyLength(commandLength) &&
         hasOkAt(reply, commandLength + kWriteOkAfterEcho);
}

std::uint8_t readReplyDataByte(const Bytes &reply, int k) {
  // Data byte 0 comes from reply bytes 13 and 14, byte 63 from 139 and 140.
  const std::size_t pos = kReadReplyDataStart + 2 * static_cast<std::size_t>(k);
  return static_cast<std::uint8_t>(hexDigitValue(reply[pos]) * 16 + hexDigitValue(reply[pos + 1]));
}

std::uint8_t readReplyLowChar(const Bytes &reply, int k) {
  return reply[kReadReplyDataStart + 2 * static_cast<std::size_t>(k) + 1];
}

} // namespace memedit
