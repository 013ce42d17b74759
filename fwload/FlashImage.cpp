#include "fwload/FlashImage.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace fwload {

namespace {

std::size_t LineIndex(std::uint32_t line) {
  return line - kFirstLine;
}

std::string UpperHex(std::uint64_t value, int minDigits) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%0*llX", minDigits, static_cast<unsigned long long>(value));
  return buffer;
}

} // namespace

int HexDigitValue(char c) {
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

bool FlashImage::StoreByte(std::uint32_t line, std::uint32_t column, std::uint8_t value) {
  if (!IsImageLine(line) || column >= kLineBytes)
    return false;
  if (value < kErasedByte)
    used_[LineIndex(line)] = true;
  lines_[LineIndex(line)][column] = value;
  ++storedBytes_;
  return true;
}

std::uint8_t FlashImage::Byte(std::uint32_t line, std::uint32_t column) const {
  return lines_.at(LineIndex(line)).at(column);
}

const FlashLine &FlashImage::Line(std::uint32_t line) const {
  return lines_.at(LineIndex(line));
}

bool FlashImage::LineUsed(std::uint32_t line) const {
  return used_.at(LineIndex(line));
}

std::size_t FlashImage::UsedLineCount() const {
  return static_cast<std::size_t>(std::count(used_.begin(), used_.end(), true));
}

bool BlockHoldsData(const FlashImage &image, std::uint32_t firstLine) {
  for (std::uint32_t line = firstLine; line < firstLine + kBlockLines; ++line)
    if (FlashImage::IsImageLine(line) && image.LineUsed(line))
      return true;
  return false;
}

std::vector<std::uint32_t> BlocksToProgram(const FlashImage &image, bool bootBlockMode) {
  std::vector<std::uint32_t> blocks;
  for (std::uint32_t line = kFirstLine; line <= LastProgramLine(bootBlockMode); line += kBlockLines)
    if (BlockHoldsData(image, line))
      blocks.push_back(line);
  return blocks;
}

bool holdsLineToProgram(const FlashImage &image, bool bootBlockMode) {
  for (std::uint32_t line = kFirstLine; line <= LastProgramLine(bootBlockMode); ++line)
    if (image.LineUsed(line))
      return true;
  return false;
}

std::string LineAddressText(std::uint32_t line) {
  return UpperHex(line, 1) + "0";
}

std::uint64_t ReadHexAddressText(std::string_view text) {
  constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint32_t>::max();
  std::uint64_t value = 0;
  for (char c : text) {
    if (c == ' ')
      continue;
    const int digit = HexDigitValue(c);
    if (digit < 0)
      break;
    value = std::min<std::uint64_t>(value * 16 + static_cast<unsigned>(digit), kSaturated);
  }
  return value;
}

std::uint32_t ImageByteSum(const FlashImage &image, std::uint64_t first, std::uint64_t last) {
  first = std::max<std::uint64_t>(first, kFirstAddress);
  last = std::min<std::uint64_t>(last, kLastAddress);
  std::uint32_t sum = 0;
  for (std::uint64_t address = first; address <= last; ++address)
    sum += image.At(static_cast<std::uint32_t>(address));
  return sum;
}

std::string FormatCheckSum(std::uint32_t sum) {
  return UpperHex(sum, 1);
}

std::string FormatDumpLine(const FlashImage &image, std::uint32_t line) {
  std::string text = UpperHex(std::uint64_t{line} * kLineBytes, 5) + " ";
  for (std::uint8_t byte : image.Line(line))
    text += " " + UpperHex(byte, 2);
  return text + "\r\n";
}

} // namespace fwload
