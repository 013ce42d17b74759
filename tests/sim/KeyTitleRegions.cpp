/*
 * Writes and reads the one-touch key and title regions of the simulated radio's memory byte by
 * byte. putKeys and keysIn round-trip, as do putTitle and titleIn, though the key's trailing 0x00
 * is only ever written and only the first slide byte is read back.
 */
#include "tests/sim/KeyTitleRegions.h"

namespace sim {

namespace {

// Three bytes per key, so nine keys take 27 bytes, 0x00180 to 0x0019A.
constexpr int kKeyBytes = 3;
constexpr int kTitleCodeBytes = 2 * kRadioTitleCodes;
constexpr std::uint8_t kSlideOnByte = 0x11;

} // namespace

void putKeys(CloneRadio &radio, const RadioKeys &keys) {
  std::vector<std::uint8_t> bytes;
  for (const RadioKey &k : keys) {
    bytes.push_back(k.bank);
    bytes.push_back(k.channel);
    bytes.push_back(0x00);
  }
  radio.setMemory(kRadioKeyBase, bytes);
}

RadioKeys keysIn(const CloneRadio &radio) {
  const auto bytes = radio.memory(kRadioKeyBase, kKeyBytes * kRadioKeyCount);
  RadioKeys keys;
  for (int k = 0; k < kRadioKeyCount; ++k)
    keys[k] = {bytes[kKeyBytes * k], bytes[kKeyBytes * k + 1]};
  return keys;
}

void putTitle(CloneRadio &radio, const RadioTitle &title) {
  std::vector<std::uint8_t> bytes;
  for (const std::uint16_t code : title.codes) {
    bytes.push_back(static_cast<std::uint8_t>(code & 0xFF));
    // Low byte first: code 0x8140 is stored as 0x40, 0x81.
    bytes.push_back(static_cast<std::uint8_t>(code >> 8));
  }
  bytes.push_back(title.slideOn ? kSlideOnByte : 0x00);
  // The region written is 32 code bytes plus two flag bytes.
  bytes.push_back(title.slideOn ? kSlideOnByte : 0x00);
  radio.setMemory(kRadioTitleBase, bytes);
}

RadioTitle titleIn(const CloneRadio &radio) {
  const auto bytes = radio.memory(kRadioTitleBase, kTitleCodeBytes + 2);
  RadioTitle title;
  for (int i = 0; i < kRadioTitleCodes; ++i)
    title.codes[i] = static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  // Only the first flag byte decides, and any value but 0x11 reads as off.
  title.slideOn = bytes[kTitleCodeBytes] == kSlideOnByte;
  return title;
}

RadioKeys factoryKeys() {
  // Each default key has bank 0xFF and channel 0.
  return RadioKeys{};
}

void putFactoryKeysAndTitle(CloneRadio &radio) {
  putKeys(radio, factoryKeys());
  putTitle(radio, RadioTitle{});
}

} // namespace sim
