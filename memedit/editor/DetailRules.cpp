/*
 * These are the rules of the memory detail dialog, kept as stateless functions over box text.
 * Frequencies are compared in 10 Hz units, as the MHz box times 100,000 plus the five decimal
 * digits. On OK, acceptEntryBoxes normalises the frequency boxes, applies the call-band fallback
 * or the plain limits depending on the memory kind, and formats the detail frequency. It then
 * clamps the offset boxes the way leaving them would and formats the shift frequency.
 */
#include "memedit/editor/DetailRules.h"

#include "memedit/core/SharedState.h"
#include "memedit/core/ValueTables.h"
#include "platform/text/ShiftJis.h"

#include <array>

namespace memedit {

namespace {

// More significant digits than this read as kDigitValueCap.
constexpr std::size_t kMaxValueDigits = 18;

// For example, 145 MHz with decimals 50000 is 145*100,000 + 50,000 = 14,550,000.
constexpr std::uint64_t kTenHzPerMhz = 100'000;
constexpr std::size_t kFreqDecimals = 5;
constexpr std::size_t kOffsetDecimals = 3;
constexpr std::size_t kMaxFreqMhzBytes = 4;
constexpr std::uint64_t kMaxFreqMhzValue = 9'999;
constexpr std::uint64_t kMaxFreqDecimalsValue = 99'999;
constexpr std::size_t kMaxOffsetPartBytes = 3;

// An MHz part above this is taken for a typing slip and read as 145 MHz.
constexpr std::uint64_t kMaxMhzPart = 1'300;
constexpr const char *kMhzSlipFallback = "145";
constexpr const char *kNoDecimals = "00000";

// Frequencies the dialog accepts, in 10 Hz units, and the two refused gaps inside them.
constexpr std::uint64_t kLowestFrequency = 53'099;
constexpr std::uint64_t kHighestFrequency = 129'999'999;
struct Range {
  std::uint64_t first, last;
  bool holds(std::uint64_t f) const { return f >= first && f <= last; }
};
// Both gaps are inclusive ranges in the same 10 Hz units.
constexpr std::array<Range, 2> kRefusedGaps = {
    {{82'400'000, 84'999'999}, {86'900'000, 89'499'999}}};

// The band of each CALL row and the frequency it falls back to.
struct CallBand {
  Range band;
  const char *mhz;
};
// The entries are taken in order, starting at the row kFirstCallIndex.
constexpr std::array<CallBand, 3> kCallBands = {{
    {{13'600'000, 16'999'999}, "145"},
    {{42'000'000, 46'999'999}, "433"},
    {{124'000'000, 129'999'999}, "1295"},
}};

const CallBand &callBandOf(int callIndex) {
  return kCallBands[static_cast<std::size_t>(callIndex - kFirstCallIndex)];
}

// Offsets above 999.995 MHz (in kHz) are refused.
constexpr std::uint64_t kMaxOffsetKhz = 999'995;
constexpr std::uint64_t kKhzPerMhz = 1'000;
constexpr std::uint64_t kTopOffsetMhz = 999;
constexpr std::uint64_t kTopOffsetKhzPart = 995;

// Characters a number box may hold, by kind.
std::size_t numberBoxLimit(NumberBox box) {
  switch (box) {
  case NumberBox::FreqMhz:
    return 4;
  case NumberBox::FreqDecimals:
    return 5;
  case NumberBox::Offset:
    return 3;
  }
  // Only reached for a value outside the three kinds; a limit of 0 makes the box refuse every
  // digit.
  return 0;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

} // namespace

// ---- Numbers ----------------------------------------------------------------------------------

std::uint64_t digitTextValue(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() && isDigit(text[end]))
    ++end;
  std::size_t start = 0;
  while (start < end && text[start] == '0')
    ++start;
  // Leading zeros are skipped before counting, and at most 18 digits stay below 10^18, so value*10
  // cannot wrap in 64 bits.
  if (end - start > kMaxValueDigits)
    return kDigitValueCap;
  std::uint64_t value = 0;
  for (std::size_t i = start; i < end; ++i)
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
  return value < kDigitValueCap ? value : kDigitValueCap;
}

std::string digitsOnly(std::string_view text) {
  std::string out;
  // Bytes of a multi-byte UTF-8 character are never ASCII digits, so they all go.
  for (const char c : text)
    if (isDigit(c))
      out += c;
  return out;
}

std::string withoutLeadingZeros(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  // Text that is empty or all zeros gives "0".
  return first == std::string_view::npos ? std::string("0") : std::string(digits.substr(first));
}

std::size_t shiftJisLength(std::string_view text) {
  // The count is in Shift JIS bytes, so a two-byte character counts twice.
  return platform::text::toShiftJis(text).size();
}

// ---- Frequencies ------------------------------------------------------------------------------

std::uint64_t frequencyOf(const BoxPair &freq) {
  const std::uint64_t mhz = digitTextValue(freq.mhz);
  const std::uint64_t decimals = digitTextValue(freq.decimals);
  // Beyond any limit already: keep the sum from overflowing.
  if (mhz >= kDigitValueCap / kTenHzPerMhz)
    return kDigitValueCap;
  return mhz * kTenHzPerMhz + decimals;
}

void NormalizeFrequencyBoxes(BoxPair &freq, std::optional<int> callIndex) {
  if (!freq.mhz.empty()) {
    const std::string digits = digitsOnly(freq.mhz);
    // For example, "2000" becomes "145" and "0433" becomes "433".
    freq.mhz =
        digitTextValue(digits) > kMaxMhzPart ? kMhzSlipFallback : withoutLeadingZeros(digits);
  }
  if (!freq.decimals.empty()) {
    std::string digits = digitsOnly(freq.decimals);
    // Decimals are padded on the right, so "5" becomes "50000"; no digits or more than five give
    // "00000".
    if (digits.empty() || digits.size() > kFreqDecimals)
      digits = kNoDecimals;
    else
      digits.append(kFreqDecimals - digits.size(), '0');
    freq.decimals = digits;
  }
  const std::uint64_t f = frequencyOf(freq);
  const bool refused = kRefusedGaps[0].holds(f) || kRefusedGaps[1].holds(f);
  const bool outOfCallBand = callIndex && !callBandOf(*callIndex).band.holds(f);
  if (refused || outOfCallBand)
    freq = BoxPair{};
}

void FixCallFrequency(BoxPair &freq, int callIndex) {
  // This counts code points, not bytes; any length other than five resets the decimals.
  if (platform::text::toCodePoints(freq.decimals).size() != kFreqDecimals)
    freq.decimals = kNoDecimals;
  const CallBand &call = callBandOf(callIndex);
  // An empty or out-of-band frequency falls back to the row's default, for example "145" and
  // "00000".
  if (!call.band.holds(frequencyOf(freq)))
    freq = BoxPair{call.mhz, kNoDecimals};
}

void checkPlainFrequencyBoxes(BoxPair &freq) {
  const std::size_t mhzBytes = shiftJisLength(freq.mhz);
  const std::uint64_t mhz = digitTextValue(freq.mhz);
  // A valid MHz box is rewritten without leading zeros; a blank, too long or too large box is
  // cleared.
  if (mhzBytes >= 1 && mhzBytes <= kMaxFreqMhzBytes && mhz <= kMaxFreqMhzValue)
    freq.mhz = std::to_string(mhz);
  else
    freq.mhz.clear();
  const std::size_t decimalBytes = shiftJisLength(freq.decimals);
  if (decimalBytes < 1 || decimalBytes > kFreqDecimals ||
      digitTextValue(freq.decimals) > kMaxFreqDecimalsValue)
    freq.decimals = kNoDecimals;
  const std::uint64_t f = frequencyOf(freq);
  // Any frequency below 53,099 or above 129,999,999 (10 Hz units) clears both boxes, and that
  // includes empty boxes, which count as 0.
  if (f < kLowestFrequency || f > kHighestFrequency)
    freq = BoxPair{};
}

std::string detailFrequency(BoxPair &freq) {
  if (freq.mhz.empty() && freq.decimals.empty())
    return {};
  const std::uint64_t f = frequencyOf(freq);
  if (f < kLowestFrequency || f > kHighestFrequency) {
    freq = BoxPair{};
    return {};
  }
  // A missing half is shown as "0" or "00000", so an empty MHz box with "60000" gives "0.60000".
  return (freq.mhz.empty() ? std::string("0") : freq.mhz) + "." +
         (freq.decimals.empty() ? std::string(kNoDecimals) : freq.decimals);
}

// ---- Offsets ----------------------------------------------------------------------------------

std::string clampOffsetMhz(std::string_view box) {
  return withoutLeadingZeros(digitsOnly(box));
}

std::string clampOffsetKhz(std::string_view box, std::string_view mhzBox) {
  std::string digits = digitsOnly(box);
  // With 999 MHz the kHz part is capped at 995, so "999" becomes "995" and 999.995 MHz stays the
  // largest offset.
  if (digitTextValue(mhzBox) == kTopOffsetMhz && digitTextValue(digits) > kTopOffsetKhzPart)
    digits = std::to_string(kTopOffsetKhzPart);
  if (digits.empty() || digits.size() > kOffsetDecimals)
    return "000";
  // Padding is on the right: "5" becomes "500", that is 0.5 MHz.
  digits.append(kOffsetDecimals - digits.size(), '0');
  return digits;
}

std::string detailShiftFrequency(BoxPair &offset) {
  const auto rightLength = [](const std::string &box) {
    const std::size_t n = shiftJisLength(box);
    return n >= 1 && n <= kMaxOffsetPartBytes;
  };
  if (!rightLength(offset.mhz))
    offset.mhz = "0";
  if (!rightLength(offset.decimals))
    offset.decimals = "000";
  // 12 MHz with "500" is 12,500 kHz; anything above 999,995 resets both boxes.
  if (digitTextValue(offset.mhz) * kKhzPerMhz + digitTextValue(offset.decimals) > kMaxOffsetKhz)
    offset = BoxPair{"0", "000"};
  return offset.mhz + "." + offset.decimals;
}

// ---- Key filter -------------------------------------------------------------------------------

bool numberBoxAcceptsKey(NumberBox box, std::string_view text, int keyAscii) {
  // Backspace is always allowed; digits are limited by the code-point count, for example 4 for the
  // MHz box.
  if (keyAscii == kKeyBackspace)
    return true;
  if (keyAscii < '0' || keyAscii > '9')
    return false;
  return platform::text::toCodePoints(text).size() < numberBoxLimit(box);
}

// ---- Clear ------------------------------------------------------------------------------------

MemoryControls clearedMemory() {
  MemoryControls m;
  m.freq = BoxPair{};
  m.txToneIdx = 8;
  m.rxToneIdx = 8;
  m.dcsIdx = 0;
  // The carrier index is set to the last entry of the carrier list.
  m.carrierIdx = kCarrierCount - 1;
  return m;
}

// ---- OK ---------------------------------------------------------------------------------------

MemoryKind memoryKindOf(int channelIndex, bool secondMemory) {
  if (isDualIndex(channelIndex))
    return secondMemory ? MemoryKind::DualSub : MemoryKind::DualMain;
  // Indexes that are neither dual nor call count as plain memories.
  return isCallIndex(channelIndex) ? MemoryKind::Call : MemoryKind::Plain;
}

EntryResult acceptEntryBoxes(EntryBoxes boxes, MemoryKind kind, int channelIndex) {
  EntryResult r;
  // Call bands are only checked for call memories; other kinds pass no index.
  NormalizeFrequencyBoxes(boxes.freq, kind == MemoryKind::Call ? std::optional<int>(channelIndex)
                                                               : std::nullopt);
  if (kind == MemoryKind::Call)
    FixCallFrequency(boxes.freq, channelIndex);
  else if (kind == MemoryKind::Plain)
    checkPlainFrequencyBoxes(boxes.freq);
  r.detailFreq = detailFrequency(boxes.freq);
  // What leaving the offset boxes does, in case OK came without the focus leaving them.
  boxes.offset.mhz = clampOffsetMhz(boxes.offset.mhz);
  // This takes the already clamped MHz text, so "0999" still triggers the 995 cap.
  boxes.offset.decimals = clampOffsetKhz(boxes.offset.decimals, boxes.offset.mhz);
  r.detailShiftFreq = detailShiftFrequency(boxes.offset);
  r.boxes = boxes;
  return r;
}

std::uint8_t detailStateAfterOk(bool dualPair, bool mainHasFrequency, bool subHasFrequency) {
  if (!dualPair)
    return mainHasFrequency ? kDetailSingle : kDetailEmptyMain;
  if (mainHasFrequency)
    return subHasFrequency ? kDetailBoth : kDetailEmptySub;
  // The pair counts as empty-main when only the sub memory has a frequency.
  return subHasFrequency ? kDetailEmptyMain : kDetailEmptyBoth;
}

int listIndexAtOk(int current, int opened) {
  // A negative current index (no selection) falls back to the index the dialog was opened with.
  return current < 0 ? opened : current;
}

} // namespace memedit
