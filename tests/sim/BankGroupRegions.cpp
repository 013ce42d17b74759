/*
 * Writes and reads the bank words and group bitmaps in a CloneRadio's memory at fixed addresses,
 * using only setMemory and memory. The bank block is always written whole: fifty low-byte-first
 * words, then the seven fixed words, with the rest of the 128 bytes zero. Group records are eight
 * bytes each. They are built bit by bit from the bool table, and groupsIn reads them back by the
 * same byte and bit mapping.
 */
#include "tests/sim/BankGroupRegions.h"

#include <algorithm>

namespace sim {

namespace {

constexpr std::uint32_t kBankBlockBytes = 128;
constexpr std::uint32_t kGroupRecordBytes = 8;
constexpr int kBanksPerByte = 8;
constexpr int kFullBytes = 6; // banks 0..47
constexpr int kLastByte = 6;  // banks 48 and 49 in bits 7 and 6

std::uint32_t groupAddress(int group) {
  return kRadioGroupBase + kGroupRecordBytes * static_cast<std::uint32_t>(group);
}

// Byte and bit of bank b within a group record.
int byteOfBank(int bank) {
  // Banks 0 to 47 fall in bytes 0 to 5 by division; banks 48 and 49 both share byte 6.
  return bank < kFullBytes * kBanksPerByte ? bank / kBanksPerByte : kLastByte;
}
int bitOfBank(int bank) {
  // Bits count down from 7: bank 9 is byte 1, bit 6, and bank 49 is byte 6, bit 6.
  return 7 - (bank < kFullBytes * kBanksPerByte ? bank % kBanksPerByte
                                                : bank - kFullBytes * kBanksPerByte);
}

} // namespace

void putBankSizes(CloneRadio &radio, const RadioBankWords &sizes) {
  // Fifty words fill bytes 0 to 99 and the seven fixed words fill 100 to 113, so bytes 114 to 127
  // stay zero.
  std::vector<std::uint8_t> block(kBankBlockBytes, 0x00);
  std::size_t at = 0;
  for (const std::uint16_t w : sizes) {
    // Low byte first: a size of 1,000 (0x03E8) is stored as E8 03.
    block[at++] = static_cast<std::uint8_t>(w & 0xFF);
    block[at++] = static_cast<std::uint8_t>(w >> 8);
  }
  for (const std::uint16_t w : kRadioBankFixedWords) {
    block[at++] = static_cast<std::uint8_t>(w & 0xFF);
    block[at++] = static_cast<std::uint8_t>(w >> 8);
  }
  radio.setMemory(kRadioBankBase, block);
}

void putBankWord(CloneRadio &radio, int bank, std::uint16_t word) {
  radio.setMemory(kRadioBankBase + 2 * static_cast<std::uint32_t>(bank),
                  {static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)});
}

RadioBankWords bankWordsIn(const CloneRadio &radio) {
  const auto bytes = radio.memory(kRadioBankBase, 2 * kRadioBankCount);
  RadioBankWords words{};
  for (int j = 0; j < kRadioBankCount; ++j)
    words[j] = static_cast<std::uint16_t>(bytes[2 * j] | bytes[2 * j + 1] << 8);
  return words;
}

std::array<std::uint16_t, 7> bankFixedWordsIn(const CloneRadio &radio) {
  // The fixed words start right after the fifty bank words, at byte 100 of the block.
  const auto bytes = radio.memory(kRadioBankBase + 2 * kRadioBankCount, 14);
  std::array<std::uint16_t, 7> words{};
  for (int i = 0; i < 7; ++i)
    words[i] = static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return words;
}

RadioBankWords factoryBankSizes() {
  RadioBankWords sizes{};
  for (int j = 0; j < 10; ++j)
    sizes[j] = 100;
  return sizes;
}

void putFactoryBankSizes(CloneRadio &radio) {
  putBankSizes(radio, factoryBankSizes());
}

void putGroups(CloneRadio &radio, const RadioGroups &groups) {
  for (int g = 0; g < kRadioGroupCount; ++g) {
    // The record starts zeroed, so a bank outside the group leaves its bit clear and byte 7 stays
    // zero.
    RadioGroupRecord record{};
    for (int b = 0; b < kRadioBankCount; ++b)
      if (groups[g][b])
        record[byteOfBank(b)] |= static_cast<std::uint8_t>(1 << bitOfBank(b));
    putGroupRecord(radio, g, record);
  }
}

RadioGroups groupsIn(const CloneRadio &radio) {
  RadioGroups groups{};
  for (int g = 0; g < kRadioGroupCount; ++g) {
    const RadioGroupRecord record = groupRecordIn(radio, g);
    for (int b = 0; b < kRadioBankCount; ++b)
      groups[g][b] = (record[byteOfBank(b)] >> bitOfBank(b) & 1) != 0;
  }
  return groups;
}

void putGroupRecord(CloneRadio &radio, int group, const RadioGroupRecord &record) {
  // All eight bytes are written, so byte 7 is overwritten too.
  radio.setMemory(groupAddress(group), std::vector<std::uint8_t>(record.begin(), record.end()));
}

RadioGroupRecord groupRecordIn(const CloneRadio &radio, int group) {
  const auto bytes = radio.memory(groupAddress(group), kGroupRecordBytes);
  RadioGroupRecord record{};
  std::copy(bytes.begin(), bytes.end(), record.begin());
  return record;
}

} // namespace sim
