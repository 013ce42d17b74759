/*
 * Builds, writes and reads the settings, write-protect and DTMF regions of the simulated radio's
 * memory. factorySettings starts from zeros and sets the listed bytes; dtmfBlock encodes DTMF
 * parts into the block's byte layout. The preset functions check the length before writing
 * anything, and the read functions return the raw bytes. presetFactorySettingsRegions combines all
 * three into a factory-fresh radio.
 */
#include "tests/sim/SettingsRegion.h"

#include <stdexcept>

namespace sim {

namespace {

// Fills unused positions of a DTMF memory; it is one above the highest character code, so it never
// matches a character.
constexpr std::uint8_t kEmptyPosition = 0x11;
constexpr std::size_t kMemoryLength = 16;

// Maps '0' to '9' to 0 to 9 and 'A' to 'D' to 0x0A to 0x0D; lowercase letters and any other
// character throw.
std::uint8_t dtmfCode(char c) {
  switch (c) {
  case '*':
    return 0x0E;
  case '#':
    return 0x0F;
  case '-':
    return 0x10;
  default:
    if (c >= '0' && c <= '9')
      return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'D')
      return static_cast<std::uint8_t>(0x0A + (c - 'A'));
    throw std::invalid_argument("no DTMF character");
  }
}

} // namespace

std::vector<std::uint8_t> factorySettings() {
  // Every byte not listed below stays 0x00.
  std::vector<std::uint8_t> image(kSettingsBytes, 0x00);
  // Byte and value of every setting that a new radio holds other than 0.
  const std::pair<int, std::uint8_t> values[] = {
      {0, 0xA5},  {9, 0x05},  {13, 0x01}, {14, 0x03},  {44, 0x01},  {46, 0x03},  {47, 0x02},
      {50, 0x01}, {51, 0x0C}, {53, 0x82}, {55, 0x02},  {56, 0x02},  {67, 0x01},  {68, 0x01},
      {81, 0x06}, {82, 0x08}, {96, 0x15}, {100, 0x05}, {118, 0x01}, {123, 0x01}, {132, 0x01}};
  for (const auto &[byte, value] : values)
    image[static_cast<std::size_t>(byte)] = value;
  return image;
}

void presetSettings(CloneRadio &radio, const std::vector<std::uint8_t> &image) {
  // A wrong size throws before setMemory, so the radio's memory is left untouched.
  if (image.size() != kSettingsBytes)
    throw std::invalid_argument("a settings image has 146 bytes");
  radio.setMemory(kSettingsAddress, image);
}

std::vector<std::uint8_t> settings(const CloneRadio &radio) {
  return radio.memory(kSettingsAddress, kSettingsBytes);
}

void presetWriteProtect(CloneRadio &radio, std::uint8_t value) {
  radio.setMemory(kWriteProtectByteAddress, {value});
}

std::vector<std::uint8_t> dtmfBlock(const DtmfBlockParts &parts) {
  std::vector<std::uint8_t> block = {parts.wait, parts.head, parts.burst};
  // Each memory is padded to 16 bytes: "12#" becomes 01 02 0F followed by 13 bytes of 0x11. The
  // total is 3 + 16 per memory + 2; this function does not check it, presetDtmf does.
  for (const std::string &memory : parts.memory) {
    if (memory.size() > kMemoryLength)
      throw std::invalid_argument("a DTMF memory holds 16 characters");
    for (const char c : memory)
      block.push_back(dtmfCode(c));
    block.insert(block.end(), kMemoryLength - memory.size(), kEmptyPosition);
  }
  block.push_back(parts.dialChannel);
  block.push_back(parts.pause);
  return block;
}

void presetDtmf(CloneRadio &radio, const std::vector<std::uint8_t> &block) {
  if (block.size() != kDtmfBlockBytes)
    throw std::invalid_argument("a DTMF block has 165 bytes");
  radio.setMemory(kDtmfBlockAddress, block);
}

std::vector<std::uint8_t> dtmf(const CloneRadio &radio) {
  return radio.memory(kDtmfBlockAddress, kDtmfBlockBytes);
}

void presetFactorySettingsRegions(CloneRadio &radio) {
  presetSettings(radio, factorySettings());
  // A factory radio has its write-protect byte at 0x00.
  presetWriteProtect(radio, 0x00);
  presetDtmf(radio, dtmfBlock(DtmfBlockParts{}));
}

} // namespace sim
