#pragma once
// The channel records the benchmarks preset in the simulated radio, and the check that the
// table after a read shows them.

#include "memedit/core/Form1.h"
#include "memedit/core/MemRecordCodec.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace bench {

inline constexpr std::uint32_t kRecordsBytes = 64 * memedit::kChannelCount;

// Two rows in three hold a channel, with a name on most; every third row is empty. Some PASS
// rows are in use, so the pass table has a chain to send.
inline memedit::Bytes radioRecords() {
  using namespace memedit;
  Bytes image(kRecordsBytes, 0x00);
  for (int row = 1; row <= kLastRow; ++row) {
    if (row % 3 == 0)
      continue;
    ChannelRow ch;
    ch.memUsed = 1;
    ch.stepIdx = static_cast<std::uint8_t>(row % kStepCount);
    ch.cells[kColFreq] = formatFrequency(144000000 + static_cast<std::uint32_t>(row % 400) * 12500);
    ch.cells[kColMode] = MemModeCode[row % 4];
    ch.cells[kColToneType] = MemToneTypeCode[row % 6];
    ch.cells[kColShift] = ShiftList[row % kShiftCount];
    ch.cells[kColShiftFreq] = "0.600MHz";
    ch.memName = row % 4 == 0 ? "" : "CH" + std::to_string(row) + "①";
    const MemRecordBytes record = encodeMemRecord(row, ch);
    std::copy(record.begin(), record.end(),
              image.begin() + (rowAddress(row) - kFirstRecordAddress));
  }
  return image;
}

// The table after a read shows every channel of the radio's image.
inline bool tableMatches(memedit::Form1 &form, const memedit::Bytes &image) {
  using namespace memedit;
  for (int row = 1; row <= kLastRow; ++row) {
    const std::size_t at = rowAddress(row) - kFirstRecordAddress;
    MemRecordBytes expected{};
    std::copy(image.begin() + at, image.begin() + at + kRecordSize, expected.begin());
    const ChannelRow shown = form.channelOfRow(row);
    if (shown.memUsed == 0 ? expected[0] != 0 : encodeMemRecord(row, shown) != expected)
      return false;
  }
  return true;
}

} // namespace bench
