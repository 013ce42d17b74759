/*
 * Maps 1-based record numbers onto fixed-size slots in the clone radio's memory, so tests can read
 * one channel record or preset all of them.
 */
#include "tests/sim/ChannelRecords.h"

namespace sim {

namespace {

std::uint32_t recordAddress(int record) {
  // Record 3 starts at 0x01200 + 64 x 2 = 0x01280.
  return kFirstChannelRecordAddress +
         static_cast<std::uint32_t>(kChannelRecordBytes * static_cast<std::size_t>(record - 1));
}

} // namespace

std::vector<std::uint8_t> channelRecord(const CloneRadio &radio, int record) {
  return radio.memory(recordAddress(record), kChannelRecordBytes);
}

void presetChannelRecords(CloneRadio &radio, std::uint8_t fill) {
  // A single write of 64 x 1,623 = 103,872 bytes covers every record.
  radio.setMemory(kFirstChannelRecordAddress,
                  std::vector<std::uint8_t>(kChannelRecordBytes * kChannelRecordCount, fill));
}

} // namespace sim
