#include "fwload/SRecord.h"

#include <array>

namespace fwload {

namespace {

// Where the fields of S1/S2/S3 records lie (0-based character positions).
constexpr std::size_t kTypePos = 1;
constexpr std::size_t kCountPos = 2;
constexpr std::size_t kAddressPos = 4;

struct DataRecordLayout {
  std::size_t addressDigits; // the last digit is the byte within the line
};
constexpr std::array<DataRecordLayout, 4> kLayouts{{{0}, {4}, {6}, {8}}};

bool isDataRecordType(char type) {
  return type >= '1' && type <= '3';
}

// An S-record line is "S", the type, two count digits and count bytes as pairs.
bool lengthMatchesCount(std::string_view line, std::uint32_t count) {
  return line.size() == kAddressPos + 2 * std::size_t{count};
}

// Count, address, data and checksum bytes together sum to 0xFF (modulo 256).
bool checksumMatches(std::string_view line, std::uint32_t count) {
  std::uint32_t sum = 0;
  for (std::size_t k = 0; k <= count; ++k)
    sum += readHexField(line, kCountPos + 2 * k, 2);
  return (sum & 0xFF) == 0xFF;
}

} // namespace

std::uint32_t readHexField(std::string_view line, std::size_t position, std::size_t length) {
  std::uint32_t value = 0;
  for (std::size_t i = position; i < position + length && i < line.size(); ++i) {
    const int digit = hexDigitValue(line[i]);
    if (digit < 0)
      break;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

ParseResult ParseMotLine(std::string_view line, FlashImage &image) {
  if (line.empty() || line[0] != 'S')
    return ParseCode::kNoStartMark;
  const char type = line.size() > kTypePos ? line[kTypePos] : '0';
  if (!isDataRecordType(type))
    return ParseCode::kAccepted; // header, count and start records carry nothing to store

  const std::uint32_t count = readHexField(line, kCountPos, 2);
  if (!lengthMatchesCount(line, count))
    return ParseCode::kLengthMismatch;
  if (!checksumMatches(line, count))
    return ParseCode::kBadChecksum;

  const std::size_t addressDigits = kLayouts[static_cast<std::size_t>(type - '0')].addressDigits;
  const std::size_t addressBytes = addressDigits / 2;
  if (count <= addressBytes + 1)
    return ParseCode::kAccepted; // address and checksum only
  const std::uint32_t dataBytes = count - static_cast<std::uint32_t>(addressBytes) - 1;
  // All address digits but the last give the line, the last one the byte within it.
  const std::uint32_t startLine = readHexField(line, kAddressPos, addressDigits - 1);
  const std::uint32_t startByte = readHexField(line, kAddressPos + addressDigits - 1, 1);
  const std::uint32_t start = startLine * kLineBytes + startByte;
  const std::uint64_t end = std::uint64_t{start} + dataBytes - 1;
  // Refuse the whole record before storing anything, so a refused line leaves no trace.
  if (!FlashImage::isImageAddress(start) || end > kLastAddress)
    return kOutOfImage;

  const std::size_t dataPos = kAddressPos + addressDigits;
  for (std::uint32_t k = 0; k < dataBytes; ++k)
    image.storeAt(start + k, static_cast<std::uint8_t>(readHexField(line, dataPos + 2 * k, 2)));
  return ParseCode::kAccepted;
}

} // namespace fwload
