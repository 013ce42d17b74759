/*
 * Checks the editor's fixed value tables: the texts at the indexes that channel records store, the
 * order of the tone and DCS lists, the exact-match lookups that give an index or nothing, the TV
 * sound carrier table and its test, the set-mode code positions and the bank map built from bank
 * sizes. Each test reads only tables and pure functions, so the tests share no state and can run
 * in any order.
 */
#include "memedit/core/ValueTables.h"

#include "platform/text/ShiftJis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace memedit {
namespace {

TEST(ValueTables, TextsAtTheIndexesOthersStore) {
  EXPECT_EQ(StepList[0], "5KHz");
  EXPECT_EQ(StepList[1], "6.25KHz");
  EXPECT_EQ(StepList[2], "8.33KHz");
  EXPECT_EQ(StepList[15], "1MHz");
  EXPECT_EQ(ModeList, (std::array<std::string, 4>{"FM", "AM", "NFM", "WFM"}));
  EXPECT_EQ(ToneTypeList,
            (std::array<std::string, 6>{"None", "Tone", "TSQ", "SQ", "DCS", "Train"}));
  EXPECT_EQ(ShiftList, (std::array<std::string, 3>{"Off", "+", "-"}));
  EXPECT_EQ(ToneList[8], "88.5Hz");
  EXPECT_EQ(ToneList[31], "192.8Hz");
  EXPECT_EQ(ToneList[32], "203.5Hz");
  EXPECT_EQ(ToneList[38], "250.3Hz");
  EXPECT_EQ(DcsList[0], "023");
  EXPECT_EQ(DcsList[103], "754");
  EXPECT_EQ(CarrierList[0], "300Hz");
  EXPECT_EQ(CarrierList[20], "2300Hz");
  EXPECT_EQ(CarrierList[27], "3000Hz");
}

TEST(ValueTables, ToneAndDcsListsAreAscendingAndDistinct) {
  // std::stod reads the leading number and stops at "Hz", so "88.5Hz" compares as 88.5, and each
  // tone must be strictly above the one before it.
  auto toneValue = [](const std::string &t) { return std::stod(t); };
  for (int i = 1; i < kToneCount; ++i)
    EXPECT_LT(toneValue(ToneList[i - 1]), toneValue(ToneList[i])) << i;
  for (int i = 0; i < kDcsCount; ++i) {
    // Every DCS code is three octal digits of the same length, so comparing the strings orders
    // them as numbers, as in "023" < "754".
    ASSERT_EQ(DcsList[i].size(), 3u);
    EXPECT_TRUE(std::all_of(DcsList[i].begin(), DcsList[i].end(), [](char c) {
      return c >= '0' && c <= '7';
    })) << DcsList[i];
    if (i > 0) {
      EXPECT_LT(DcsList[i - 1], DcsList[i]);
    }
  }
}

TEST(ValueTables, CarrierJrIsFullWidth) {
  // The entry at 28 is checked byte for byte in its Shift JIS form, and its ASCII spelling is not
  // accepted by the lookup.
  EXPECT_EQ(platform::text::toShiftJis(CarrierList[28]), "\x82\x69\x82\x71");
  EXPECT_EQ(carrierIndexOf(CarrierList[28]), 28);
  EXPECT_EQ(carrierIndexOf("JR"), std::nullopt);
}

TEST(ValueTables, TextLookups) {
  struct Case {
    std::optional<int> (*lookup)(std::string_view);
    const char *text;
    std::optional<int> index;
  };
  // Lookups match case and suffix exactly, so "5kHz", "nfm" and "250.3" give no index, and neither
  // does an empty shift text.
  const Case cases[] = {
      {stepIndexOf, "5KHz", 0},     {stepIndexOf, "1MHz", 15},    {stepIndexOf, "5kHz", {}},
      {modeIndexOf, "NFM", 2},      {modeIndexOf, "nfm", {}},     {toneTypeIndexOf, "Train", 5},
      {toneIndexOf, "250.3Hz", 38}, {toneIndexOf, "250.3", {}},   {dcsIndexOf, "754", 103},
      {dcsIndexOf, "23", {}},       {carrierIndexOf, "300Hz", 0}, {shiftIndexOf, "-", 2},
      {shiftIndexOf, "", {}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.lookup(c.text), c.index) << c.text;
}

TEST(ValueTables, TvSoundCarriers) {
  EXPECT_EQ(TvSoundFreq[0], 5'375'000);
  EXPECT_EQ(TvSoundFreq[2], 6'775'000);
  EXPECT_EQ(TvSoundFreq[3], 18'075'000);
  EXPECT_EQ(TvSoundFreq[10], 22'975'000);
  EXPECT_EQ(TvSoundFreq[11], 47'675'000);
  EXPECT_EQ(TvSoundFreq[59], 86'075'000);
  EXPECT_EQ(TvSoundFreq[60], 47'725'000);
  EXPECT_EQ(TvSoundFreq[107], 85'325'000);
  // Index 60 drops back below index 59, so the table is not sorted throughout. isTvSoundFreq
  // accepts only exact entries, and 47,700,000 lies between two of them.
  EXPECT_EQ(*std::max_element(TvSoundFreq.begin(), TvSoundFreq.end()), 86'075'000);
  EXPECT_TRUE(isTvSoundFreq(47'675'000));
  EXPECT_TRUE(isTvSoundFreq(47'725'000));
  EXPECT_FALSE(isTvSoundFreq(47'700'000));
  EXPECT_FALSE(isTvSoundFreq(0));
}

TEST(ValueTables, SetModeCodes) {
  // A set of the codes is as large as the table, so the codes are distinct and each position
  // lookup has one answer.
  EXPECT_EQ(std::set<std::uint8_t>(SetModeCodes.begin(), SetModeCodes.end()).size(),
            static_cast<std::size_t>(kSetModeCodeCount));
  EXPECT_EQ(setModePositionOf(0x82), 0);
  EXPECT_EQ(setModePositionOf(0x70), 47);
  EXPECT_EQ(setModePositionOf(0x68), 50);
  EXPECT_EQ(setModePositionOf(0x00), std::nullopt);
}

TEST(ValueTables, BankMap) {
  const BankMapArray def = defaultBankMap();
  // The default map sends positions 0 to 9 to banks 0 to 9 and leaves the rest without a bank.
  for (int p = 0; p < kBankCount; ++p)
    EXPECT_EQ(def[p], p < 10 ? p : kNoBank) << p;

  BankSizes sizes{};
  sizes[3] = 500;
  sizes[17] = 1;
  sizes[49] = 499;
  // Here the three banks that have a size fill the first positions in ascending bank order, and
  // every later position gets kNoBank.
  const BankMapArray map = bankMapFromSizes(sizes);
  EXPECT_EQ(map[0], 3);
  EXPECT_EQ(map[1], 17);
  EXPECT_EQ(map[2], 49);
  EXPECT_TRUE(std::all_of(map.begin() + 3, map.end(), [](auto b) { return b == kNoBank; }));
}

} // namespace
} // namespace memedit
