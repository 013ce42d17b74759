/*
 * Implements the one-touch list model, turning bank list positions into bank numbers through the
 * bank map and sizing each key's channel list from the bank sizes. bankAtPosition and
 * chosenBankSize are the lookups every other function builds on. commonBankClick refills a channel
 * list, and chooseBankPosition sets a bank position and then runs it. The rebuild records each
 * key's bank by number before the map is replaced, so the key can find that bank again at its new
 * position. While suppressBankClick equals kSuppressBankClick, a bank choice leaves the channel
 * list untouched.
 */
#include "memedit/editor/OneTouchModel.h"

#include <algorithm>

namespace memedit {

int bankListLength(const BankMapArray &bankMap) {
  int n = 0;
  // Stops at the first kNoBank, so an unlisted entry after a gap is never counted.
  while (n < kBankCount && bankMap[n] != kNoBank)
    ++n;
  return n;
}

std::uint8_t bankAtPosition(const BankMapArray &bankMap, int bankPos) {
  if (bankPos < 0 || bankPos >= kBankCount)
    return kNoBank;
  const std::uint8_t bank = bankMap[bankPos];
  // A map entry not below kBankCount counts as no bank.
  return bank < kBankCount ? bank : kNoBank;
}

int chosenBankSize(const BankMapArray &bankMap, const BankSizes &sizes, int bankPos) {
  const std::uint8_t bank = bankAtPosition(bankMap, bankPos);
  // A negative size is clamped to 0, which gives an empty channel list.
  return bank == kNoBank ? 0 : std::max(0, sizes[bank]);
}

void commonBankClick(OneTouchListState &key, const BankMapArray &bankMap, const BankSizes &sizes,
                     std::uint8_t suppressBankClick) {
  if (suppressBankClick == kSuppressBankClick)
    return;
  key.channelCount = chosenBankSize(bankMap, sizes, key.bankPos);
  key.channelPos = key.channelCount > 0 ? 0 : kNoChoice;
}

void chooseBankPosition(OneTouchListState &key, int bankPos, const BankMapArray &bankMap,
                        const BankSizes &sizes, std::uint8_t suppressBankClick) {
  key.bankPos = bankPos >= 0 && bankPos < key.bankCount ? bankPos : kNoChoice;
  commonBankClick(key, bankMap, sizes, suppressBankClick);
}

void rebuildOneTouchChoices(OneTouchListStates &keys, BankMapArray &bankMap, const BankSizes &sizes,
                            std::uint8_t suppressBankClick) {
  // 1. What each key shows now, by bank number (the old map still holds it).
  std::array<std::uint8_t, kOneTouchKeyCount> oldBank{};
  // Both values are read against the old map; after bankMapFromSizes replaces it, the old
  // positions could name other banks.
  std::array<int, kOneTouchKeyCount> oldChannel{};
  for (int k = 0; k < kOneTouchKeyCount; ++k) {
    oldBank[k] = bankAtPosition(bankMap, keys[k].bankPos);
    oldChannel[k] = keys[k].channelPos;
  }
  // 2 to 4. The new map, the bank lists refilled, position 0 chosen everywhere.
  bankMap = bankMapFromSizes(sizes);
  const int listed = bankListLength(bankMap);
  for (OneTouchListState &key : keys) {
    key.bankCount = listed;
    chooseBankPosition(key, 0, bankMap, sizes, suppressBankClick);
  }
  // 5. Every channel list holds the channels of the first listed bank, channel 0 chosen.
  const int firstSize = chosenBankSize(bankMap, sizes, 0);
  for (OneTouchListState &key : keys) {
    key.channelCount = firstSize;
    key.channelPos = firstSize > 0 ? 0 : kNoChoice;
  }
  // 6. Each key goes back to its bank, and to its channel while the bank still holds it.
  for (int k = 0; k < kOneTouchKeyCount; ++k) {
    if (oldBank[k] == kNoBank)
      continue;
    for (int p = 0; p < listed; ++p) {
      if (bankMap[p] != oldBank[k])
        continue;
      chooseBankPosition(keys[k], p, bankMap, sizes, suppressBankClick);
      // The channel is restored only if it fits the bank's new size. For example, channel 7 in a
      // bank shrunk to 5 channels stays at position 0 from the click.
      if (oldChannel[k] >= 0 && oldChannel[k] < keys[k].channelCount)
        keys[k].channelPos = oldChannel[k];
      break;
    }
  }
}

OneTouchChoice oneTouchKeyOf(const OneTouchListState &lists, const BankMapArray &bankMap,
                             const BankSizes &sizes) {
  OneTouchChoice choice;
  const std::uint8_t bank = bankAtPosition(bankMap, lists.bankPos);
  if (bank == kNoBank || chosenBankSize(bankMap, sizes, lists.bankPos) == 0) {
    choice.key.noSet = true;
    choice.key.bank = 0;
    choice.key.channel = 0;
    return choice;
  }
  choice.key.bank = bank;
  choice.channelChosen = lists.channelPos >= 0 && lists.channelPos < lists.channelCount;
  choice.channelPosition = choice.channelChosen ? lists.channelPos : 0;
  // A position such as 300 puts 0 in key.channel; channelPosition keeps 300 for the caller's
  // refusal.
  choice.key.channel = static_cast<std::uint8_t>(
      choice.channelPosition <= kLargestKeyChannel ? choice.channelPosition : 0);
  return choice;
}

int firstKeyBeyondTheRadio(const OneTouchListStates &keys) {
  for (int k = 0; k < kOneTouchKeyCount; ++k)
    if (keys[k].channelPos > kLargestKeyChannel)
      return k;
  return -1;
}

} // namespace memedit
