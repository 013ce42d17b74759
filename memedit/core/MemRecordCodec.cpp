#include "memedit/core/MemRecordCodec.h"

#include "memedit/core/CharTable.h"
#include "memedit/core/RadioMemMap.h"
#include "platform/text/ShiftJis.h"

#include <algorithm>
#include <array>
#include <limits>

namespace memedit {

namespace {

// ---- small text helpers -------------------------------------------------------------------

// The number formed by the leading decimal digits of a text; 0 when there are none.
std::uint64_t leadingNumber(std::u32string_view text) {
  std::uint64_t value = 0;
  for (const char32_t c : text) {
    if (c < U'0' || c > U'9')
      break;
    value = std::min<std::uint64_t>(value * 10 + (c - U'0'),
                                    std::numeric_limits<std::uint32_t>::max() + 1ULL);
  }
  return value;
}

constexpr std::uint64_t kMaxField = std::numeric_limits<std::uint32_t>::max();
constexpr int kFreqDecimals = 5;
constexpr int kOffsetDecimals = 3;
constexpr std::string_view kMhz = "MHz";
constexpr int kNoCodeChar = '?'; // sent for a name character without a Shift-JIS code

// Circled digits "①".."⑧" (U+2460..U+2467) stand for the user glyphs.
constexpr char32_t kFirstGlyphChar = 0x2460;

// ---- the record as a table of fields --------------------------------------------------------

// The row's texts parsed once, for the encoders.
struct EncodeInput {
  int row;
  const ChannelRow &channel;
  std::optional<FrequencyParts> frequency;
  std::optional<std::uint32_t> offset;
};

// Access to the record's data bytes inside a read reply.
struct ReplyView {
  const Bytes &reply;
  std::uint8_t byte(int k) const { return readReplyDataByte(reply, k); }
  std::uint8_t lowChar(int k) const { return readReplyLowChar(reply, k); }
  // Low digit read as a decimal digit (code - 48).
  int lowDecimal(int k) const { return static_cast<int>(lowChar(k)) - '0'; }
  // Low digit read by the hex digit rule.
  int lowHex(int k) const { return hexDigitValue(lowChar(k)); }
  std::uint32_t u32(int k) const {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
      v = (v << 8) | byte(k + i);
    return v;
  }
};

using FieldEncoder = void (*)(const EncodeInput &, std::uint8_t *out);
using FieldDecoder = void (*)(const ReplyView &, int offset, ChannelRow &);

struct RecordField {
  int offset;
  int size;
  FieldEncoder encode; // nullptr: every byte is `constant`
  FieldDecoder decode; // nullptr: not read back
  std::uint8_t constant;
};

void putU32(std::uint8_t *out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Status: BUG rows are always plain "in use"; otherwise the band rule decides.
void encodeStatus(const EncodeInput &in, std::uint8_t *out) {
  const FrequencyParts f = in.frequency.value_or(FrequencyParts{});
  out[0] = statusForFrequency(in.row, static_cast<std::int64_t>(f.in10Hz()));
}

void encodeFrequency(const EncodeInput &in, std::uint8_t *out) {
  putU32(out, static_cast<std::uint32_t>(in.frequency.value_or(FrequencyParts{}).hz()));
}
void decodeFrequency(const ReplyView &v, int offset, ChannelRow &ch) {
  ch.cells[kColFreq] = formatFrequency(v.u32(offset));
}

void encodeMode(const EncodeInput &in, std::uint8_t *out) {
  out[0] = static_cast<std::uint8_t>(indexIn(MemModeCode, in.channel.cells[kColMode]).value_or(0));
}
void decodeMode(const ReplyView &v, int offset, ChannelRow &ch) {
  const int d = v.lowDecimal(offset);
  ch.cells[kColMode] = (d >= 0 && d < static_cast<int>(MemModeCode.size())) ? MemModeCode[d] : "";
}

void encodeStep(const EncodeInput &in, std::uint8_t *out) {
  out[0] = in.channel.stepIdx;
}
// Only the low digit is read. A digit outside the list takes the start value.
void decodeStep(const ReplyView &v, int offset, ChannelRow &ch) {
  const int d = v.lowHex(offset);
  ch.stepIdx = (d >= 0 && d < kStepCount) ? static_cast<std::uint8_t>(d) : kStartStepIdx;
  ch.cells[kColStep] = StepList[ch.stepIdx];
}

void encodeOffset(const EncodeInput &in, std::uint8_t *out) {
  putU32(out, in.offset.value_or(0));
}
void decodeOffset(const ReplyView &v, int offset, ChannelRow &ch) {
  ch.cells[kColShiftFreq] = formatOffset(v.u32(offset));
}

// An offset that cannot be parsed sends no shift either.
void encodeShift(const EncodeInput &in, std::uint8_t *out) {
  const std::string &text = in.channel.cells[kColShift];
  out[0] = !in.offset ? 0 : text == "+" ? 1 : text == "-" ? 2 : 0;
}
void decodeShift(const ReplyView &v, int offset, ChannelRow &ch) {
  const int d = v.lowDecimal(offset);
  ch.cells[kColShift] = d == 1 ? ShiftList[1] : d == 2 ? ShiftList[2] : ShiftList[0];
}

void encodeToneType(const EncodeInput &in, std::uint8_t *out) {
  out[0] = static_cast<std::uint8_t>(
      indexIn(MemToneTypeCode, in.channel.cells[kColToneType]).value_or(0));
}
// A digit outside the table shows "None" rather than whatever the row held before.
void decodeToneType(const ReplyView &v, int offset, ChannelRow &ch) {
  const int d = v.lowDecimal(offset);
  ch.cells[kColToneType] =
      (d >= 0 && d < static_cast<int>(MemToneTypeCode.size())) ? MemToneTypeCode[d] : "None";
}

// Tones are stored as list index + 1; blank memory sends 0 or 0xFF, which take the start tone.
std::uint8_t toneIndexFromByte(std::uint8_t b) {
  return (b >= 1 && b <= kToneCount) ? static_cast<std::uint8_t>(b - 1) : kStartToneIdx;
}
void encodeTxTone(const EncodeInput &in, std::uint8_t *out) {
  out[0] = static_cast<std::uint8_t>(in.channel.txToneIdx + 1);
}
void decodeTxTone(const ReplyView &v, int offset, ChannelRow &ch) {
  ch.txToneIdx = toneIndexFromByte(v.byte(offset));
  ch.cells[kColTxTone] = ToneList[ch.txToneIdx];
}
void encodeRxTone(const EncodeInput &in, std::uint8_t *out) {
  out[0] = static_cast<std::uint8_t>(in.channel.rxToneIdx + 1);
}
void decodeRxTone(const ReplyView &v, int offset, ChannelRow &ch) {
  ch.rxToneIdx = toneIndexFromByte(v.byte(offset));
  ch.cells[kColRxTone] = ToneList[ch.rxToneIdx];
}

void encodeDcs(const EncodeInput &in, std::uint8_t *out) {
  out[0] = in.channel.dcsIdx;
}
void decodeDcs(const ReplyView &v, int offset, ChannelRow &ch) {
  const std::uint8_t b = v.byte(offset);
  ch.dcsIdx = b < kDcsCount ? b : kStartDcsIdx;
  ch.cells[kColDcs] = DcsList[ch.dcsIdx];
}

void encodeCarrier(const EncodeInput &in, std::uint8_t *out) {
  out[0] = in.channel.carrierIdx;
}
void decodeCarrier(const ReplyView &v, int offset, ChannelRow &ch) {
  const std::uint8_t b = v.byte(offset);
  ch.carrierIdx = b < kCarrierCount ? b : kStartCarrierIdx;
  ch.cells[kColCarrier] = CarrierList[ch.carrierIdx];
}

void encodeSkip(const EncodeInput &in, std::uint8_t *out) {
  out[0] = in.channel.cells[kColSkip] == "*" ? 1 : 0;
}
void decodeSkip(const ReplyView &v, int offset, ChannelRow &ch) {
  ch.cells[kColSkip] = v.lowHex(offset) == 1 ? "*" : "";
}

// Name: one Shift-JIS code per slot, low byte first. Names longer than the record keep their
// first 16 characters; characters without a code go out as '?'.
void encodeName(const EncodeInput &in, std::uint8_t *out) {
  int slot = 0;
  for (const char32_t c : platform::text::toCodePoints(in.channel.memName)) {
    if (slot == kNameSlots)
      break;
    const int sjis = platform::text::shiftJisCode(c);
    const int code = sjis < 0 ? kNoCodeChar : sjis;
    out[2 * slot] = static_cast<std::uint8_t>(code & 0xFF);
    out[2 * slot + 1] = static_cast<std::uint8_t>(code >> 8);
    ++slot;
  }
}
// Empty slots are skipped, not taken as the end of the name.
void decodeName(const ReplyView &v, int offset, ChannelRow &ch) {
  std::string name;
  for (int m = 0; m < kNameSlots; ++m) {
    const int lo = v.byte(offset + 2 * m);
    const int hi = v.byte(offset + 2 * m + 1);
    const int code = hi != 0 ? hi * 256 + lo : lo;
    if (code != 0)
      platform::text::appendUtf8(name, platform::text::charForShiftJisCode(code));
  }
  // The radio keeps any code in a name, and gets back what it sent; the table shows the name as
  // a file keeps it.
  ch.memName = name;
  ch.cells[kColName] = shownRadioText(name);
}

constexpr int kStatusOffset = 0;

constexpr std::array<RecordField, 17> kMemRecordFields = {{
    {kStatusOffset, 1, encodeStatus, nullptr, 0},
    {1, 4, encodeFrequency, decodeFrequency, 0},
    {5, 1, encodeMode, decodeMode, 0},
    {6, 1, encodeStep, decodeStep, 0},
    {7, 4, encodeOffset, decodeOffset, 0},
    {11, 1, encodeShift, decodeShift, 0},
    {12, 1, encodeToneType, decodeToneType, 0},
    {13, 1, encodeTxTone, decodeTxTone, 0},
    {14, 1, encodeRxTone, decodeRxTone, 0},
    {15, 1, encodeDcs, decodeDcs, 0},
    {16, 1, encodeCarrier, decodeCarrier, 0},
    {17, 1, nullptr, nullptr, 0x00},
    {18, 1, nullptr, nullptr, 0x3E},
    {19, 1, encodeSkip, decodeSkip, 0},
    {20, 1, nullptr, nullptr, 0x0A},
    {21, 11, nullptr, nullptr, 0x00},
    {32, 2 * kNameSlots, encodeName, decodeName, 0},
}};

// Only whether the status digit is "0" counts.
bool isRecordInUse(const ReplyView &v) {
  return v.lowChar(kStatusOffset) != '0';
}

} // namespace

const std::array<std::string, 4> MemModeCode = {"NFM", "FM", "AM", "WFM"};
const std::array<std::string, 6> MemToneTypeCode = {"None", "Train", "Tone", "TSQ", "SQ", "DCS"};

std::uint32_t recordAddress(int record) {
  return kFirstRecordAddress + static_cast<std::uint32_t>(kRecordSize * (record - 1));
}

std::uint32_t rowAddress(int row) {
  return recordAddress(recordOfRow(row));
}

std::optional<FrequencyParts> parseFrequencyText(std::string_view text) {
  const std::u32string chars = platform::text::toCodePoints(text);
  // "M.dddddMHz" with one to four MHz digits: 10 to 13 characters.
  const int mhzLength = static_cast<int>(chars.size()) - (1 + kFreqDecimals + 3);
  if (mhzLength < 1 || mhzLength > 4)
    return std::nullopt;
  const std::u32string_view view(chars);
  // At most four and five digits: both parts fit their fields before the range check.
  const FrequencyParts parts{
      static_cast<std::uint32_t>(leadingNumber(view.substr(0, mhzLength))),
      static_cast<std::uint32_t>(leadingNumber(view.substr(mhzLength + 1, kFreqDecimals)))};
  if (parts.hz() > kMaxField)
    return std::nullopt;
  return parts;
}

std::uint32_t frequencyHzFromText(std::string_view text) {
  const auto parts = parseFrequencyText(text);
  return parts ? static_cast<std::uint32_t>(parts->hz()) : 0;
}

std::optional<std::uint32_t> parseOffsetText(std::string_view text) {
  const std::u32string chars = platform::text::toCodePoints(text);
  // "M.dddMHz" with one to three MHz digits: 8 to 10 characters.
  const int mhzLength = static_cast<int>(chars.size()) - (1 + kOffsetDecimals + 3);
  if (mhzLength < 1 || mhzLength > 3)
    return std::nullopt;
  const std::u32string_view view(chars);
  const std::uint64_t mhz = leadingNumber(view.substr(0, mhzLength));
  const std::uint64_t khz = leadingNumber(view.substr(mhzLength + 1, kOffsetDecimals));
  const std::uint64_t hz = mhz * 1000000 + khz * 1000;
  if (hz > kMaxField)
    return std::nullopt;
  return static_cast<std::uint32_t>(hz);
}

std::uint64_t roundHalfEven(std::uint64_t value, std::uint64_t divisor) {
  std::uint64_t q = value / divisor;
  const std::uint64_t twiceRest = 2 * (value % divisor);
  if (twiceRest > divisor || (twiceRest == divisor && q % 2 == 1))
    ++q;
  return q;
}

std::string formatFrequency(std::uint32_t hz) {
  const std::uint64_t u = roundHalfEven(hz, 10);
  return std::to_string(u / 100000) + "." + zeroPadded(u % 100000, kFreqDecimals) +
         std::string(kMhz);
}

std::string formatOffset(std::uint32_t hz) {
  const std::uint64_t k = roundHalfEven(hz, 1000);
  return std::to_string(k / 1000) + "." + zeroPadded(k % 1000, kOffsetDecimals) + std::string(kMhz);
}

bool isInStatusBands(std::int64_t f) {
  struct Band {
    std::int64_t below; // exclusive
    std::int64_t above; // exclusive
  };
  static constexpr std::array<Band, 5> kStatusBands = {{
      {13'599'999, 17'000'000},
      {41'999'999, 47'000'000},
      {123'999'999, 130'000'000},
      {52'199, 162'000},
      {8'759'999, 10'790'000},
  }};
  return std::any_of(kStatusBands.begin(), kStatusBands.end(),
                     [f](const Band &b) { return f > b.below && f < b.above; });
}

std::uint8_t statusForFrequency(int row, std::int64_t f10Hz) {
  if (isBugRow(row))
    return kStatusInUse;
  return (isInStatusBands(f10Hz) || isTvSoundFreq(f10Hz)) ? kStatusInBand : kStatusInUse;
}

std::string namesToTokens(std::string_view name) {
  std::string out;
  for (const char32_t c : platform::text::toCodePoints(name)) {
    if (c >= kFirstGlyphChar && c < kFirstGlyphChar + kFontGlyphCount) {
      out += ':';
      out += static_cast<char>('1' + (c - kFirstGlyphChar));
      out += '~';
    } else {
      platform::text::appendUtf8(out, c);
    }
  }
  return out;
}

std::string shownRadioText(std::string_view name) {
  return filterNameText(namesToTokens(name));
}

std::string tokensToNames(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ':' && i + 2 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '8' &&
        text[i + 2] == '~') {
      platform::text::appendUtf8(out, kFirstGlyphChar + static_cast<char32_t>(text[i + 1] - '1'));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

MemRecordBytes encodeMemRecord(int row, const ChannelRow &channel) {
  MemRecordBytes record{};
  if (channel.memUsed == 0)
    return record;
  const EncodeInput in{row, channel, parseFrequencyText(channel.cells[kColFreq]),
                       parseOffsetText(channel.cells[kColShiftFreq])};
  for (const RecordField &field : kMemRecordFields) {
    if (field.encode)
      field.encode(in, record.data() + field.offset);
    else
      std::fill_n(record.data() + field.offset, field.size, field.constant);
  }
  return record;
}

Bytes memWriteFrame(int row, const ChannelRow &channel) {
  const MemRecordBytes record = encodeMemRecord(row, channel);
  return writeFrame(rowAddress(row), Bytes(record.begin(), record.end()));
}

Bytes memReadFrame(int row) {
  return readFrame(rowAddress(row));
}

bool decodeMemRecord(const Bytes &reply143, ChannelRow &channel) {
  if (!isAcceptedReadReply(reply143))
    return false;
  const ReplyView view{reply143};
  if (!isRecordInUse(view)) {
    channel.memUsed = 0;
    return true;
  }
  ChannelRow decoded = channel;
  for (const RecordField &field : kMemRecordFields)
    if (field.decode)
      field.decode(view, field.offset, decoded);
  decoded.memUsed = 1;
  channel = std::move(decoded);
  return true;
}

} // namespace memedit
