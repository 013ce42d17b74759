#include "memedit/files/MemoryFileChannelLine.h"

#include "memedit/core/CharTable.h"
#include "memedit/core/FileText.h"
#include "memedit/core/ValueTables.h"
#include "memedit/files/MemoryFileWriter.h"
#include "memedit/files/NameText.h"
#include "memedit/settings/SettingLines.h"
#include "platform/text/ShiftJis.h"

#include <algorithm>

namespace memedit::memfile {

namespace {

constexpr int kLastChannelIndex = kChannelCount - 1; // 1,622
constexpr std::size_t kUnitLength = 3;               // "MHz"
constexpr std::size_t kFrequencyWidth = 10;          // "0145.50000"
constexpr std::size_t kFrequencyMhzWidth = 4;
constexpr std::size_t kFrequencyDecimals = 5;
constexpr std::size_t kOffsetWidth = 7; // "000.600"
constexpr std::size_t kOffsetMhzWidth = 3;
constexpr std::size_t kOffsetKhzWidth = 3;
constexpr std::size_t kShortestFrequencyCell = 10;
constexpr std::size_t kLongestFrequencyCell = 13;
constexpr std::size_t kShortestOffsetCell = 8;
constexpr std::size_t kLongestOffsetCell = 10;

std::string padNumberText(std::string_view cell, std::size_t width) {
  const std::string_view number = cell.substr(0, cell.size() - kUnitLength);
  return std::string(width - number.size(), '0') + std::string(number);
}

// The number of a field when it lies within [low, high].
std::optional<int> numberIn(std::string_view field, int low, int high) {
  const auto v = readFieldNumber(field);
  if (!v || *v < low || *v > high)
    return std::nullopt;
  return v;
}

struct DecimalField {
  std::string_view whole;
  std::string_view decimals;
};

// The parts of a frequency or offset field as the writer makes it: `wholeWidth` digits, the
// point, `decimalWidth` digits. Nothing else is taken (an exponent, a sign, a blank, a point
// elsewhere, a field cut short), since the cell made of it would come back from the next save
// as another number.
std::optional<DecimalField> decimalField(std::string_view field, std::size_t wholeWidth,
                                         std::size_t decimalWidth) {
  if (field.size() != wholeWidth + 1 + decimalWidth || field[wholeWidth] != '.' ||
      !isPlainNumber(field, NumberForm::Decimal))
    return std::nullopt;
  return DecimalField{field.substr(0, wholeWidth), field.substr(wholeWidth + 1)};
}

// A frequency or offset cell: the integer part without leading zeros, a point, the decimals.
std::string numberCell(int whole, std::string_view decimals) {
  return std::to_string(whole) + "." + std::string(decimals) + "MHz";
}

std::string cellOfList(int index, int count, const std::string *list) {
  return index >= 0 && index < count ? list[index] : list[0];
}

// One field of the line: how the writer makes it from a channel, and how the reader takes it
// into one (false: the line is bad).
struct ChannelLineField {
  std::size_t width; // characters; 0 for the name, which runs to the end of the line
  std::string (*write)(int index, const ChannelRow &channel);
  bool (*read)(std::string_view field, FileChannel &channel);
};

// A field that keeps an index into a value table in a per-channel array.
template <std::uint8_t ChannelRow::*Array, int Width>
std::string writeArray(int, const ChannelRow &ch) {
  return numberField(ch.*Array, Width);
}
template <std::uint8_t ChannelRow::*Array, int Count, const auto &List, int Column>
bool readArray(std::string_view field, FileChannel &ch) {
  const auto v = numberIn(field, 0, Count - 1);
  if (!v)
    return false;
  ch.row.*Array = static_cast<std::uint8_t>(*v);
  ch.row.cells[Column] = List[*v];
  return true;
}

// A field that keeps a cell text's position in a screen-order list.
template <int Column, auto IndexOf> std::string writeCellPosition(int, const ChannelRow &ch) {
  return numberField(IndexOf(ch.cells[Column]).value_or(0), 1);
}
template <int Column, int Count, const auto &List>
bool readCellPosition(std::string_view field, FileChannel &ch) {
  const auto v = readFieldNumber(field);
  if (!v)
    return false;
  ch.row.cells[Column] = cellOfList(*v, Count, List.data());
  return true;
}

std::string writeTag(int, const ChannelRow &) {
  return std::string(kChannelTag);
}
bool readTag(std::string_view, FileChannel &) {
  return true; // the line was chosen by its tag
}

std::string writeIndex(int index, const ChannelRow &) {
  return numberField(index, 4);
}
bool readIndex(std::string_view field, FileChannel &ch) {
  const auto v = numberIn(field, 0, kLastChannelIndex);
  if (v)
    ch.index = *v;
  return v.has_value();
}

std::string writeFrequency(int, const ChannelRow &ch) {
  return frequencyField(ch.cells[kColFreq]);
}
// The MHz digits as a number, the decimals as they stand.
bool readFrequency(std::string_view field, FileChannel &ch) {
  const auto parts = decimalField(field, kFrequencyMhzWidth, kFrequencyDecimals);
  if (!parts)
    return false;
  ch.row.cells[kColFreq] = numberCell(*readFieldNumber(parts->whole), parts->decimals);
  return true;
}

std::string writeOffset(int, const ChannelRow &ch) {
  return offsetField(ch.cells[kColShiftFreq]);
}
bool readOffset(std::string_view field, FileChannel &ch) {
  const auto parts = decimalField(field, kOffsetMhzWidth, kOffsetKhzWidth);
  if (!parts)
    return false;
  const int khz = *readFieldNumber(parts->decimals);
  ch.row.cells[kColShiftFreq] = numberCell(
      *readFieldNumber(parts->whole), zeroPadded(static_cast<std::uint64_t>(khz), kOffsetKhzWidth));
  return true;
}

std::string writeSkip(int, const ChannelRow &ch) {
  return ch.cells[kColSkip] == "*" ? "1" : "0";
}
bool readSkip(std::string_view field, FileChannel &ch) {
  const auto v = readFieldNumber(field);
  if (v)
    ch.row.cells[kColSkip] = *v == 1 ? "*" : "";
  return v.has_value();
}

std::string writeName(int, const ChannelRow &ch) {
  return blankControlChars(ch.cells[kColName]);
}
// A name longer than the radio keeps makes the line bad (a token counts as the one code of its
// glyph, so a name of 16 glyphs read from the radio fits); the one kept loses the double-byte
// characters the radio cannot show.
bool readName(std::string_view field, FileChannel &ch) {
  if (radioNameBytes(field) > kMaxNameBytes)
    return false;
  ch.row.cells[kColName] = field.empty() ? std::string() : filterNameText(field);
  return true;
}

const ChannelLineField kChannelLineFields[] = {
    {2, writeTag, readTag},
    {4, writeIndex, readIndex},
    {kFrequencyWidth, writeFrequency, readFrequency},
    {1, writeCellPosition<kColMode, modeIndexOf>, readCellPosition<kColMode, kModeCount, ModeList>},
    {2, writeArray<&ChannelRow::stepIdx, 2>,
     readArray<&ChannelRow::stepIdx, kStepCount, StepList, kColStep>},
    {2, writeArray<&ChannelRow::carrierIdx, 2>,
     readArray<&ChannelRow::carrierIdx, kCarrierCount, CarrierList, kColCarrier>},
    {1, writeCellPosition<kColToneType, toneTypeIndexOf>,
     readCellPosition<kColToneType, kToneTypeCount, ToneTypeList>},
    {2, writeArray<&ChannelRow::txToneIdx, 2>,
     readArray<&ChannelRow::txToneIdx, kToneCount, ToneList, kColTxTone>},
    {2, writeArray<&ChannelRow::rxToneIdx, 2>,
     readArray<&ChannelRow::rxToneIdx, kToneCount, ToneList, kColRxTone>},
    {3, writeArray<&ChannelRow::dcsIdx, 3>,
     readArray<&ChannelRow::dcsIdx, kDcsCount, DcsList, kColDcs>},
    {1, writeCellPosition<kColShift, shiftIndexOf>,
     readCellPosition<kColShift, kShiftCount, ShiftList>},
    {kOffsetWidth, writeOffset, readOffset},
    {1, writeSkip, readSkip},
    {0, writeName, readName},
};

// The writer puts every field in front of the name whole, so a line that stops inside them was
// cut short or made by hand. Taken anyway, the missing fields would read as zeros and put cells
// in the table ("0.MHz") that the next save writes as other text.
bool isCutShort(std::size_t lineLength, std::size_t fieldStart, std::size_t fieldWidth) {
  return fieldWidth != 0 && lineLength < fieldStart + fieldWidth;
}

} // namespace

std::string frequencyField(std::string_view cell) {
  if (cell.size() < kShortestFrequencyCell || cell.size() > kLongestFrequencyCell)
    return "0000.00000";
  return padNumberText(cell, kFrequencyWidth);
}

std::string offsetField(std::string_view cell) {
  if (cell.size() < kShortestOffsetCell || cell.size() > kLongestOffsetCell)
    return "000.000";
  return padNumberText(cell, kOffsetWidth);
}

std::string FormatChannelLine(int channelIndex, const ChannelRow &channel) {
  std::string line;
  for (const ChannelLineField &field : kChannelLineFields)
    line += field.write(channelIndex, channel);
  return line;
}

std::optional<FileChannel> parseChannelLine(std::string_view text) {
  const std::u32string chars = platform::text::toCodePoints(text);
  FileChannel ch;
  std::size_t start = 0;
  for (const ChannelLineField &field : kChannelLineFields) {
    if (isCutShort(chars.size(), start, field.width))
      return std::nullopt;
    const std::size_t width = field.width != 0 ? field.width : std::u32string::npos;
    std::string value;
    for (std::size_t i = start; i < chars.size() && i - start < width; ++i)
      platform::text::appendUtf8(value, chars[i]);
    if (!field.read(value, ch))
      return std::nullopt;
    start += field.width;
  }
  ch.row.memUsed = 1;
  return ch;
}

} // namespace memedit::memfile
