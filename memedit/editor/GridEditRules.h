#pragma once
// The rules of the channel table's editing: how a row fills the detail dialog, how the detail
// record is written into a row, the PASS overlap test, which rows Delete and "Clear" empty, how
// "Up" and "Down" move the cursor, and how many rows fit into a grid's height.

#include "memedit/core/ChannelLayout.h"
#include "memedit/editor/DetailRules.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace memedit {

// ---- Fill of the detail dialog from a row ---------------------------------------------------

// The MHz digits and five decimals of a frequency cell by its length (10 to 13 characters);
// none for any other length, so the boxes keep what they hold.
std::optional<BoxPair> frequencyBoxesFromCell(std::string_view cell);
// The MHz digits and three decimals of an offset cell by its length (8 to 10 characters); two
// empty boxes for any other length.
BoxPair offsetBoxesFromCell(std::string_view cell);
// One memory's controls from a row's cells and per-channel arrays.
MemoryControls memoryControlsFromRow(const ChannelRow &row);

// ---- Write-back -------------------------------------------------------------------------------

// One memory of the detail record, as the write-back reads it.
struct DetailMemory {
  std::string freq;
  std::uint8_t mode = 0;
  std::string step;
  std::string carrier;
  std::uint8_t toneType = 0;
  std::string txTone, rxTone, dcs;
  std::uint8_t shiftDir = 0;
  std::string shiftFreq;
  std::uint8_t skip = 0;
  std::string name;
  std::uint8_t txToneIdx = 0, rxToneIdx = 0, dcsIdx = 0, carrierIdx = 0, stepIdx = 0;
  bool operator==(const DetailMemory &) const = default;
};

// Writes a memory into a row: cells 1 to 12 and the five list arrays (MemUsed and MemName are
// the dialog's). An empty frequency leaves the frequency cell as it is.
void writeMemoryIntoRow(const DetailMemory &memory, ChannelRow &row);
// An emptied row: no cell text, the five arrays, the flag and the name all 0 / empty.
void emptyChannelRow(ChannelRow &row);

// Two PASS frequencies overlap when their MHz parts and the first three decimals agree.
bool passFrequenciesOverlap(std::string_view cell, std::string_view detailFreq);

// ---- Rows that Delete and "Clear" empty -------------------------------------------------------

struct RowRange {
  int first = 0;
  int last = -1; // first > last: no row
  bool operator==(const RowRange &) const = default;
};
// Rows that "All Clear", "Clear" and Delete may empty: 1 to 1,603 except the CALL rows.
bool isClearableRow(int row);
// Delete: the range of the cursor row and the selection end, or none when the cursor row is a
// CALL or bug-detector row. Only its clearable rows are emptied.
std::optional<RowRange> deleteKeyRange(int row, int rowSel);
// "Clear": the range of the selection, or none when a single CALL or bug-detector row is
// selected. Only its clearable rows are emptied.
std::optional<RowRange> clearButtonRange(int row, int rowSel);

// ---- "Up" and "Down" --------------------------------------------------------------------------

inline constexpr int kListSetUp = 0;
inline constexpr int kListSetDown = 1;
struct CursorMove {
  int row;
  int topRow;
  bool operator==(const CursorMove &) const = default;
};
CursorMove listSetMove(int index, int row, int topRow);

// ---- Visible rows -----------------------------------------------------------------------------

// One less than the non-fixed rows that fit wholly into the control's height, the row count
// when every row fits, none for a grid without rows.
std::optional<int> visibleRowsOf(const std::vector<int> &rowHeights, int fixedRows,
                                 int controlHeight);

} // namespace memedit
