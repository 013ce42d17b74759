#pragma once
// The radio's channel records as the clone radio keeps them, written from the radio's layout:
// record n (1..1,623) is 64 bytes at 01200 + 64 x (n - 1).

#include "tests/sim/CloneRadio.h"

#include <cstdint>
#include <vector>

namespace sim {

inline constexpr std::uint32_t kFirstChannelRecordAddress = 0x01200;
inline constexpr std::size_t kChannelRecordBytes = 64;
inline constexpr int kChannelRecordCount = 1623;

std::vector<std::uint8_t> channelRecord(const CloneRadio &radio, int record);
// Every channel record filled with one byte value.
void presetChannelRecords(CloneRadio &radio, std::uint8_t fill);

} // namespace sim
