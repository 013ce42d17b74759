#pragma once
// The radio's bank sizes and bank-link groups as it keeps them, for tests to preset and read
// back. Written from the radio's layout on its own, so a misreading in the program cannot be
// shared by the radio:
//
//   bank block  0x00200..0x0027F  bank j (0..49) as a 16-bit word, low byte first, at
//                                 0x00200 + 2j; then seven fixed words 100, 200, 100, 3, 100,
//                                 100, 20 at 0x00264; zero bytes up to 0x0027F
//   groups      0x00100..0x00157  group g (0..10) at 0x00100 + 8g: byte m (0..5) holds banks
//                                 8m..8m+7 from bit 7 down; byte 6 bit 7 = bank 48, bit 6 =
//                                 bank 49; byte 7 unused

#include "tests/sim/CloneRadio.h"

#include <array>
#include <cstdint>

namespace sim {

inline constexpr int kRadioBankCount = 50;
inline constexpr int kRadioGroupCount = 11;
inline constexpr std::uint32_t kRadioBankBase = 0x00200;
inline constexpr std::uint32_t kRadioGroupBase = 0x00100;
inline constexpr std::array<std::uint16_t, 7> kRadioBankFixedWords = {100, 200, 100, 3,
                                                                      100, 100, 20};

using RadioBankWords = std::array<std::uint16_t, kRadioBankCount>;
using RadioGroups = std::array<std::array<bool, kRadioBankCount>, kRadioGroupCount>;
using RadioGroupRecord = std::array<std::uint8_t, 8>;

// The whole bank block: the sizes as words, the fixed words and the zero tail.
void putBankSizes(CloneRadio &radio, const RadioBankWords &sizes);
// One bank's word as it stands, e.g. 0xF3E8 (bytes E8 F3) or a size above 1,000.
void putBankWord(CloneRadio &radio, int bank, std::uint16_t word);
RadioBankWords bankWordsIn(const CloneRadio &radio);
std::array<std::uint16_t, 7> bankFixedWordsIn(const CloneRadio &radio);
// Banks 0 to 9 at 100, the rest 0: a radio fresh from the factory.
RadioBankWords factoryBankSizes();
// The bank block of a radio fresh from the factory (radiosim --factory).
void putFactoryBankSizes(CloneRadio &radio);

void putGroups(CloneRadio &radio, const RadioGroups &groups);
RadioGroups groupsIn(const CloneRadio &radio);
void putGroupRecord(CloneRadio &radio, int group, const RadioGroupRecord &record);
RadioGroupRecord groupRecordIn(const CloneRadio &radio, int group);

} // namespace sim
