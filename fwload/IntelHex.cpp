#include "fwload/IntelHex.h"

namespace fwload {

namespace {

// Fixed fields of an Intel HEX line (0-based character positions).
constexpr std::size_t kCountPos = 1;
constexpr std::size_t kOffsetPos = 3;   // four digits; the last is the byte within the line
constexpr std::size_t kTypeHighPos = 7; // must be '0'
constexpr std::size_t kTypeLowPos = 8;
constexpr std::size_t kDataPos = 9;
constexpr std::size_t kMinimumLength = 13;
constexpr std::size_t kFrameChars = 11; // ':', count, offset, type, checksum
constexpr std::uint32_t kMaxCount = 16;
constexpr std::uint32_t kSegmentBytes = 2;

enum RecordType : char {
  kData = '0',
  kEndOfFile = '1',
  kExtendedSegment = '2',
  kStartSegment = '3',
};

std::uint32_t dataByte(std::string_view line, std::uint32_t k) {
  return readHexField(line, kDataPos + 2 * std::size_t{k}, 2);
}

// Every byte from the count to the checksum sums to 0 modulo 256.
bool checksumMatches(std::string_view line) {
  std::uint32_t sum = 0;
  for (std::size_t pos = kCountPos; pos + 1 < line.size(); pos += 2)
    sum += readHexField(line, pos, 2);
  return (sum & 0xFF) == 0;
}

ParseResult storeSegment(std::string_view line, std::uint32_t count, HexContext &context) {
  if (count != kSegmentBytes)
    return ParseCode::kLengthMismatch;
  if (!checksumMatches(line))
    return ParseCode::kBadChecksum;
  context.segment = dataByte(line, 0) * 256 + dataByte(line, 1);
  return ParseCode::kAccepted;
}

ParseResult storeData(std::string_view line, std::uint32_t count, FlashImage &image,
                      const HexContext &context) {
  const std::uint32_t offset = readHexField(line, kOffsetPos, 4);
  const std::uint32_t address = context.segment * 16 + offset;
  const std::uint32_t lineNumber = address / kLineBytes;
  const std::uint32_t startByte = address % kLineBytes;
  if (!FlashImage::isImageLine(lineNumber))
    return ParseCode::kLineOutside;
  if (startByte > kLineBytes - 1)
    return ParseCode::kStartAbove15; // kept for the order of the tests; a digit never exceeds 15
  if (startByte + count > kLineBytes)
    return ParseCode::kRunsPastLine;
  if (!checksumMatches(line))
    return ParseCode::kBadChecksum;
  for (std::uint32_t k = 0; k < count; ++k)
    image.storeByte(lineNumber, startByte + k, static_cast<std::uint8_t>(dataByte(line, k)));
  return ParseCode::kAccepted;
}

} // namespace

ParseResult ParseHexLine(std::string_view line, FlashImage &image, HexContext &context) {
  if (line.empty() || line[0] != ':')
    return ParseCode::kNoStartMark;
  if (line.size() < kMinimumLength)
    return line == kHexEndOfFileLine ? ParseCode::kAccepted : ParseCode::kShortLine;
  const std::uint32_t count = readHexField(line, kCountPos, 2);
  if (count > kMaxCount)
    return ParseCode::kCountAbove16;
  if (line.size() != kFrameChars + 2 * std::size_t{count})
    return ParseCode::kLengthMismatch;
  if (line[kTypeHighPos] != '0')
    return ParseCode::kTypeNotZero;
  const char type = line[kTypeLowPos];
  // The type digit is read as a decimal digit: a character that is none reads as 0, data.
  if (type == kData || type < '0' || type > '9')
    return storeData(line, count, image, context);
  switch (type) {
  case kExtendedSegment:
    return storeSegment(line, count, context);
  case kEndOfFile:
  case kStartSegment:
    return ParseCode::kAccepted;
  default: // 04..09
    return ParseCode::kTypeRefused;
  }
}

} // namespace fwload
