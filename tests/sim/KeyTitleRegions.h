#pragma once
// The radio's one-touch keys and opening title as it keeps them, for tests to preset and read
// back. Written from the radio's layout on its own, so a misreading in the program cannot be
// shared by the radio:
//
//   one-touch  0x00180..0x0019A  key k (0..8) at 0x00180 + 3k: bank number (0xFF: no setting),
//                                channel within the bank, 0x00
//   title      0x001A0..0x001C1  16 character codes of two bytes, low byte first (a single-byte
//                                character has the high byte 0x00; 0x0000 = no character),
//                                then the slide flag: 00 00 off, 11 11 on

#include "tests/sim/CloneRadio.h"

#include <array>
#include <cstdint>

namespace sim {

inline constexpr int kRadioKeyCount = 9;
inline constexpr std::uint32_t kRadioKeyBase = 0x00180;
inline constexpr std::uint32_t kRadioTitleBase = 0x001A0;
inline constexpr int kRadioTitleCodes = 16;
inline constexpr std::uint8_t kRadioKeyNotSet = 0xFF;

struct RadioKey {
  std::uint8_t bank = kRadioKeyNotSet;
  std::uint8_t channel = 0;
  bool operator==(const RadioKey &) const = default;
};
using RadioKeys = std::array<RadioKey, kRadioKeyCount>;

struct RadioTitle {
  std::array<std::uint16_t, kRadioTitleCodes> codes{}; // Shift-JIS codes, 0 = none
  bool slideOn = false;
  bool operator==(const RadioTitle &) const = default;
};

void putKeys(CloneRadio &radio, const RadioKeys &keys);
RadioKeys keysIn(const CloneRadio &radio);
void putTitle(CloneRadio &radio, const RadioTitle &title);
RadioTitle titleIn(const CloneRadio &radio);

// A radio fresh from the factory: no key set, no title.
RadioKeys factoryKeys();
void putFactoryKeysAndTitle(CloneRadio &radio);

} // namespace sim
