#pragma once
// The radio's set-mode image (146 bytes in three blocks) and its codec, by the rows of the
// set-mode table: a read reply's digits into a block of the image, the image into the list
// positions of the boxes, and the boxes' positions (with the fixed and pass-through bytes)
// into a block's write frame. Standard C++ only.
//
// Every step checks all it needs before it gives a result, so a caller applies a whole result
// or nothing: a reply digit that is no upper-case hex digit, a byte that its box cannot show,
// or a box without a valid position is a refusal (std::nullopt / false), not half an update.

#include "memedit/core/CloneFrames.h"
#include "memedit/settings/SetModeTable.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace memedit {

using SettingImageBytes = std::array<std::uint8_t, kSettingImageSize>;

inline constexpr int kSetModeBlockCount = 3;
// Block 0 and 1 as given; any other number is block 2.
int setModeBlockIndex(int block);
int setModeBlockFirstByte(int block); // 0, 64, 128
int setModeBlockLength(int block);    // 64, 64, 18

// Bytes without a box and the constant a write sends in them.
struct FixedImageByte {
  int byte;
  std::uint8_t value;
};
const std::vector<FixedImageByte> &fixedImageBytes();
// Bytes without a box that a write sends back as last read: 1, 52, 71, 92, 143, 144.
const std::vector<int> &passThroughImageBytes();
// How many sources each byte of a write has (every entry should be 1).
std::array<int, kSettingImageSize> writeSourceCounts();

// True when `c` is one of the digits the radio sends: "0" to "9", "A" to "F".
bool isUpperHexDigit(std::uint8_t c);

// StoreSettingBlock: the block's bytes from a 143-byte read reply into the image. False, the
// image unchanged, when a digit the block uses is not an upper-case hex digit.
bool storeSettingBlock(SettingImageBytes &image, const Bytes &reply, int block);

// ShowSettingsImage: every box's position from the image. `current` supplies the positions of
// the boxes the image leaves alone ("Set Mode Exit", and a key-assignment box whose code is
// not in SetModeCodes). Nullopt when a byte has no position in its box.
std::optional<SetModePositions> positionsFromImage(const SettingImageBytes &image,
                                                   const SetModePositions &current);

// The data bytes of a block's write: boxes by their rules, fixed values, pass-through bytes
// from the image. Nullopt when a box the block takes a byte from has no valid position.
std::optional<Bytes> setModeBlockData(const SettingImageBytes &image,
                                      const SetModePositions &positions, int block);
// True when all three blocks can be built from these positions.
bool canWriteSetMode(const SettingImageBytes &image, const SetModePositions &positions);
// "QX~F", the block's address, "W", the data digits, CR (139, 139 or 47 bytes).
Bytes setModeWriteFrame(const Bytes &blockData, int block);

} // namespace memedit
