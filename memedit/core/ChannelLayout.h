#pragma once
// The fixed rows of the channel table, their labels, the Dual-pair record map, the columns,
// the per-channel start values and the default CALL and BUG rows.

#include "memedit/core/ValueTables.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace memedit {

// Rows (row 0 holds the headings; row r holds channel index r - 1).
inline constexpr int kChannelCount = 1623;
inline constexpr int kGridRowCount = 1624; // including the heading row
inline constexpr int kColumnCount = 13;
inline constexpr int kFirstBankRow = 1;
inline constexpr int kFirstPrgRow = 1001;
inline constexpr int kFirstDualRow = 1101;
inline constexpr int kFirstPrioRow = 1301;
inline constexpr int kFirstCallRow = 1401;
inline constexpr int kFirstPassRow = 1404;
inline constexpr int kFirstTsfRow = 1504;
inline constexpr int kFirstBugRow = 1604;
inline constexpr int kLastRow = 1623;
inline constexpr int kPassCount = 100;
inline constexpr int kBankChannelTotal = 1000;
inline constexpr int kDualMapSize = 200;
// Per-channel arrays hold indexes 0..1623; MemName one more (a work string of the title).
inline constexpr int kChannelArraySize = 1624;
inline constexpr int kMemNameArraySize = 1625;

// Columns.
inline constexpr int kColLabel = 0;
inline constexpr int kColFreq = 1;
inline constexpr int kColMode = 2;
inline constexpr int kColStep = 3;
inline constexpr int kColCarrier = 4;
inline constexpr int kColToneType = 5;
inline constexpr int kColTxTone = 6;
inline constexpr int kColRxTone = 7;
inline constexpr int kColDcs = 8;
inline constexpr int kColShift = 9;
inline constexpr int kColShiftFreq = 10;
inline constexpr int kColSkip = 11;
inline constexpr int kColName = 12;

extern const std::array<std::string, kColumnCount> kColumnHeadings;
extern const std::array<int, kColumnCount> kColumnWidthsTwips;

// Start values of the per-channel arrays.
inline constexpr std::uint8_t kStartToneIdx = 8;
inline constexpr std::uint8_t kStartDcsIdx = 0;
inline constexpr std::uint8_t kStartCarrierIdx = 28;
inline constexpr std::uint8_t kStartStepIdx = 0;

// One channel as the table and the per-channel arrays hold it. cells[1..12] are columns 1..12
// (UTF-8); cells[0] is unused. memName holds user glyphs as the circled digits "①".."⑧".
struct ChannelRow {
  std::array<std::string, kColumnCount> cells;
  std::uint8_t txToneIdx = kStartToneIdx;
  std::uint8_t rxToneIdx = kStartToneIdx;
  std::uint8_t dcsIdx = kStartDcsIdx;
  std::uint8_t carrierIdx = kStartCarrierIdx;
  std::uint8_t stepIdx = kStartStepIdx;
  std::uint8_t memUsed = 0;
  std::string memName;

  bool operator==(const ChannelRow &) const = default;
};

// DualMap(i): the record of Dual row 1101 + i.
extern const std::array<std::int16_t, kDualMapSize> DualMap;

bool isDualRow(int row);
bool isCallRow(int row);
bool isPassRow(int row);
bool isBugRow(int row);
// Radio record number (1..1623) of a table row.
int recordOfRow(int row);
inline int channelIndexOfRow(int row) {
  return row - 1;
}

// value in at least `width` decimal digits, with leading zeros; a longer number stays whole.
std::string zeroPadded(std::uint64_t value, std::size_t width);

// Bank sizes at start-up: banks 0 to 9 hold 100 channels, the rest none.
BankSizes defaultBankSizes();
int bankSizeTotal(const BankSizes &sizes);
// Labels are only written when the sizes total 1,000.
inline bool bankSizesComplete(const BankSizes &sizes) {
  return bankSizeTotal(sizes) == kBankChannelTotal;
}
// Label of one row (1..1623). A bank row past the last bank channel gets an empty label.
std::string labelForRow(int row, const BankSizes &sizes);
// Labels of rows 0..1623 (index 0, the heading row, is empty).
std::vector<std::string> rowLabels(const BankSizes &sizes);

// The 23 default rows in the order start-up writes them: BUG rows, then CALL rows.
std::vector<std::pair<int, ChannelRow>> defaultRows();

} // namespace memedit
