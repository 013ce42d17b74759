#pragma once
// The rules of the detail dialog "Memory Setting", over plain texts and numbers: how a memory's
// frequency and offset boxes are normalised and checked at OK, the key filter and the clamps of
// the number boxes, what Clear puts back, and which hand-off code OK leaves. The dialog only
// reads its controls, calls these and writes the results back.
//
// Texts are UTF-8 as the boxes hold them; lengths "in bytes" are bytes of the Shift-JIS form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace memedit {

// ---- Numbers typed or pasted into boxes -----------------------------------------------------

// A value read from a text never overflows: anything at or above this reads as this.
inline constexpr std::uint64_t kDigitValueCap = 1'000'000'000'000'000'000ULL;

// The value of the leading decimal digits of a text (0 when it starts with none). Leading zeros
// are dropped as text and a longer number reads as kDigitValueCap, so a pasted digit string of
// any length compares correctly against every limit the dialog uses.
std::uint64_t digitTextValue(std::string_view text);
// The text with every character other than "0" to "9" dropped (double-byte characters too).
std::string digitsOnly(std::string_view text);
// A digit text without its leading zeros, "0" when nothing remains.
std::string withoutLeadingZeros(std::string_view digits);
// Length of a text in bytes of its Shift-JIS form.
std::size_t shiftJisLength(std::string_view text);

// ---- Channels by index ------------------------------------------------------------------------

inline constexpr int kFirstDualIndex = 1100;
inline constexpr int kLastDualIndex = 1299;
inline constexpr int kFirstCallIndex = 1400;
inline constexpr int kLastCallIndex = 1402;
inline constexpr int kFirstPassIndex = 1403;
inline constexpr int kLastPassIndex = 1502;
inline constexpr int kFirstBugIndex = 1603;
inline constexpr int kLastBugIndex = 1622;

inline bool isDualIndex(int i) {
  return i >= kFirstDualIndex && i <= kLastDualIndex;
}
inline bool isCallIndex(int i) {
  return i >= kFirstCallIndex && i <= kLastCallIndex;
}
inline bool isPassIndex(int i) {
  return i >= kFirstPassIndex && i <= kLastPassIndex;
}
inline bool isBugIndex(int i) {
  return i >= kFirstBugIndex && i <= kLastBugIndex;
}

// ---- Frequencies ------------------------------------------------------------------------------

// One memory's two frequency boxes (MHz digits and five decimals), or its two offset boxes
// (MHz digits and three kHz digits).
struct BoxPair {
  std::string mhz;
  std::string decimals;
  bool operator==(const BoxPair &) const = default;
};

// f in 10 Hz units from the two frequency boxes; an empty box counts 0.
std::uint64_t frequencyOf(const BoxPair &freq);

// Algorithm A. `callIndex`: the channel index when this is memory 1 of a CALL row (its band
// check, step A5), else nothing.
void NormalizeFrequencyBoxes(BoxPair &freq, std::optional<int> callIndex);
// Step B3 of a CALL row: the decimals become "00000" unless they hold five characters, and a
// frequency outside the row's band becomes the row's fallback.
void FixCallFrequency(BoxPair &freq, int callIndex);
// Step B3 of any row that is neither a CALL row nor a Dual pair.
void checkPlainFrequencyBoxes(BoxPair &freq);
// Step B4: DetailFreq ("145.00000" style, or empty); an out-of-range frequency empties the
// boxes too.
std::string detailFrequency(BoxPair &freq);

// ---- Offsets ----------------------------------------------------------------------------------

// Clamp D1 on the offset MHz box when it loses the focus.
std::string clampOffsetMhz(std::string_view box);
// Clamp D2 on the offset kHz box, given the same memory's MHz box.
std::string clampOffsetKhz(std::string_view box, std::string_view mhzBox);
// Step B7: the boxes of the wrong length reset, an offset above 999.995 MHz becomes 0; answers
// DetailShiftFreq ("5.000" style).
std::string detailShiftFrequency(BoxPair &offset);

// ---- Key filter of the eight number boxes (C) -------------------------------------------------

enum class NumberBox { FreqMhz, FreqDecimals, Offset };
inline constexpr int kKeyBackspace = 8;
// True when the key (a character code) may go into a box that holds `text`.
bool numberBoxAcceptsKey(NumberBox box, std::string_view text, int keyAscii);

// ---- One memory's controls --------------------------------------------------------------------

// What the grid's fill and Clear put into one memory's controls. A list index may be -1 (no
// selection) only when read back from the controls.
struct MemoryControls {
  std::optional<BoxPair> freq; // none: the boxes keep what they hold
  int mode = 0;
  int stepIdx = 0;
  int toneType = 0;
  int shiftDir = 0;
  int txToneIdx = 8;
  int rxToneIdx = 8;
  int dcsIdx = 0;
  int carrierIdx = 28;
  BoxPair offset;
  int skip = 0;
  std::string name;
  bool operator==(const MemoryControls &) const = default;
};

// Algorithm E: what Clear puts into a memory's controls.
MemoryControls clearedMemory();

// ---- OK ---------------------------------------------------------------------------------------

enum class MemoryKind {
  Plain, // not a Dual pair, not a CALL row
  Call,  // memory 1 of a CALL row
  DualMain,
  DualSub,
};
MemoryKind memoryKindOf(int channelIndex, bool secondMemory);

// Steps A and B3 (by kind), B4 and B7 on one memory's boxes: the boxes as OK leaves them, and
// DetailFreq and DetailShiftFreq.
struct EntryBoxes {
  BoxPair freq;
  BoxPair offset;
};
struct EntryResult {
  EntryBoxes boxes;
  std::string detailFreq;
  std::string detailShiftFreq;
};
EntryResult acceptEntryBoxes(EntryBoxes boxes, MemoryKind kind, int channelIndex);

// Step B10 and the single channel: the hand-off code once OK has seen both memories. A single
// channel without a frequency hands back "empty this row", so the row, its arrays and its flag
// agree that the channel is gone.
std::uint8_t detailStateAfterOk(bool dualPair, bool mainHasFrequency, bool subHasFrequency);

// A list with no selection at OK keeps the index the dialog was opened with.
int listIndexAtOk(int current, int opened);

} // namespace memedit
