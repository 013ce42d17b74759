// The channel table's editing rules: the dialog's fill from a row, the write-back into a row,
// the PASS overlap, the rows Delete and "Clear" empty, "Up" / "Down" and the visible rows.

#include "memedit/core/ValueTables.h"
#include "memedit/editor/GridEditRules.h"

#include <gtest/gtest.h>

namespace memedit {
namespace {

// Frequency cells split into whole MHz and a five-digit fraction, with at most four whole digits,
// so "12345" and the empty cell give no boxes. Offset cells use a three-digit fraction, and what
// they refuse comes back as an empty BoxPair rather than nullopt.
TEST(GridEditRules, FrequencyAndOffsetCellsByLength) {
  const struct {
    const char *cell;
    std::optional<BoxPair> boxes;
  } freq[] = {{"1295.00000MHz", BoxPair{"1295", "00000"}},
              {"145.12345MHz", BoxPair{"145", "12345"}},
              {"50.00000MHz", BoxPair{"50", "00000"}},
              {"0.53099MHz", BoxPair{"0", "53099"}},
              {"", std::nullopt},
              {"12345.00000MHz", std::nullopt}};
  for (const auto &c : freq)
    EXPECT_EQ(frequencyBoxesFromCell(c.cell), c.boxes) << c.cell;
  const struct {
    const char *cell;
    BoxPair boxes;
  } offset[] = {{"10.000MHz", {"10", "000"}},
                {"0.000MHz", {"0", "000"}},
                {"999.995MHz", {"999", "995"}},
                {"", {}},
                {"1000.000MHz", {}}};
  for (const auto &c : offset)
    EXPECT_EQ(offsetBoxesFromCell(c.cell), c.boxes) << c.cell;
}

TEST(GridEditRules, FillFromRow) {
  ChannelRow row;
  row.cells[kColFreq] = "433.00000MHz";
  row.cells[kColMode] = "NFM";
  row.cells[kColToneType] = "Train";
  row.cells[kColShift] = "-";
  row.cells[kColShiftFreq] = "5.000MHz";
  row.cells[kColSkip] = "*";
  row.cells[kColName] = "AB:1~";
  row.stepIdx = 4;
  row.carrierIdx = 3;
  row.txToneIdx = 10;
  row.rxToneIdx = 11;
  row.dcsIdx = 103;
  // The text cells turn into list positions: "NFM" to mode 2, "Train" to tone type 5, "-" to shift
  // 2 and "*" to skip 1. The four indexes come across unchanged.
  const MemoryControls m = memoryControlsFromRow(row);
  EXPECT_EQ(m.freq, (BoxPair{"433", "00000"}));
  EXPECT_EQ(m.mode, 2);
  EXPECT_EQ(m.toneType, 5);
  EXPECT_EQ(m.shiftDir, 2);
  EXPECT_EQ(m.offset, (BoxPair{"5", "000"}));
  EXPECT_EQ(m.skip, 1);
  EXPECT_EQ(m.name, "AB:1~");
  EXPECT_EQ(m.stepIdx, 4);
  EXPECT_EQ(m.carrierIdx, 3);
  EXPECT_EQ(m.txToneIdx, 10);
  EXPECT_EQ(m.rxToneIdx, 11);
  EXPECT_EQ(m.dcsIdx, 103);

  // An empty row: the first options, skip off, no name, the arrays as they are.
  const MemoryControls empty = memoryControlsFromRow(ChannelRow{});
  EXPECT_EQ(empty.freq, std::nullopt);
  EXPECT_EQ(empty.mode, 0);
  EXPECT_EQ(empty.toneType, 0);
  EXPECT_EQ(empty.shiftDir, 0);
  EXPECT_EQ(empty.offset, BoxPair{});
  EXPECT_EQ(empty.skip, 0);
  // Even from an empty row, the transmit tone index is expected to be kStartToneIdx, not 0.
  EXPECT_EQ(empty.txToneIdx, kStartToneIdx);
}

TEST(GridEditRules, WriteMemoryIntoRow) {
  DetailMemory m;
  m.freq = "145.00000";
  m.mode = 2;
  m.step = "12.5KHz";
  m.carrier = "JR"; // the dialog's hidden list writes it half-width
  m.toneType = 4;
  m.txTone = "88.5Hz";
  m.rxTone = "100.0Hz";
  m.dcs = "754";
  m.shiftDir = 1;
  m.shiftFreq = "0.600";
  m.skip = 1;
  m.name = ":1~X";
  m.txToneIdx = 8;
  m.rxToneIdx = 12;
  m.dcsIdx = 103;
  m.carrierIdx = 28;
  m.stepIdx = 4;
  ChannelRow row;
  row.memUsed = 1;
  row.memName = "keep";
  writeMemoryIntoRow(m, row);
  // Column 0 stays empty. The frequency and the shift get "MHz" appended, mode 2 turns back into
  // "NFM", tone type 4 into "DCS", shift 1 into "+" and skip 1 into "*". The half-width carrier
  // becomes full-width.
  const std::array<std::string, kColumnCount> cells = {
      "",        "145.00000MHz", "NFM", "12.5KHz",  "ＪＲ", "DCS", "88.5Hz",
      "100.0Hz", "754",          "+",   "0.600MHz", "*",    ":1~X"};
  EXPECT_EQ(row.cells, cells);
  EXPECT_EQ(row.stepIdx, 4);
  EXPECT_EQ(row.dcsIdx, 103);
  EXPECT_EQ(row.rxToneIdx, 12);
  // memUsed and memName keep what the row already had.
  EXPECT_EQ(row.memUsed, 1);
  EXPECT_EQ(row.memName, "keep");

  // An empty frequency keeps the cell's old text, and out-of-range mode, tone type and shift
  // values each write "ERROR".
  m.freq.clear();
  m.mode = 7;
  m.toneType = 9;
  m.shiftDir = 3;
  m.skip = 0;
  writeMemoryIntoRow(m, row);
  EXPECT_EQ(row.cells[kColFreq], "145.00000MHz");
  EXPECT_EQ(row.cells[kColMode], "ERROR");
  EXPECT_EQ(row.cells[kColToneType], "ERROR");
  EXPECT_EQ(row.cells[kColShift], "ERROR");
  EXPECT_EQ(row.cells[kColSkip], "");

  emptyChannelRow(row);
  // Unlike the write, emptying makes the whole row equal this aggregate, including the fields the
  // write left alone.
  EXPECT_EQ(row, (ChannelRow{{}, 0, 0, 0, 0, 0, 0, ""}));
}

TEST(GridEditRules, PassOverlap) {
  const struct {
    const char *cell, *entry;
    bool overlaps;
  } cases[] = {{"145.12399MHz", "145.12345", true},    {"145.12445MHz", "145.12345", false},
               {"1295.10000MHz", "1296.10000", false}, {"50.92345MHz", "50.12345", false},
               {"1295.10050MHz", "1295.10000", true},  {"145.00000MHz", "145.00000", true},
               {"45.12345MHz", "145.12345", false}};
  // Within the same whole MHz, cells 54 apart in the fifth decimal overlap and cells 100 apart
  // don't. Different whole parts, such as 45 against 145, don't overlap in any of these cases.
  for (const auto &c : cases)
    EXPECT_EQ(passFrequenciesOverlap(c.cell, c.entry), c.overlaps) << c.cell << " " << c.entry;
}

// Lists the rows of an inclusive range that isClearableRow accepts, and none for nullopt, so the
// expected lists below already leave out rows such as 1401 to 1403 and 1604 on.
std::vector<int> rowsOf(std::optional<RowRange> range) {
  std::vector<int> rows;
  if (range)
    for (int r = range->first; r <= range->last; ++r)
      if (isClearableRow(r))
        rows.push_back(r);
  return rows;
}
std::vector<int> span(int first, int last) {
  std::vector<int> rows;
  for (int r = first; r <= last; ++r)
    rows.push_back(r);
  return rows;
}
std::vector<int> join(std::vector<int> a, const std::vector<int> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Delete leaves nothing when the cursor row is 1402, 1403 or past 1603. Clear still takes the
// clearable rows between the two ends in either order, so 1610 to 1600 clears 1600 to 1603.
TEST(GridEditRules, DeleteAndClearRanges) {
  const struct {
    int row, rowSel;
    std::vector<int> deleted, cleared;
  } cases[] = {
      {1402, 1402, {}, {}},
      {1610, 1610, {}, {}},
      {1402, 1310, {}, span(1310, 1400)}, // a selection that starts on a CALL row
      {1310, 1450, join(span(1310, 1400), span(1404, 1450)),
       join(span(1310, 1400), span(1404, 1450))},
      {1395, 1410, join(span(1395, 1400), span(1404, 1410)),
       join(span(1395, 1400), span(1404, 1410))},
      {1600, 1610, span(1600, 1603), span(1600, 1603)},
      {1605, 1615, {}, {}},
      {1610, 1600, {}, span(1600, 1603)},
      {30, 20, span(20, 30), span(20, 30)},
      {7, 7, {7}, {7}},
      {1403, 1404, {}, {1404}},
      {1404, 1403, {1404}, {1404}},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(rowsOf(deleteKeyRange(c.row, c.rowSel)), c.deleted) << c.row << " to " << c.rowSel;
    EXPECT_EQ(rowsOf(clearButtonRange(c.row, c.rowSel)), c.cleared) << c.row << " to " << c.rowSel;
  }
}

TEST(GridEditRules, UpAndDown) {
  const struct {
    int index, row, top;
    CursorMove moved;
  } cases[] = {
      {kListSetDown, 1622, 1597, {1623, 1597}},
      {kListSetDown, 1623, 1597, {1623, 1597}},
      {kListSetDown, 125, 100, {126, 101}},
      {kListSetDown, 124, 100, {125, 100}},
      {kListSetUp, 51, 50, {50, 49}},
      {kListSetUp, 2, 1, {1, 1}},
      {kListSetUp, 1, 1, {1, 1}},
      {kListSetUp, 60, 50, {59, 50}},
  };
  // Down scrolls once the new row would be 26 below the top: 124 to 125 keeps top 100, while 125
  // to 126 moves it to 101. It stops at 1623. Up moves the top along with a row that reaches it,
  // but not below 1.
  for (const auto &c : cases)
    EXPECT_EQ(listSetMove(c.index, c.row, c.top), c.moved) << c.index << " " << c.row;
}

TEST(GridEditRules, VisibleRows) {
  const std::vector<int> rows(21, 100); // one fixed row and 20 rows
  // With 21 rows of 100 and one of them fixed, a 1050 area yields 8, a large one yields all 21,
  // and no rows yield nullopt.
  EXPECT_EQ(visibleRowsOf(rows, 1, 1050), 8);
  EXPECT_EQ(visibleRowsOf(rows, 1, 5000), 21);
  EXPECT_EQ(visibleRowsOf({}, 1, 5000), std::nullopt);
}

} // namespace
} // namespace memedit
