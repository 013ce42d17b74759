// The one-touch keys' lists as a model: COMMON_BANK_Click, the rebuild from the bank sizes and
// the key a key's lists stand for when written.

#include "memedit/editor/OneTouchModel.h"

#include "memedit/core/ChannelLayout.h"

#include <gtest/gtest.h>

namespace memedit {
namespace {

BankSizes sizesOf(std::initializer_list<std::pair<int, int>> banks) {
  BankSizes s{};
  for (const auto &[bank, size] : banks)
    s[bank] = size;
  return s;
}

// Nine keys on bank position `bankPos` and channel position `channelPos` of `map`.
OneTouchListStates keysOn(const BankMapArray &map, const BankSizes &sizes, int bankPos,
                          int channelPos) {
  OneTouchListStates keys;
  for (auto &key : keys) {
    key.bankCount = bankListLength(map);
    chooseBankPosition(key, bankPos, map, sizes, 0);
    key.channelPos = channelPos;
  }
  return keys;
}

TEST(OneTouchModel, ClickFillsTheChosenBanksChannels) {
  const BankSizes sizes = sizesOf({{0, 988}, {7, 12}});
  const BankMapArray map = bankMapFromSizes(sizes);
  OneTouchListState key{2, 1, 0, kNoChoice};
  commonBankClick(key, map, sizes, 0);
  EXPECT_EQ(key.channelCount, 12);
  EXPECT_EQ(key.channelPos, 0);

  OneTouchListState quiet{2, 1, 5, 3};
  commonBankClick(quiet, map, sizes, kSuppressBankClick);
  EXPECT_EQ(quiet.channelCount, 5);
  EXPECT_EQ(quiet.channelPos, 3);
}

TEST(OneTouchModel, StaleOrEmptyBanksGiveAnEmptyChannelList) {
  const BankSizes sizes = sizesOf({{0, 1000}});
  BankMapArray stale = defaultBankMap(); // lists from before: banks 0 to 9
  const struct {
    int bankPos;
    BankMapArray map;
  } cases[] = {
      {3, stale},                   // bank 3 is listed but holds nothing now
      {12, stale},                  // a position the map leaves at 100
      {kNoChoice, stale},           // nothing chosen
      {1, bankMapFromSizes(sizes)}, // position 1 names no bank
  };
  for (const auto &c : cases) {
    OneTouchListState key{50, c.bankPos, 99, 7};
    commonBankClick(key, c.map, sizes, 0);
    EXPECT_EQ(key.channelCount, 0) << c.bankPos;
    EXPECT_EQ(key.channelPos, kNoChoice) << c.bankPos;
    const OneTouchChoice choice = oneTouchKeyOf(key, c.map, sizes);
    EXPECT_TRUE(choice.key.noSet) << c.bankPos;
    EXPECT_EQ(choice.key.channel, 0);
    const auto block = oneTouchBlock({choice.key});
    EXPECT_EQ(block[0], 0xFF); // "FF" in the frame
    EXPECT_EQ(block[1], 0x00);
  }
}

TEST(OneTouchModel, KeyOfListedBank) {
  const BankSizes sizes = sizesOf({{0, 500}, {5, 500}});
  const BankMapArray map = bankMapFromSizes(sizes);
  const OneTouchChoice on = oneTouchKeyOf({2, 1, 500, 37}, map, sizes);
  EXPECT_FALSE(on.key.noSet);
  EXPECT_EQ(on.key.bank, 5);
  EXPECT_EQ(on.key.channel, 37);
  EXPECT_TRUE(on.channelChosen);
  const OneTouchChoice unchosen = oneTouchKeyOf({2, 1, 500, kNoChoice}, map, sizes);
  EXPECT_FALSE(unchosen.key.noSet);
  EXPECT_FALSE(unchosen.channelChosen);
}

TEST(OneTouchModel, RebuildKeepsBanksAndChannelsWherePossible) {
  BankSizes sizes = sizesOf({{0, 100}, {2, 100}, {5, 700}, {12, 100}});
  BankMapArray map = bankMapFromSizes(sizes); // 0, 2, 5, 12
  OneTouchListStates keys = keysOn(map, sizes, 0, 0);
  chooseBankPosition(keys[1], 1, map, sizes, 0); // bank 2
  keys[1].channelPos = 4;
  chooseBankPosition(keys[2], 2, map, sizes, 0); // bank 5, channel 37
  keys[2].channelPos = 37;
  keys[3] = keys[2];
  chooseBankPosition(keys[4], 3, map, sizes, 0); // bank 12, channel 40
  keys[4].channelPos = 40;
  keys[5] = keys[4];

  // Bank 2 emptied, bank 5 down to 30 for key 3's sake (key 2 asks channel 37 of it).
  sizes = sizesOf({{0, 170}, {5, 30}, {11, 700}, {12, 100}});
  OneTouchListStates keys5 = keys;
  rebuildOneTouchChoices(keys, map, sizes, 0);
  EXPECT_EQ(bankListLength(map), 4); // 0, 5, 11, 12
  EXPECT_EQ(map[2], 11);
  for (const auto &key : keys)
    EXPECT_EQ(key.bankCount, 4);
  EXPECT_EQ(keys[1].bankPos, 0); // bank 2 gone: first bank, channel 0
  EXPECT_EQ(keys[1].channelPos, 0);
  EXPECT_EQ(keys[1].channelCount, 170);
  EXPECT_EQ(keys[2].bankPos, 1); // bank 5 kept, 37 no longer held: channel 0
  EXPECT_EQ(keys[2].channelCount, 30);
  EXPECT_EQ(keys[2].channelPos, 0);
  EXPECT_EQ(keys[4].bankPos, 3); // bank 12 kept with channel 40
  EXPECT_EQ(keys[4].channelPos, 40);

  // Bank 5 still holding 38 channels keeps channel position 37.
  BankMapArray map5 = bankMapFromSizes(sizesOf({{0, 100}, {2, 100}, {5, 700}, {12, 100}}));
  const BankSizes sizes5 = sizesOf({{0, 862}, {5, 38}, {12, 100}});
  rebuildOneTouchChoices(keys5, map5, sizes5, 0);
  EXPECT_EQ(map5[keys5[2].bankPos], 5);
  EXPECT_EQ(keys5[2].channelPos, 37);
}

TEST(OneTouchModel, RebuildListsEveryBankWithChannels) {
  BankSizes all{};
  all.fill(20);
  BankMapArray map = defaultBankMap();
  OneTouchListStates keys = keysOn(map, defaultBankSizes(), 0, 0);
  rebuildOneTouchChoices(keys, map, all, 0);
  EXPECT_EQ(bankListLength(map), 50);
  EXPECT_EQ(map[49], 49);

  const BankSizes three = sizesOf({{0, 300}, {2, 300}, {11, 400}});
  rebuildOneTouchChoices(keys, map, three, 0);
  EXPECT_EQ(bankListLength(map), 3);
  EXPECT_EQ((std::array<int, 3>{map[0], map[1], map[2]}), (std::array<int, 3>{0, 2, 11}));
  EXPECT_EQ(map[3], kNoBank);
}

TEST(OneTouchModel, RebuildWhileClicksAreSuppressed) {
  const BankSizes sizes = sizesOf({{0, 400}, {3, 600}});
  BankMapArray map = defaultBankMap();
  OneTouchListStates keys = keysOn(map, defaultBankSizes(), 3, 9);
  rebuildOneTouchChoices(keys, map, sizes, kSuppressBankClick);
  // Step 5 still fills every channel list from the first bank; the clicks do nothing.
  EXPECT_EQ(keys[0].bankPos, 1);
  EXPECT_EQ(keys[0].channelCount, 400);
  EXPECT_EQ(keys[0].channelPos, 9);
}

// The radio keeps a key's channel in one byte: the first key beyond it is found, set or not.
TEST(OneTouchModel, KeysBeyondTheRadiosByteAreFound) {
  const BankSizes sizes = sizesOf({{0, 400}, {7, 600}});
  const BankMapArray map = bankMapFromSizes(sizes);
  struct Case {
    int key;
    int channel;
    int found;
  };
  for (const Case c : {Case{0, 255, -1}, Case{0, 256, 0}, Case{4, 300, 4}, Case{8, 599, 8}}) {
    OneTouchListStates keys = keysOn(map, sizes, 1, 3);
    keys[c.key].channelCount = 600;
    keys[c.key].channelPos = c.channel;
    EXPECT_EQ(firstKeyBeyondTheRadio(keys), c.found) << c.key << " " << c.channel;
    // The choice keeps the full number; the byte never holds another channel.
    const OneTouchChoice choice = oneTouchKeyOf(keys[c.key], map, sizes);
    EXPECT_EQ(choice.channelPosition, c.channel);
    EXPECT_EQ(choice.key.channel, c.found < 0 ? c.channel : 0);
  }
  OneTouchListStates twoBeyond = keysOn(map, sizes, 1, 300);
  EXPECT_EQ(firstKeyBeyondTheRadio(twoBeyond), 0);
}

} // namespace
} // namespace memedit
