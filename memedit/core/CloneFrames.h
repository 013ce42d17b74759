#pragma once
// Frames of the clone protocol and the rules by which a reply is accepted.
// Commands: "QX~" ... CR; numbers are upper-case hex digits; the radio echoes the command and
// then answers. Only the exact length and the fixed bytes of a reply are trusted.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace memedit {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kCr = 13;
inline constexpr std::uint8_t kLf = 10;
inline constexpr int kAddressDigits = 5;

inline constexpr std::size_t kIdCommandLength = 10;
inline constexpr std::size_t kIdentReplyLength = 16;
inline constexpr std::size_t kReadFrameLength = 11;
inline constexpr std::size_t kReadReplyLength = 143;
inline constexpr std::size_t kWriteFrameOverhead = 11; // "QX~F" + address + "W" + CR
inline constexpr std::size_t kWriteReplyExtra = 6;
// Reply byte of data byte k of a read reply (high digit; the low digit follows).
inline constexpr std::size_t kReadReplyDataStart = 13;
inline constexpr std::size_t kReadReplyDataBytes = 64;

inline constexpr std::size_t writeFrameLength(std::size_t dataBytes) {
  return kWriteFrameOverhead + 2 * dataBytes;
}
inline constexpr std::size_t writeReplyLength(std::size_t commandLength) {
  return commandLength + kWriteReplyExtra;
}

// 0..15 -> '0'..'9', 'A'..'F'.
std::uint8_t hexDigit(int value);
// The radio's digit rule: a code up to 0x40 is code - 48, above it code - 55. Not validated.
int hexDigitValue(std::uint8_t c);
// Two upper-case hex digits of a byte, high first.
std::array<std::uint8_t, 2> hexByte(std::uint8_t value);
// Five upper-case hex digits of an address (0x00000..0x1FFFF), most significant first.
std::array<std::uint8_t, kAddressDigits> addressDigits(std::uint32_t address);

// "QX~QZ-K3E" CR.
Bytes identCommand();
// "QX~F" address "R" CR (11 bytes).
Bytes readFrame(std::uint32_t address);
// "QX~F" address "W", two digits per data byte, CR (11 + 2n bytes).
Bytes writeFrame(std::uint32_t address, const Bytes &data);

bool isAcceptedIdentReply(const Bytes &reply);
bool isAcceptedReadReply(const Bytes &reply);
// A read of a channel record: an accepted read reply whose 128 data digits are all 0-9 or A-F.
// The record codec would turn any other character into a wrong value without a word.
bool isAcceptedChannelReadReply(const Bytes &reply);
bool isAcceptedWriteReply(const Bytes &reply, std::size_t commandLength);

// Data byte k (0..63) of a read reply, digits read by hexDigitValue (masked to a byte).
// The reply must be at least kReadReplyLength long.
std::uint8_t readReplyDataByte(const Bytes &reply, int k);
// The character of the low digit of data byte k.
std::uint8_t readReplyLowChar(const Bytes &reply, int k);

} // namespace memedit
