/*
 * Packs each group's per-bank membership array into the radio's 8-byte record and back, and frames
 * the two block exchanges. A write frame joins the records of the block's groups in order, and an
 * accepted read reply is unpacked record by record into the same groups of the matrix. The grid
 * helpers map banks to columns, with a separator after every tenth bank, and map grid rows to
 * groups below the label row.
 */
#include "memedit/editor/GroupBlock.h"

#include "memedit/core/RadioMemMap.h"
#include "memedit/editor/BankRules.h"

namespace memedit {

namespace {

constexpr int kBanksPerByte = 8;
constexpr int kFullBytes = 6;    // banks 0 to 47
constexpr int kLastBankByte = 6; // banks 48 and 49 in its two top bits
constexpr int kBlock0Groups = 6;
constexpr int kBanksPerDecade = 10;

// Any block number other than 0 selects the second block, so the address table is only ever read
// at index 0 or 1.
int blockIndex(int block) {
  return block == 0 ? 0 : 1;
}

// Byte and bit of a bank in its group's record.
int byteOfBank(int bank) {
  // Banks 0 to 47 fill bytes 0 to 5, and banks 48 and 49 share byte 6. For example, bank 13 is in
  // byte 1 at bit 7 - 5 = 2, and bank 49 is in byte 6 at bit 7 - 1 = 6.
  return bank < kFullBytes * kBanksPerByte ? bank / kBanksPerByte : kLastBankByte;
}
int bitOfBank(int bank) {
  const int c =
      bank < kFullBytes * kBanksPerByte ? bank % kBanksPerByte : bank - kFullBytes * kBanksPerByte;
  return 7 - c;
}

} // namespace

std::size_t groupWriteFrameLength(int block) {
  return blockIndex(block) == 0 ? kGroupWriteFrameLength0 : kGroupWriteFrameLength1;
}

int firstGroupOf(int block) {
  return blockIndex(block) == 0 ? 0 : kBlock0Groups;
}

int groupCountOf(int block) {
  return blockIndex(block) == 0 ? kBlock0Groups : kGroupCount - kBlock0Groups;
}

GroupRecord groupRecord(const std::array<std::uint8_t, kBankCount> &banks) {
  // The record starts all zero, so the unused bits of byte 6 and all of byte 7 go out as 0.
  GroupRecord record{};
  for (int b = 0; b < kBankCount; ++b)
    if (banks[b] == 1)
      record[byteOfBank(b)] |= static_cast<std::uint8_t>(1 << bitOfBank(b));
  return record;
}

void applyGroupRecord(const GroupRecord &record, std::array<std::uint8_t, kBankCount> &banks) {
  for (int b = 0; b < kBankCount; ++b)
    banks[b] = static_cast<std::uint8_t>(record[byteOfBank(b)] >> bitOfBank(b) & 1);
}

Bytes groupReadFrame(int block) {
  return readFrame(kGroupBlockAddress[blockIndex(block)]);
}

Bytes groupWriteFrame(int block, const GroupMatrixArray &groups) {
  Bytes data;
  const int first = firstGroupOf(block);
  for (int g = first; g < first + groupCountOf(block); ++g) {
    const GroupRecord record = groupRecord(groups[g]);
    data.insert(data.end(), record.begin(), record.end());
  }
  return writeFrame(kGroupBlockAddress[blockIndex(block)], data);
}

bool decodeGroupBlock(const Bytes &reply, int block, GroupMatrixArray &groups) {
  // The reply is checked before any group is touched, so a refused reply leaves every membership
  // as it was.
  if (!isAcceptedReadReply(reply) || !hasHexDataDigits(reply))
    return false;
  const int first = firstGroupOf(block);
  for (int i = 0; i < groupCountOf(block); ++i) {
    GroupRecord record{};
    for (int j = 0; j < kGroupRecordBytes; ++j)
      record[j] = readReplyDataByte(reply, kGroupRecordBytes * i + j);
    applyGroupRecord(record, groups[first + i]);
  }
  return true;
}

int groupColumnOfBank(int bank) {
  return bank + 1 + bank / kBanksPerDecade;
}

std::optional<int> bankOfGroupColumn(int col) {
  if (col < 1 || col >= kGroupGridCols)
    return std::nullopt;
  // Each decade takes eleven columns: ten banks and a separator. Column 26 gives decade 2, place
  // 3, bank 23, and column 11 gives place 10, which is a separator.
  const int decade = (col - 1) / (kBanksPerDecade + 1);
  const int place = (col - 1) % (kBanksPerDecade + 1);
  if (place == kBanksPerDecade)
    return std::nullopt; // a separator
  return decade * kBanksPerDecade + place;
}

std::optional<int> groupOfGridRow(int row) {
  if (row < 1 || row > kGroupCount)
    return std::nullopt;
  return row - 1;
}

const char *groupLabel(int group) {
  static const char *const labels[kGroupCount] = {"Group0", "Group1", "Group2", "Group3",
                                                  "Group4", "Group5", "Group6", "Group7",
                                                  "Group8", "Group9", "GroupB"};
  return group >= 0 && group < kGroupCount ? labels[group] : "";
}

} // namespace memedit
