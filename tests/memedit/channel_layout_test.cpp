/*
 * Checks the fixed layout of the channel grid against literal tables: the row labels that
 * rowLabels and labelForRow build from the bank sizes, the row-to-record mapping through DualMap,
 * the column headings and widths, the row-kind tests, and the start values of an empty ChannelRow
 * and of defaultRows. A change to any part of the layout shows up as a mismatch at the row or
 * column named in the failure message.
 */
#include "memedit/core/ChannelLayout.h"

#include <gtest/gtest.h>

namespace memedit {
namespace {

TEST(ChannelLayout, LabelsOfTheFixedRows) {
  // The default sizes give ten banks of 100 rows: row 1000 is Bank009-99, and row 1001 begins the
  // PRG rows.
  const BankSizes sizes = defaultBankSizes();
  const std::pair<int, const char *> cases[] = {
      {1, "Bank000-0"},        {100, "Bank000-99"},    {101, "Bank001-0"},
      {1000, "Bank009-99"},    {1001, "PRG - 0A"},     {1002, "PRG - 0B"},
      {1100, "PRG - 49B"},     {1101, "Dual0(Main) "}, {1102, "Dual0(Sub) "},
      {1299, "Dual99(Main) "}, {1300, "Dual99(Sub) "}, {1301, "PRIO - 0"},
      {1400, "PRIO - 99"},     {1401, "CALL-VHF"},     {1402, "CALL-UHF"},
      {1403, "CALL-1.2"},      {1404, "PASS - 0"},     {1503, "PASS - 99"},
      {1504, "TSF - 0"},       {1603, "TSF - 99"},     {1604, "BUG - 0"},
      {1623, "BUG - 19"},
  };
  const std::vector<std::string> all = rowLabels(sizes);
  // Row 0 is the heading row with an empty label, so the list is indexed directly by grid row
  // number.
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kGridRowCount));
  EXPECT_EQ(all[0], "");
  for (const auto &[row, label] : cases) {
    EXPECT_EQ(labelForRow(row, sizes), label) << row;
    EXPECT_EQ(all[row], label) << row;
  }
}

TEST(ChannelLayout, BankLabelsFollowTheSizes) {
  BankSizes sizes{};
  // Banks of size zero get no rows: with only banks 0 and 2 filled, row 101 goes straight from
  // Bank000-99 to Bank002-0, and the bank rows still end at row 1000.
  sizes[0] = 100;
  sizes[2] = 900;
  ASSERT_TRUE(bankSizesComplete(sizes));
  const std::vector<std::string> all = rowLabels(sizes);
  EXPECT_EQ(all[1], "Bank000-0");
  EXPECT_EQ(all[100], "Bank000-99");
  EXPECT_EQ(all[101], "Bank002-0");
  EXPECT_EQ(all[1000], "Bank002-899");
  EXPECT_EQ(all[1001], "PRG - 0A");
  for (int row = 1; row <= kLastRow; ++row)
    ASSERT_EQ(labelForRow(row, sizes), all[row]) << row;

  // 100 + 899 = 999 no longer fills the bank rows, so the check fails.
  sizes[2] = 899;
  EXPECT_FALSE(bankSizesComplete(sizes));
}

TEST(ChannelLayout, DualRowsUseTheMainAndSubRecords) {
  // Dual places alternate Main and Sub: even places take records from 1101 upward and odd places
  // take records from 1201 upward, so row 1102 (the first Sub) reads record 1201 and row 1103
  // reads record 1102.
  EXPECT_EQ(DualMap[0], 1101);
  EXPECT_EQ(DualMap[1], 1201);
  EXPECT_EQ(DualMap[198], 1200);
  EXPECT_EQ(DualMap[199], 1300);
  const std::pair<int, int> rowToRecord[] = {
      {1, 1},       {1100, 1100}, {1101, 1101}, {1102, 1201}, {1103, 1102},
      {1104, 1202}, {1299, 1200}, {1300, 1300}, {1301, 1301}, {1623, 1623},
  };
  for (const auto &[row, record] : rowToRecord) {
    EXPECT_EQ(recordOfRow(row), record) << row;
    // channelIndexOfRow stays the plain row minus one, even on the dual rows where recordOfRow
    // reorders.
    EXPECT_EQ(channelIndexOfRow(row), row - 1);
  }
}

TEST(ChannelLayout, EveryRecordBelongsToExactlyOneRow) {
  // Index 0 stays unused; any count other than one means the mapping lost or doubled a record.
  std::vector<int> seen(kChannelCount + 1, 0);
  for (int row = 1; row <= kLastRow; ++row)
    ++seen[recordOfRow(row)];
  for (int record = 1; record <= kChannelCount; ++record)
    EXPECT_EQ(seen[record], 1) << record;
}

TEST(ChannelLayout, ColumnsAndRowKinds) {
  EXPECT_EQ(kColumnHeadings[kColFreq], "Freqency");
  EXPECT_EQ(kColumnHeadings[kColCarrier], "Carrier");
  EXPECT_EQ(kColumnHeadings[kColShiftFreq], "Shift-Freq");
  EXPECT_EQ(kColumnWidthsTwips[kColCarrier], 1);
  EXPECT_EQ(kColumnWidthsTwips[kColName], 3000);
  EXPECT_TRUE(isCallRow(1401) && isCallRow(1403) && !isCallRow(1404));
  EXPECT_TRUE(isPassRow(1404) && isPassRow(1503) && !isPassRow(1504));
  EXPECT_TRUE(isBugRow(1604) && isBugRow(1623) && !isBugRow(1603));
  // Rows 1100 (last PRG) and 1301 (first PRIO) bound the dual range on both sides.
  EXPECT_TRUE(isDualRow(1101) && isDualRow(1300) && !isDualRow(1301) && !isDualRow(1100));
}

TEST(ChannelLayout, StartValuesAndDefaultRows) {
  const ChannelRow empty;
  EXPECT_EQ(empty.carrierIdx, 28);
  EXPECT_EQ(empty.txToneIdx, 8);
  EXPECT_EQ(empty.memUsed, 0);

  const auto rows = defaultRows();
  // The 20 BUG rows 1604 to 1623 come first, then the three CALL rows 1401 to 1403.
  ASSERT_EQ(rows.size(), 23u);
  EXPECT_EQ(rows.front().first, 1604); // BUG rows are written before the CALL rows
  EXPECT_EQ(rows[19].first, 1623);
  EXPECT_EQ(rows[20].first, 1401);
  EXPECT_EQ(rows[22].first, 1403);
  EXPECT_EQ(rows[22].second.cells[kColFreq], "1295.00000MHz");
  // rows[6] is row 1604 + 6 = 1610.
  EXPECT_EQ(rows[6].second.cells[kColFreq], "140.00000MHz"); // row 1,610

  const ChannelRow &last = rows[19].second;
  EXPECT_EQ(last.cells[kColFreq], "321.13500MHz");
  const std::array<std::string, kColumnCount> expected = {
      "",       "321.13500MHz", "FM",  "5KHz",     "2300Hz", "None", "88.5Hz",
      "88.5Hz", "023",          "Off", "0.000MHz", "",       ""};
  EXPECT_EQ(last.cells, expected);
  EXPECT_EQ(last.memUsed, 1);
  EXPECT_EQ(last.carrierIdx, 20);
  EXPECT_EQ(last.stepIdx, 0);
  EXPECT_EQ(last.txToneIdx, 8);
  EXPECT_EQ(last.rxToneIdx, 8);
  EXPECT_EQ(last.dcsIdx, 0);
  EXPECT_EQ(last.memName, "");
}

} // namespace
} // namespace memedit
