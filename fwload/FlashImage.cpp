#include "fwload/FlashImage.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace fwload {

namespace {

// Unsigned subtraction: a line below 0xC000 wraps to a huge index, which the at() calls reject.
std::size_t lineIndex(std::uint32_t line) {
  return line - kFirstLine;
}

std::string upperHex(std::uint64_t value, int minDigits) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%0*llX", minDigits, static_cast<unsigned long long>(value));
  return buffer;
}

} // namespace

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

FlashImage::FlashImage() {
  ClearFlashImage();
}

void FlashImage::ClearFlashImage() {
  FlashLine erased;
  erased.fill(kErasedByte);
  lines_.assign(kLineCount, erased);
  used_.assign(kLineCount, false);
  storedBytes_ = 0;
}

bool FlashImage::storeByte(std::uint32_t line, std::uint32_t column, std::uint8_t value) {
  if (!isImageLine(line) || column >= kLineBytes)
    return false;
  // Storing 0xFF does not mark the line used, but it still counts in storedBytes_.
  if (value < kErasedByte)
    used_[lineIndex(line)] = true;
  lines_[lineIndex(line)][column] = value;
  ++storedBytes_;
  return true;
}

std::uint8_t FlashImage::byte(std::uint32_t line, std::uint32_t column) const {
  return lines_.at(lineIndex(line)).at(column);
}

const FlashLine &FlashImage::line(std::uint32_t line) const {
  return lines_.at(lineIndex(line));
}

bool FlashImage::LineUsed(std::uint32_t line) const {
  return used_.at(lineIndex(line));
}

std::size_t FlashImage::usedLineCount() const {
  return static_cast<std::size_t>(std::count(used_.begin(), used_.end(), true));
}

bool blockHoldsData(const FlashImage &image, std::uint32_t firstLine) {
  for (std::uint32_t line = firstLine; line < firstLine + kBlockLines; ++line)
    if (FlashImage::isImageLine(line) && image.LineUsed(line))
      return true;
  return false;
}

std::vector<std::uint32_t> blocksToProgram(const FlashImage &image, bool bootBlockMode) {
  std::vector<std::uint32_t> blocks;
  // In normal mode the last block visited starts at 0xFEC0, so blocks from 0xFF00 on are skipped.
  for (std::uint32_t line = kFirstLine; line <= lastProgramLine(bootBlockMode); line += kBlockLines)
    if (blockHoldsData(image, line))
      blocks.push_back(line);
  return blocks;
}

bool holdsLineToProgram(const FlashImage &image, bool bootBlockMode) {
  for (std::uint32_t line = kFirstLine; line <= lastProgramLine(bootBlockMode); ++line)
    if (image.LineUsed(line))
      return true;
  return false;
}

std::string lineAddressText(std::uint32_t line) {
  return upperHex(line, 1) + "0";
}

std::uint64_t readHexAddressText(std::string_view text) {
  constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint32_t>::max();
  std::uint64_t value = 0;
  for (char c : text) {
    if (c == ' ')
      continue;
    const int digit = hexDigitValue(c);
    if (digit < 0)
      break;
    // Clamped after each digit: "c 00 0g1" reads C, 0, 0, 0, stops at g and gives 0xC000.
    value = std::min<std::uint64_t>(value * 16 + static_cast<unsigned>(digit), kSaturated);
  }
  return value;
}

std::uint32_t imageByteSum(const FlashImage &image, std::uint64_t first, std::uint64_t last) {
  // If clipping leaves first above last, the loop is skipped and the sum is 0.
  first = std::max<std::uint64_t>(first, kFirstAddress);
  last = std::min<std::uint64_t>(last, kLastAddress);
  std::uint32_t sum = 0;
  for (std::uint64_t address = first; address <= last; ++address)
    sum += image.at(static_cast<std::uint32_t>(address));
  return sum;
}

std::string formatCheckSum(std::uint32_t sum) {
  return upperHex(sum, 1);
}

std::string formatDumpLine(const FlashImage &image, std::uint32_t line) {
  std::string text = upperHex(std::uint64_t{line} * kLineBytes, 5) + " ";
  for (std::uint8_t byte : image.line(line))
    text += " " + upperHex(byte, 2);
  return text + "\r\n";
}

} // namespace fwload
