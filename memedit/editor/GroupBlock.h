#pragma once
// The bank-link groups (GroupMatrix: 11 groups by 50 banks) as the radio keeps them: eleven
// 8-byte records at 0x00100, moved in two blocks (groups 0 to 5 at 0x00100, 6 to 10 at
// 0x00130). Also the group grid's column rule. Standard C++ only.
//
// Group record:
//   byte m (0..5)  banks 8m .. 8m + 7, bank 8m + c in bit 7 - c
//   byte 6         bit 7 = bank 48, bit 6 = bank 49; bits 5..0 written 0, ignored on reading
//   byte 7         written 0, ignored on reading

#include "memedit/core/CloneFrames.h"
#include "memedit/core/SharedState.h"

#include <array>
#include <cstdint>
#include <optional>

namespace memedit {

using GroupMatrixArray = std::array<std::array<std::uint8_t, kBankCount>, kGroupCount>;
inline constexpr int kGroupRecordBytes = 8;
using GroupRecord = std::array<std::uint8_t, kGroupRecordBytes>;

// Frame and reply lengths of the group exchanges.
inline constexpr std::size_t kGroupWriteFrameLength0 = 107;
inline constexpr std::size_t kGroupWriteFrameLength1 = 91;
std::size_t groupWriteFrameLength(int block); // block 0; any other value block 1

// The groups of a block: 0 to 5, or (any other value) 6 to 10.
int firstGroupOf(int block);
int groupCountOf(int block);

// Only the value 1 makes a member.
GroupRecord groupRecord(const std::array<std::uint8_t, kBankCount> &banks);
// Every bank of the group set to 0 or 1 from its bit.
void applyGroupRecord(const GroupRecord &record, std::array<std::uint8_t, kBankCount> &banks);

// "QX~F00100R" / "QX~F00130R" + CR.
Bytes groupReadFrame(int block);
// "QX~F00100W" + 96 digits + CR (107 bytes) / "QX~F00130W" + 80 digits + CR (91 bytes).
Bytes groupWriteFrame(int block, const GroupMatrixArray &groups);
// An accepted read reply (143 bytes, CR LF, every data digit "0".."9" or "A".."F") replaces
// every membership of the block's groups; anything else leaves the matrix untouched.
bool decodeGroupBlock(const Bytes &reply, int block, GroupMatrixArray &groups);

// The group grid: column 0 holds the labels, bank b stands in column b + 1 + b / 10, and
// columns 11, 22, 33 and 44 are narrow separators. Group g is row g + 1.
inline constexpr int kGroupGridCols = 55;
inline constexpr int kGroupGridRows = kGroupCount + 1;
int groupColumnOfBank(int bank);
std::optional<int> bankOfGroupColumn(int col);
std::optional<int> groupOfGridRow(int row);
// "Group0" .. "Group9", "GroupB".
const char *groupLabel(int group);

} // namespace memedit
