// The detail dialog's rules: frequency normalisation and checks at OK, CALL bands, offsets and
// their clamps, the number boxes' key filter, Clear's values and the hand-off code.

#include "memedit/core/SharedState.h"
#include "memedit/editor/DetailRules.h"

#include <gtest/gtest.h>

#include <string>

namespace memedit {
namespace {

// Each case holds the text typed into the MHz and decimals boxes, and the DetailFreq text that OK
// should produce from it.
struct FreqCase {
  const char *mhz;
  const char *decimals;
  const char *detailFreq; // "" = emptied
};

// The offset boxes are fixed at "0" and "000", so only the frequency varies. Each refused entry is
// also checked for having cleared both frequency boxes.
std::string acceptFrequency(MemoryKind kind, int index, const FreqCase &c) {
  const EntryResult r = acceptEntryBoxes({{c.mhz, c.decimals}, {"0", "000"}}, kind, index);
  if (r.detailFreq.empty()) {
    EXPECT_EQ(r.boxes.freq, BoxPair{}) << "an empty frequency empties both boxes";
  }
  return r.detailFreq;
}

// Plain memories accept 0.53099 up to 1299.99999 MHz, but refuse 824 to 849.99999 and 869 to
// 894.99999. Short decimals are padded with zeros ("5" gives 50000). Empty or non-digit MHz text
// reads as 0, and leading zeros are dropped. The full-width digit in "14５" is not counted, so it
// gives 14.10000. Six decimal digits, "1500", and 32 nines all come back as 145.00000, while
// "1300" is refused.
TEST(DetailRules, PlainFrequenciesAtOk) {
  const FreqCase cases[] = {
      {"145", "5", "145.50000"},
      {"145", "25", "145.25000"},
      {"1500", "00000", "145.00000"},
      {"0", "53099", "0.53099"},
      {"0", "53098", ""},
      {"1299", "99999", "1299.99999"},
      {"1300", "00000", ""},
      {"824", "00000", ""},
      {"894", "99999", ""},
      {"849", "99999", ""},
      {"869", "00000", ""},
      {"823", "99999", "823.99999"},
      {"850", "00000", "850.00000"},
      {"895", "00000", "895.00000"},
      {"", "60000", "0.60000"},
      {"", "", ""},
      {"abc", "60000", "0.60000"},
      {"0145", "", "145.00000"},
      {"14５", "1", "14.10000"},
      {"145", "123456", "145.00000"},
      {"00000000000000000000000000000145", "0", "145.00000"},
      {"99999999999999999999999999999999", "0", "145.00000"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(acceptFrequency(MemoryKind::Plain, 5, c), c.detailFreq)
        << c.mhz << " / " << c.decimals;
}

// The boxes are rewritten in place. "0145" and "5" become "145" and "50000". A non-digit MHz box
// becomes "0", while an empty decimals box stays empty.
TEST(DetailRules, NormalisationRewritesTheBoxes) {
  BoxPair f{"0145", "5"};
  NormalizeFrequencyBoxes(f, std::nullopt);
  EXPECT_EQ(f, (BoxPair{"145", "50000"}));
  f = {"x", ""}; // text pasted into the MHz box
  NormalizeFrequencyBoxes(f, std::nullopt);
  EXPECT_EQ(f, (BoxPair{"0", ""}));
}

// Each CALL index keeps its own band, and a value outside it, or an empty one, is replaced by a
// default. Index 1400 accepts 136 to 169.99999 and otherwise gives 145.00000. Index 1401 accepts
// 430 to 469.99999 and otherwise gives 433.00000. Index 1402 accepts 1240.5 but turns 1300 or
// empty into 1295.00000.
TEST(DetailRules, CallRowsAlwaysLeaveOkInsideTheirBand) {
  const struct {
    int index;
    FreqCase c;
  } cases[] = {
      {1401, {"145", "00000", "433.00000"}},   {1400, {"169", "99999", "169.99999"}},
      {1400, {"170", "00000", "145.00000"}},   {1400, {"136", "0", "136.00000"}},
      {1402, {"", "", "1295.00000"}},          {1402, {"1240", "5", "1240.50000"}},
      {1401, {"430", "", "430.00000"}},        {1401, {"845", "00000", "433.00000"}},
      {1402, {"1300", "00000", "1295.00000"}}, {1401, {"469", "99999", "469.99999"}},
  };
  for (const auto &[index, c] : cases)
    EXPECT_EQ(acceptFrequency(MemoryKind::Call, index, c), c.detailFreq) << index << " " << c.mhz;
}

// Dual memories get no CALL default. 830 falls in a refused gap and 0.00001 is below the range, so
// both are emptied, while 30 and 851 MHz pass.
TEST(DetailRules, DualMemoriesGetOnlyTheRangeCheck) {
  EXPECT_EQ(acceptFrequency(MemoryKind::DualSub, 1101, {"30", "00000", ""}), "30.00000");
  EXPECT_EQ(acceptFrequency(MemoryKind::DualMain, 1100, {"830", "00000", ""}), "");
  EXPECT_EQ(acceptFrequency(MemoryKind::DualMain, 1100, {"851", "00000", ""}), "851.00000");
  EXPECT_EQ(acceptFrequency(MemoryKind::DualMain, 1100, {"0", "00001", ""}), "");
}

// The MHz box keeps only ASCII digits without leading zeros, and an empty box becomes "0". The kHz
// box is padded on the right to three digits ("5" gives "500"), and more than three digits give
// "000". With 999 in the MHz box, kHz above 995 drops to 995; with 996 in it, 999 stays.
TEST(DetailRules, OffsetClampsWhenABoxLosesTheFocus) {
  const struct {
    const char *box, *expected;
  } mhz[] = {{"", "0"}, {"007", "7"}, {"1a2", "12"}, {"999", "999"}, {"０5", "5"}};
  for (const auto &c : mhz)
    EXPECT_EQ(clampOffsetMhz(c.box), c.expected) << c.box;
  const struct {
    const char *box, *mhzBox, *expected;
  } khz[] = {{"999", "999", "995"}, {"996", "999", "995"}, {"995", "999", "995"},
             {"999", "996", "999"}, {"5", "12", "500"},    {"25", "1", "250"},
             {"", "0", "000"},      {"1234", "0", "000"},  {"x7", "0", "700"}};
  for (const auto &c : khz)
    EXPECT_EQ(clampOffsetKhz(c.box, c.mhzBox), c.expected) << c.box << " " << c.mhzBox;
}

// At OK the two offset boxes join as MHz, a point and three kHz digits, with the same clamps
// applied.
TEST(DetailRules, OffsetAtOk) {
  const struct {
    const char *mhz, *khz, *shiftFreq;
  } cases[] = {
      {"999", "999", "999.995"},
      {"12", "5", "12.500"},
      {"996", "999", "996.999"},
      {"0", "600", "0.600"},
      {"", "", "0.000"},
      {"5", "000", "5.000"},
      // Pasted digit strings of any length never overflow: a MHz number too long for its box
      // reads as 0, a kHz number too long after 999 MHz gives the largest offset, 999.995, and
      // leading zeros are only zeros.
      {"123456789012345678901234567890", "000", "0.000"},
      {"999", "99999999999999999999999999999999", "999.995"},
      {"000000000000000000000000000012", "0", "12.000"},
  };
  for (const auto &c : cases) {
    const EntryResult r =
        acceptEntryBoxes({{"145", "00000"}, {c.mhz, c.khz}}, MemoryKind::Plain, 5);
    EXPECT_EQ(r.detailShiftFreq, c.shiftFreq) << c.mhz << " / " << c.khz;
  }
  // Called directly, detailShiftFrequency does not pull 999/996 down to the 995 limit. It yields
  // "0.000", where acceptEntryBoxes gave 999.995 for 999/999.
  BoxPair big{"999", "996"}; // a kHz box that was never left
  EXPECT_EQ(detailShiftFrequency(big), "0.000");
}

// Only the leading ASCII digits are read ("12ab" gives 12). Forty nines stop at kDigitValueCap,
// and any number of leading zeros still gives 7.
TEST(DetailRules, DigitTextValueNeverOverflows) {
  EXPECT_EQ(digitTextValue(""), 0u);
  EXPECT_EQ(digitTextValue("0001300"), 1300u);
  EXPECT_EQ(digitTextValue("12ab"), 12u);
  EXPECT_EQ(digitTextValue(std::string(40, '9')), kDigitValueCap);
  EXPECT_EQ(digitTextValue(std::string(40, '0') + "7"), 7u);
}

// Digits are accepted up to the box's length: four for MHz, five for the decimals and three for
// the offset. Full-width characters count toward that length. The point, minus and letters are
// refused. The backspace code 8 passes even when the box is full, while codes 22 and 13 are
// refused in the offset box.
TEST(DetailRules, NumberBoxKeyFilter) {
  const struct {
    NumberBox box;
    const char *text;
    int key;
    bool accepted;
  } cases[] = {
      {NumberBox::FreqMhz, "", '1', true},
      {NumberBox::FreqMhz, "14", '5', true},
      {NumberBox::FreqMhz, "145", '.', false},
      {NumberBox::FreqMhz, "1295", '0', false},
      {NumberBox::FreqMhz, "1295", 8, true},
      {NumberBox::FreqDecimals, "1234", '5', true},
      {NumberBox::FreqDecimals, "12345", '6', false},
      {NumberBox::Offset, "12", '3', true},
      {NumberBox::Offset, "123", '4', false},
      {NumberBox::Offset, "", 'a', false},
      {NumberBox::Offset, "", '-', false},
      {NumberBox::Offset, "", 22, false},
      {NumberBox::Offset, "", 13, false},
      {NumberBox::FreqMhz, "１２３", '4', true},
      {NumberBox::FreqMhz, "１２３４", '4', false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(numberBoxAcceptsKey(c.box, c.text, c.key), c.accepted) << c.text << " + " << c.key;
}

// Clear zeroes every choice and empties every box. The only exceptions are both tones, which go to
// index 8, and the carrier, which goes to index 28.
TEST(DetailRules, ClearValues) {
  const MemoryControls m = clearedMemory();
  EXPECT_EQ(m.freq, BoxPair{});
  EXPECT_EQ(m.offset, BoxPair{});
  EXPECT_EQ(m.name, "");
  EXPECT_EQ(m.skip, 0);
  EXPECT_EQ(m.mode, 0);
  EXPECT_EQ(m.toneType, 0);
  EXPECT_EQ(m.stepIdx, 0);
  EXPECT_EQ(m.shiftDir, 0);
  EXPECT_EQ(m.txToneIdx, 8);
  EXPECT_EQ(m.rxToneIdx, 8);
  EXPECT_EQ(m.dcsIdx, 0);
  EXPECT_EQ(m.carrierIdx, 28);
}

// The first flag picks the pair dialog, and the other two say whether Main and Sub kept a
// frequency. A single dialog ignores the Sub flag.
TEST(DetailRules, HandOffCodes) {
  const struct {
    bool dual, main, sub;
    std::uint8_t state;
  } cases[] = {
      {false, true, false, kDetailSingle},   {false, false, false, kDetailEmptyMain},
      {true, true, true, kDetailBoth},       {true, true, false, kDetailEmptySub},
      {true, false, true, kDetailEmptyMain}, {true, false, false, kDetailEmptyBoth},
  };
  for (const auto &c : cases)
    EXPECT_EQ(detailStateAfterOk(c.dual, c.main, c.sub), c.state) << c.dual << c.main << c.sub;
  // Main 830.00000 lies in a refused gap, Sub 433.00000 is fine: code 1.
  const EntryResult main = acceptEntryBoxes({{"830", "00000"}, {}}, MemoryKind::DualMain, 1100);
  const EntryResult sub = acceptEntryBoxes({{"433", "00000"}, {}}, MemoryKind::DualSub, 1100);
  EXPECT_EQ(detailStateAfterOk(true, !main.detailFreq.empty(), !sub.detailFreq.empty()),
            kDetailEmptyMain);
}

// Indexes 1400 to 1402 are CALL memories, and 1100 is Main or Sub depending on the flag.
// listIndexAtOk returns the second value when nothing is selected (-1), and the selection
// otherwise.
TEST(DetailRules, KindsAndListsWithoutSelection) {
  EXPECT_EQ(memoryKindOf(5, false), MemoryKind::Plain);
  EXPECT_EQ(memoryKindOf(1400, false), MemoryKind::Call);
  EXPECT_EQ(memoryKindOf(1402, false), MemoryKind::Call);
  EXPECT_EQ(memoryKindOf(1403, false), MemoryKind::Plain);
  EXPECT_EQ(memoryKindOf(1100, false), MemoryKind::DualMain);
  EXPECT_EQ(memoryKindOf(1100, true), MemoryKind::DualSub);
  EXPECT_EQ(memoryKindOf(1300, false), MemoryKind::Plain);
  EXPECT_EQ(listIndexAtOk(-1, 17), 17);
  EXPECT_EQ(listIndexAtOk(3, 17), 3);
}

} // namespace
} // namespace memedit
