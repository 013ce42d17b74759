#pragma once
// The radio's settings regions as the clone radio keeps them, written from the radio's layout:
// the 146-byte set-mode image at 00000, the write-protect byte at 1FE01 and the 165-byte DTMF
// block at 01100 (wait, first-digit and burst time; ten memories of sixteen codes, 0x11 for an
// empty position; the dial channel 1..9; the pause time).

#include "tests/sim/CloneRadio.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

inline constexpr std::uint32_t kSettingsAddress = 0x00000;
inline constexpr std::size_t kSettingsBytes = 146;
inline constexpr std::uint32_t kWriteProtectByteAddress = 0x1FE01;
inline constexpr std::uint32_t kDtmfBlockAddress = 0x01100;
inline constexpr std::size_t kDtmfBlockBytes = 165;

// The settings image of a radio as it leaves the factory.
std::vector<std::uint8_t> factorySettings();
void presetSettings(CloneRadio &radio, const std::vector<std::uint8_t> &image);
std::vector<std::uint8_t> settings(const CloneRadio &radio);

void presetWriteProtect(CloneRadio &radio, std::uint8_t value);

// A DTMF block from its parts; memories as DTMF characters ("0"-"9", "A"-"D", "*", "#", "-").
struct DtmfBlockParts {
  std::array<std::string, 10> memory{};
  std::uint8_t wait = 1;
  std::uint8_t head = 5;
  std::uint8_t burst = 5;
  std::uint8_t dialChannel = 1; // 1..9 as the radio stores it
  std::uint8_t pause = 2;
};
std::vector<std::uint8_t> dtmfBlock(const DtmfBlockParts &parts);
void presetDtmf(CloneRadio &radio, const std::vector<std::uint8_t> &block);
std::vector<std::uint8_t> dtmf(const CloneRadio &radio);

// The factory settings, write protect off and empty DTMF memories with dial channel 1.
void presetFactorySettingsRegions(CloneRadio &radio);

} // namespace sim
