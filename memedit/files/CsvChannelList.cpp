#include "memedit/files/CsvChannelList.h"

#include "memedit/core/CharTable.h"
#include "memedit/core/MemRecordCodec.h"
#include "memedit/core/ValueTables.h"
#include "memedit/files/NameText.h"
#include "memedit/settings/SettingLines.h"
#include "platform/text/ShiftJis.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace memedit::csv {

namespace {

constexpr std::size_t kUnitLength = 3; // "MHz"
constexpr std::string_view kUnit = "MHz";
constexpr std::string_view kHeadingText =
    "FreqencymodestepCarrierTone/DCSTx-toneRx-toneDCSShiftShift-FreqSkipName0";
constexpr std::size_t kQuotedHeadingLength = 100;
constexpr int kDataFields = 12;   // columns 1..12
constexpr int kFewestCommas = 12; // a data line with fewer is skipped
// Frequency test: at most four digits before the point and five after it.
constexpr std::size_t kMaxPointPosition = 5;
constexpr std::size_t kMaxDecimals = 5;
constexpr double kTenHzPerMhz = 100000.0;
// The cellular bands the radio must not receive, in 10 Hz units.
constexpr std::int64_t kBlockedBands[2][2] = {{82400000, 84999999}, {86900000, 89499999}};
constexpr std::size_t kFractionDigits = 5;
constexpr std::string_view kNoFraction = ".00000";
constexpr std::size_t kShortOffsetLength = 8; // "d.dddMHz"
constexpr int kLargestShortOffsetKhz = 5000;

std::string quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// ---- Data lines ------------------------------------------------------------------------------

void emptyRow(ChannelRow &row) {
  for (int c = kColFreq; c <= kColName; ++c)
    row.cells[c].clear();
  row.txToneIdx = row.rxToneIdx = row.dcsIdx = row.carrierIdx = row.stepIdx = 0;
  row.memUsed = 0;
}

// Fields 2..13 of a data line into the row; false when the line leaves the row as it was.
bool readDataLine(std::string_view text, ChannelRow &row) {
  std::string line;
  for (const char c : text)
    if (c != '"')
      line += c;
  if (line.empty() || std::count(line.begin(), line.end(), ',') < kFewestCommas)
    return false;
  std::size_t pos = line.find(',') + 1; // the label field is dropped
  for (int c = 1; c <= kDataFields; ++c) {
    const std::size_t comma = line.find(',', pos);
    const std::size_t end = comma == std::string::npos ? line.size() : comma;
    std::string field = line.substr(pos, end - pos);
    pos = end == line.size() ? end : end + 1;
    if (c == kColFreq && !passesFrequencyTest(field))
      field.clear();
    row.cells[c] = std::move(field);
  }
  if (row.cells[kColFreq].empty()) {
    for (int c = kColFreq; c <= kColName; ++c)
      row.cells[c].clear();
    row.memUsed = 0;
  } else {
    row.cells[kColFreq] += kUnit;
  }
  return true;
}

// ---- Finishing passes --------------------------------------------------------------------------

bool anyCell(const ChannelRow &row) {
  for (int c = kColFreq; c <= kColName; ++c)
    if (!row.cells[c].empty())
      return true;
  return false;
}

std::string frequencyChars(std::string_view cell) {
  std::string out;
  for (const char c : cell)
    if (isDigit(c) || c == '.' || c == 'M' || c == 'H' || c == 'z')
      out += c;
  return out;
}

// After the characters are sifted: digits with at most one point, then "MHz". None otherwise.
std::optional<std::string> frequencyNumber(std::string_view cell) {
  if (cell.size() < kUnitLength || cell.substr(cell.size() - kUnitLength) != kUnit)
    return std::nullopt;
  const std::string_view number = cell.substr(0, cell.size() - kUnitLength);
  if (std::count(number.begin(), number.end(), '.') > 1 ||
      std::none_of(number.begin(), number.end(), isDigit) ||
      !std::all_of(number.begin(), number.end(), [](char c) { return isDigit(c) || c == '.'; }))
    return std::nullopt;
  return std::string(number);
}

// Five decimals, or ".00000" for a number without a point.
std::string fiveDecimals(std::string number) {
  for (std::size_t z = 1; z <= kFractionDigits && z <= number.size(); ++z)
    if (number[number.size() - z] == '.') {
      number.append(kFractionDigits + 1 - z, '0');
      return number;
    }
  if (number.find('.') == std::string::npos)
    number += kNoFraction;
  return number;
}

// "23" finds "023", as a spreadsheet drops the zero; a code in any other form finds none.
std::optional<int> dcsIndexByValue(std::string_view text) {
  if (!isPlainNumber(text, NumberForm::Digits))
    return std::nullopt;
  const double value = readFileValue(text);
  for (int k = 0; k < kDcsCount; ++k)
    if (readFileValue(DcsList[k]) == value)
      return k;
  return std::nullopt;
}

// The column checks of one row in use; false at the first that fails.
bool rowPasses(ChannelRow &row) {
  auto &cells = row.cells;
  if (!modeIndexOf(cells[kColMode]))
    return false;
  const auto step = stepIndexOf(cells[kColStep]);
  if (!step)
    return false;
  row.stepIdx = static_cast<std::uint8_t>(*step);
  auto carrier = carrierIndexOf(cells[kColCarrier]);
  if (!carrier && cells[kColCarrier] == "JR")
    carrier = kCarrierCount - 1;
  if (!carrier)
    return false;
  row.carrierIdx = static_cast<std::uint8_t>(*carrier);
  if (!toneTypeIndexOf(cells[kColToneType]))
    return false;
  const auto tx = toneIndexOf(cells[kColTxTone]);
  if (!tx)
    return false;
  row.txToneIdx = static_cast<std::uint8_t>(*tx);
  const auto rx = toneIndexOf(cells[kColRxTone]);
  if (!rx)
    return false;
  row.rxToneIdx = static_cast<std::uint8_t>(*rx);
  const auto dcs = dcsIndexByValue(cells[kColDcs]);
  if (!dcs)
    return false;
  row.dcsIdx = static_cast<std::uint8_t>(*dcs);
  cells[kColDcs] = DcsList[*dcs];
  if (!shiftIndexOf(cells[kColShift]) || !passesOffsetTest(cells[kColShiftFreq]))
    return false;
  if (!cells[kColSkip].empty() && cells[kColSkip] != "*")
    return false;
  cells[kColName] = cutNameText(filterNameText(cells[kColName]), kNameChars);
  return true;
}

void finishRow(ChannelRow &row) {
  row.memUsed = anyCell(row) ? 1 : 0;                        // A
  row.cells[kColFreq] = frequencyChars(row.cells[kColFreq]); // B
  if (row.memUsed == 1) {
    // C to F: the number gets five decimals and its unit back; a cell that is no frequency
    // fails the row.
    const auto number = frequencyNumber(row.cells[kColFreq]);
    if (number) {
      row.cells[kColFreq] = fiveDecimals(*number) + std::string(kUnit);
      row.memUsed = rowPasses(row) ? 1 : 0; // G
    } else {
      row.memUsed = 0;
    }
  }
  if (row.memUsed != 1) // H
    emptyRow(row);
  row.memName = row.memUsed == 1 ? tokensToNames(row.cells[kColName]) : std::string();
}

} // namespace

// ---- Export ------------------------------------------------------------------------------------

std::string exportFrequency(std::string_view cell) {
  if (cell.size() <= kUnitLength)
    return std::string(cell);
  return std::string(cell.substr(0, cell.size() - kUnitLength));
}

std::string exportName(std::string_view memName) {
  std::string out;
  for (const char32_t c : platform::text::toCodePoints(memName)) {
    const int code = platform::text::shiftJisCode(c);
    if (code >= 0 && code < 0x100)
      platform::text::appendUtf8(out, c);
    else
      out += ' ';
  }
  return out;
}

std::string csvLine(int row, const std::array<std::string, kColumnCount> &cells,
                    std::string_view memName) {
  std::string line = quoted(cells[kColLabel]);
  for (int c = kColFreq; c <= kColName; ++c) {
    line += ',';
    if (row > 0 && c == kColName)
      line += quoted(exportName(memName));
    else if (row > 0 && c == kColFreq)
      line += quoted(exportFrequency(cells[c]));
    else
      line += quoted(cells[c]);
  }
  return line + "," + quoted(std::to_string(row));
}

// ---- Import ------------------------------------------------------------------------------------

bool isCsvFileName(std::string_view name) {
  if (name.size() < 3)
    return false;
  std::string tail(name.substr(name.size() - 3));
  for (char &c : tail)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return tail == "CSV";
}

bool isHeadingLine(std::string_view line) {
  std::string text;
  for (const char c : line)
    if (c != ',')
      text += c;
  return text == kHeadingText || platform::text::toCodePoints(text).size() == kQuotedHeadingLength;
}

bool passesFrequencyTest(std::string_view field) {
  // The number must be the one that the cell shows afterwards: the cell keeps only the digits
  // and the point of the field, so "1e3" would be tested as 1,000 MHz and kept as 13 MHz.
  if (!isPlainNumber(field, NumberForm::Decimal))
    return false;
  const std::size_t point = field.find('.');
  const std::size_t d = point == std::string_view::npos ? field.size() + 1 : point + 1;
  if (d == 1 || d > kMaxPointPosition)
    return false;
  std::string_view whole = field;
  std::string_view fraction;
  if (point != std::string_view::npos) {
    if (point + 1 == field.size() || field.size() - point - 1 > kMaxDecimals)
      return false;
    whole = field.substr(0, point);
    fraction = field.substr(point + 1);
  }
  // The decimals are added as they are written, not scaled by their count: "145.5" is tested as
  // 145.00005 MHz. Only the whole MHz decide the bands.
  const double v =
      std::nearbyint(readFileValue(whole) * kTenHzPerMhz) + std::nearbyint(readFileValue(fraction));
  for (const auto &band : kBlockedBands)
    if (v >= static_cast<double>(band[0]) && v <= static_cast<double>(band[1]))
      return false;
  return true;
}

bool passesOffsetTest(std::string_view cell) {
  if (cell.empty())
    return true;
  const std::size_t point = cell.find('.');
  if (point == std::string_view::npos || point < 1 || point > 3 ||
      cell.size() != point + 1 + 3 + kUnitLength)
    return false;
  const std::string_view whole = cell.substr(0, point);
  const std::string_view khz = cell.substr(point + 1, 3);
  if (!isPlainNumber(whole, NumberForm::Digits) || !isPlainNumber(khz, NumberForm::Digits) ||
      cell.substr(point + 4) != kUnit)
    return false;
  if (cell.size() == kShortOffsetLength)
    return (whole[0] - '0') * 1000 + std::stoi(std::string(khz)) <= kLargestShortOffsetKhz;
  return true;
}

void importCsvLines(const std::vector<std::string> &lines, ImportRows &rows) {
  const std::size_t dataLines =
      std::min<std::size_t>(lines.empty() ? 0 : lines.size() - 1, rows.size());
  for (std::size_t k = 1; k <= dataLines; ++k)
    (void)readDataLine(lines[k], rows[k - 1]);
  for (ChannelRow &row : rows)
    finishRow(row);
}

} // namespace memedit::csv
