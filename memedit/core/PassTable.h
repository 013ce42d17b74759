#pragma once
// The frequency-sorted chain of the PASS channels in use, written to the radio in twelve frames.

#include "memedit/core/ChannelLayout.h"
#include "memedit/core/CloneFrames.h"
#include "memedit/core/MemRecordCodec.h"

#include <array>
#include <cstdint>
#include <string>

namespace memedit {

inline constexpr std::uint32_t kPassListAddress = 0x00C00;
inline constexpr int kPassRecordSize = 7;
inline constexpr int kPassRecordCount = 101; // 100 channels + the head
inline constexpr int kPassHead = 100;
inline constexpr int kPassListBytes = kPassRecordSize * kPassRecordCount; // 707
inline constexpr int kPassFrameCount = 12;
inline constexpr int kPassFrameDataBytes = 63;
inline constexpr int kPassLastFrameDataBytes = 14;
inline constexpr std::uint8_t kPassNone = 0xFF;

// What the table needs of one PASS row: its in-use flag and its column 1 text.
struct PassRowInput {
  bool inUse = false;
  std::string frequencyText;
};
using PassRows = std::array<PassRowInput, kPassCount>;

// One entry of the table. An entry in use is encoded from inUse, never from a marker value.
struct PassEntry {
  bool inUse = false;
  FrequencyParts frequency;
  std::uint8_t next = kPassNone; // next higher channel (head: the lowest)
  std::uint8_t prev = kPassNone; // next lower channel; the lowest holds its own number
};

struct PassTable {
  std::array<int, kPassCount> order{}; // PassOrder: channels in use by frequency, then 255
  int count = 0;
  std::array<PassEntry, kPassRecordCount> entries{};
};

PassTable buildPassTable(const PassRows &rows);
std::array<std::uint8_t, kPassRecordSize> encodePassRecord(const PassEntry &entry);
Bytes passListBytes(const PassTable &table); // 707 bytes
// Frame k (1..12): address 0x00C00 + 63 (k - 1); 137 bytes, frame 12 39 bytes.
std::uint32_t passFrameAddress(int k);
Bytes passListFrame(const PassTable &table, int k);
std::size_t passFrameReplyLength(int k); // 143, frame 12 45

} // namespace memedit
