/*
 * Builds the channel table's fixed data: the Dual record map, the row labels and the default BUG
 * and CALL rows. labelForRow sends rows 1 to 1,000 through the bank sizes and rows 1,001 to 1,623
 * to fixedLabel, and rowLabels gathers its result for every grid row. recordOfRow changes only
 * Dual rows, through DualMap.
 */
#include "memedit/core/ChannelLayout.h"

#include <algorithm>
#include <numeric>

namespace memedit {

namespace {

// Interleaves the two halves of the Dual records: entry 2n is record 1101 + n and entry 2n + 1 is
// record 1201 + n, so entries 0, 1, 2 give 1101, 1201, 1102.
std::array<std::int16_t, kDualMapSize> buildDualMap() {
  std::array<std::int16_t, kDualMapSize> map{};
  for (int n = 0; n < kDualMapSize / 2; ++n) {
    map[2 * n] = static_cast<std::int16_t>(kFirstDualRow + n);
    map[2 * n + 1] = static_cast<std::int16_t>(kFirstDualRow + kDualMapSize / 2 + n);
  }
  return map;
}

constexpr std::size_t kBankNumberDigits = 3; // "Bank007-12"

// Label of a row in the fixed part, rows 1,001 to 1,623.
std::string fixedLabel(int row) {
  // Two rows share one number, A then B: row 1001 is "PRG - 0A", 1002 "PRG - 0B", 1003 "PRG - 1A".
  if (row < kFirstDualRow) {
    const int offset = row - kFirstPrgRow;
    return "PRG - " + std::to_string(offset / 2) + (offset % 2 == 0 ? "A" : "B");
  }
  if (row < kFirstPrioRow) {
    const int offset = row - kFirstDualRow;
    return "Dual" + std::to_string(offset / 2) + (offset % 2 == 0 ? "(Main) " : "(Sub) ");
  }
  if (row < kFirstCallRow)
    return "PRIO - " + std::to_string(row - kFirstPrioRow);
  if (row < kFirstPassRow) {
    // Indexed by row - 1401, which stays 0 to 2 because the PASS rows start three rows later.
    static const std::array<const char *, 3> callLabels = {"CALL-VHF", "CALL-UHF", "CALL-1.2"};
    return callLabels[row - kFirstCallRow];
  }
  if (row < kFirstTsfRow)
    return "PASS - " + std::to_string(row - kFirstPassRow);
  if (row < kFirstBugRow)
    return "TSF - " + std::to_string(row - kFirstTsfRow);
  return "BUG - " + std::to_string(row - kFirstBugRow);
}

struct BugDefault {
  int row;
  const char *frequency;
};
// One frequency for each of the 20 BUG rows, 1604 to 1623, in the order defaultRows writes them.
constexpr std::array<BugDefault, 20> kBugDefaults = {{
    {1604, "398.60500MHz"}, {1605, "399.45500MHz"}, {1606, "139.97000MHz"}, {1607, "399.03000MHz"},
    {1608, "400.00000MHz"}, {1609, "397.25000MHz"}, {1610, "140.00000MHz"}, {1611, "399.60500MHz"},
    {1612, "398.64000MHz"}, {1613, "134.00000MHz"}, {1614, "399.25000MHz"}, {1615, "399.00000MHz"},
    {1616, "134.90000MHz"}, {1617, "139.96000MHz"}, {1618, "139.60000MHz"}, {1619, "149.00000MHz"},
    {1620, "361.82500MHz"}, {1621, "320.23500MHz"}, {1622, "320.67500MHz"}, {1623, "321.13500MHz"},
}};
constexpr std::array<const char *, 3> kCallDefaults = {"145.00000MHz", "433.00000MHz",
                                                       "1295.00000MHz"};
constexpr std::uint8_t kDefaultCarrierIdx = 20; // "2300Hz"

// Each cell text is set together with the index it comes from, so text and index agree; the
// carrier is index 20, not kStartCarrierIdx. memUsed 1 marks the channel used, while the name cell
// and memName stay empty.
ChannelRow defaultRow(const char *frequency) {
  ChannelRow row;
  row.cells[kColFreq] = frequency;
  row.cells[kColMode] = "FM";
  row.cells[kColStep] = StepList[0];
  row.cells[kColCarrier] = CarrierList[kDefaultCarrierIdx];
  row.cells[kColToneType] = "None";
  row.cells[kColTxTone] = ToneList[kStartToneIdx];
  row.cells[kColRxTone] = ToneList[kStartToneIdx];
  row.cells[kColDcs] = DcsList[0];
  row.cells[kColShift] = "Off";
  row.cells[kColShiftFreq] = "0.000MHz";
  row.memUsed = 1;
  row.stepIdx = 0;
  row.carrierIdx = kDefaultCarrierIdx;
  row.txToneIdx = kStartToneIdx;
  row.rxToneIdx = kStartToneIdx;
  row.dcsIdx = 0;
  return row;
}

} // namespace

std::string zeroPadded(std::uint64_t value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width)
    digits.insert(0, width - digits.size(), '0');
  return digits;
}

const std::array<std::string, kColumnCount> kColumnHeadings = {
    "",        "Freqency", "mode",  "step",       "Carrier", "Tone/DCS", "Tx-tone",
    "Rx-tone", "DCS",      "Shift", "Shift-Freq", "Skip",    "Name"};

const std::array<int, kColumnCount> kColumnWidthsTwips = {1200, 1350, 550, 700,  1,   800, 800,
                                                          800,  600,  600, 1000, 550, 3000};

const std::array<std::int16_t, kDualMapSize> DualMap = buildDualMap();

bool isDualRow(int row) {
  return row >= kFirstDualRow && row < kFirstPrioRow;
}
bool isCallRow(int row) {
  return row >= kFirstCallRow && row < kFirstPassRow;
}
bool isPassRow(int row) {
  return row >= kFirstPassRow && row < kFirstTsfRow;
}
bool isBugRow(int row) {
  return row >= kFirstBugRow && row <= kLastRow;
}

int recordOfRow(int row) {
  // Every other row is its own record; Dual row 1102 is DualMap[1], record 1201.
  return isDualRow(row) ? DualMap[row - kFirstDualRow] : row;
}

BankSizes defaultBankSizes() {
  // Only the first ten entries are set; the rest stay 0 from the value initialisation, so the
  // total is 1,000, as bankSizesComplete needs.
  BankSizes sizes{};
  for (int b = 0; b < 10; ++b)
    sizes[b] = 100;
  return sizes;
}

int bankSizeTotal(const BankSizes &sizes) {
  return std::accumulate(sizes.begin(), sizes.end(), 0);
}

std::string labelForRow(int row, const BankSizes &sizes) {
  if (row >= kFirstPrgRow)
    return row <= kLastRow ? fixedLabel(row) : std::string();
  if (row < kFirstBankRow)
    return {};
  int first = kFirstBankRow;
  // first is the first row of each bank in turn, and a negative size counts as 0. With ten banks
  // of 100, row 101 is past bank 0, first becomes 101, and the label is "Bank001-0": the channel
  // number is not padded.
  for (int bank = 0; bank < kBankCount; ++bank) {
    const int size = std::max(0, sizes[bank]);
    if (row - first < size)
      return "Bank" + zeroPadded(static_cast<std::uint64_t>(bank), kBankNumberDigits) + "-" +
             std::to_string(row - first);
    first += size;
  }
  // A row past the sum of the bank sizes.
  return {};
}

std::vector<std::string> rowLabels(const BankSizes &sizes) {
  std::vector<std::string> labels(kGridRowCount);
  for (int row = 0; row < kGridRowCount; ++row)
    labels[row] = labelForRow(row, sizes);
  return labels;
}

std::vector<std::pair<int, ChannelRow>> defaultRows() {
  std::vector<std::pair<int, ChannelRow>> rows;
  for (const BugDefault &bug : kBugDefaults)
    rows.emplace_back(bug.row, defaultRow(bug.frequency));
  // CALL rows 1401 to 1403 take kCallDefaults by position.
  for (int i = 0; i < 3; ++i)
    rows.emplace_back(kFirstCallRow + i, defaultRow(kCallDefaults[i]));
  return rows;
}

} // namespace memedit
