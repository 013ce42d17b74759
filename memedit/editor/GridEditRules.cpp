/*
 * Converts between a channel-table row and the detail dialog's values, and decides which rows the
 * table's clear keys, delete key and cursor keys may touch. memoryControlsFromRow splits the row's
 * text cells into the dialog's boxes and option indexes, and writeMemoryIntoRow writes an accepted
 * memory back as cell text together with the row's stored list indexes. Both rely on frequency
 * cells having the fixed form of digits, point, decimals and "MHz".
 */
#include "memedit/editor/GridEditRules.h"

#include "memedit/core/ValueTables.h"
#include "platform/text/ShiftJis.h"

#include <algorithm>

namespace memedit {

namespace {

constexpr std::string_view kMhzUnit = "MHz";
constexpr int kFreqDecimals = 5;
constexpr int kOffsetDecimals = 3;
constexpr int kPassCompareDecimals = 3;
constexpr const char *kSkipMark = "*";
constexpr const char *kOutOfList = "ERROR";

// The MHz digits and the decimals of "M.dddd..MHz" whose MHz part may be 1 to maxMhz digits.
std::optional<BoxPair> splitNumberCell(std::string_view cell, int decimals, int maxMhz) {
  const std::u32string chars = platform::text::toCodePoints(cell);
  // Fields are taken by position: "145.00000MHz" is 12 code points, so 12 - 9 gives 3 MHz digits
  // "145" and decimals "00000". The character after the MHz digits and the last three are skipped.
  const int mhzLength = static_cast<int>(chars.size()) - (1 + decimals + 3);
  if (mhzLength < 1 || mhzLength > maxMhz)
    return std::nullopt;
  std::string mhz, rest;
  for (int i = 0; i < mhzLength; ++i)
    platform::text::appendUtf8(mhz, chars[i]);
  for (int i = mhzLength + 1; i < mhzLength + 1 + decimals; ++i)
    platform::text::appendUtf8(rest, chars[i]);
  return BoxPair{mhz, rest};
}

template <std::size_t N>
std::string listText(const std::array<std::string, N> &list, std::uint8_t index) {
  // An index beyond the list shows the text "ERROR" in the cell instead of reading past the list.
  return index < N ? list[index] : std::string(kOutOfList);
}

int shiftOptionOf(std::string_view cell) {
  // Anything other than "+" or "-", including an empty cell, selects option 0.
  return cell == "+" ? 1 : cell == "-" ? 2 : 0;
}

} // namespace

// ---- Fill -------------------------------------------------------------------------------------

std::optional<BoxPair> frequencyBoxesFromCell(std::string_view cell) {
  return splitNumberCell(cell, kFreqDecimals, 4);
}

BoxPair offsetBoxesFromCell(std::string_view cell) {
  // An offset cell of the wrong length gives two empty boxes rather than no value; "0.600MHz"
  // gives "0" and "600".
  return splitNumberCell(cell, kOffsetDecimals, 3).value_or(BoxPair{});
}

MemoryControls memoryControlsFromRow(const ChannelRow &row) {
  MemoryControls m;
  m.freq = frequencyBoxesFromCell(row.cells[kColFreq]);
  // Mode and tone-type text not found in their lists falls back to option 0.
  m.mode = modeIndexOf(row.cells[kColMode]).value_or(0);
  m.stepIdx = row.stepIdx;
  m.carrierIdx = row.carrierIdx;
  m.toneType = toneTypeIndexOf(row.cells[kColToneType]).value_or(0);
  m.txToneIdx = row.txToneIdx;
  m.rxToneIdx = row.rxToneIdx;
  m.dcsIdx = row.dcsIdx;
  m.shiftDir = shiftOptionOf(row.cells[kColShift]);
  m.offset = offsetBoxesFromCell(row.cells[kColShiftFreq]);
  m.skip = row.cells[kColSkip] == kSkipMark ? 1 : 0;
  m.name = row.cells[kColName];
  return m;
}

// ---- Write-back -------------------------------------------------------------------------------

void writeMemoryIntoRow(const DetailMemory &m, ChannelRow &row) {
  // An empty frequency leaves the row's frequency cell as it was, while the offset cell below
  // always gets "MHz" appended, even when empty.
  if (!m.freq.empty())
    row.cells[kColFreq] = m.freq + std::string(kMhzUnit);
  row.cells[kColMode] = listText(ModeList, m.mode);
  row.cells[kColStep] = m.step;
  // The carrier cell always shows the table's text: the dialog's hidden carrier list writes
  // its last entry in half-width letters, the table in full-width ones.
  row.cells[kColCarrier] = m.carrierIdx < kCarrierCount ? CarrierList[m.carrierIdx] : m.carrier;
  row.cells[kColToneType] = listText(ToneTypeList, m.toneType);
  row.cells[kColTxTone] = m.txTone;
  row.cells[kColRxTone] = m.rxTone;
  row.cells[kColDcs] = m.dcs;
  row.cells[kColShift] = listText(ShiftList, m.shiftDir);
  row.cells[kColShiftFreq] = m.shiftFreq + std::string(kMhzUnit);
  row.cells[kColSkip] = m.skip != 0 ? kSkipMark : "";
  row.txToneIdx = m.txToneIdx;
  row.rxToneIdx = m.rxToneIdx;
  row.dcsIdx = m.dcsIdx;
  row.carrierIdx = m.carrierIdx;
  row.stepIdx = m.stepIdx;
  row.cells[kColName] = m.name;
}

void emptyChannelRow(ChannelRow &row) {
  // Clears every cell from kColFreq through kColName, so it relies on those columns being numbered
  // in that order.
  for (int c = kColFreq; c <= kColName; ++c)
    row.cells[c].clear();
  row.txToneIdx = row.rxToneIdx = row.dcsIdx = row.carrierIdx = row.stepIdx = 0;
  row.memUsed = 0;
  row.memName.clear();
}

bool passFrequenciesOverlap(std::string_view cell, std::string_view detailFreq) {
  const auto parts = [](std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view mhz = text.substr(0, point);
    const std::string_view decimals =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // Only the MHz part and the first three decimals count, so "145.12345MHz" and "145.123"
    // compare equal; the "MHz" suffix falls beyond the three decimals.
    return std::pair(digitTextValue(mhz), digitTextValue(decimals.substr(0, kPassCompareDecimals)));
  };
  return parts(cell) == parts(detailFreq);
}

// ---- Ranges -----------------------------------------------------------------------------------

bool isClearableRow(int row) {
  return row >= kFirstBankRow && row < kFirstBugRow && !isCallRow(row);
}

std::optional<RowRange> deleteKeyRange(int row, int rowSel) {
  if (row >= kFirstBugRow || isCallRow(row))
    return std::nullopt;
  // The range is ordered but not clipped, so a selection can run into other rows as long as the
  // cursor row is not a bug or call row.
  return RowRange{std::min(row, rowSel), std::max(row, rowSel)};
}

std::optional<RowRange> clearButtonRange(int row, int rowSel) {
  if (row == rowSel) {
    if (isBugRow(row) || isCallRow(row))
      return std::nullopt;
    return RowRange{row, row};
  }
  // A multi-row range stops at the last row before the bug rows, for example rows 5 and 10 give 5
  // to 10.
  return RowRange{std::min(row, rowSel), std::min(std::max(row, rowSel), kFirstBugRow - 1)};
}

// ---- Moves ------------------------------------------------------------------------------------

CursorMove listSetMove(int index, int row, int topRow) {
  // The table shows 27 rows: the cursor scrolls the view once it reaches the last of them.
  constexpr int kRowsBelowTop = 26;
  constexpr int kLastTopRow = 1597;
  CursorMove move{row, topRow};
  if (index == kListSetDown) {
    if (move.row < kLastRow)
      ++move.row;
    // With topRow 100, moving down to row 126 reaches 100 + 26, so the view scrolls to 101.
    if (move.row == move.topRow + kRowsBelowTop && move.topRow < kLastTopRow)
      ++move.topRow;
  } else {
    if (move.row > kFirstBankRow)
      --move.row;
    if (move.row == move.topRow && move.topRow > kFirstBankRow)
      --move.topRow;
  }
  return move;
}

std::optional<int> visibleRowsOf(const std::vector<int> &rowHeights, int fixedRows,
                                 int controlHeight) {
  std::optional<int> result;
  long long sum = 0;
  const int count = static_cast<int>(rowHeights.size());
  for (int i = 0; i < count; ++i) {
    sum += rowHeights[static_cast<std::size_t>(i)];
    // Heights 200, 200, 200, 200 with one fixed row and height 700 reach 800 at i = 3, giving 3 -
    // 1 - 1 = 1; with no rows the result stays empty.
    if (controlHeight > sum) {
      result = count;
    } else {
      result = i - fixedRows - 1;
      break;
    }
  }
  return result;
}

} // namespace memedit
