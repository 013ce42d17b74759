#pragma once
// The bank and channel lists of the nine one-touch keys as plain data, and the rules that move
// them: COMMON_BANK_Click, the rebuild of the bank choices from the bank sizes (on entering
// "Common Set", on "Bank_Link", after a memory file was read), and the one-touch key that a
// key's lists stand for when it is written to the radio. Standard C++ only; the window's lists
// (OneTouchLists) mirror this model.
//
// A bank list holds the bank numbers BankMap(0), BankMap(1), ... up to the first kNoBank; a
// channel list holds the channel numbers 0 .. count - 1. A position of -1 means no choice.

#include "memedit/core/RadioMemMap.h"
#include "memedit/core/ValueTables.h"

#include <array>
#include <cstdint>

namespace memedit {

inline constexpr int kNoChoice = -1;
// SuppressBankClick holds this while a file reader moves a key's bank choice.
inline constexpr std::uint8_t kSuppressBankClick = 10;

struct OneTouchListState {
  int bankCount = 0;          // entries of COMMON_BANK(k)
  int bankPos = kNoChoice;    // position chosen in COMMON_BANK(k)
  int channelCount = 0;       // entries of COMMON_CH(k): the channels 0 .. count - 1
  int channelPos = kNoChoice; // position chosen in COMMON_CH(k)
};
using OneTouchListStates = std::array<OneTouchListState, kOneTouchKeyCount>;

// Entries of a bank list built from the map: the positions before the first kNoBank.
int bankListLength(const BankMapArray &bankMap);

// The bank that a chosen bank position stands for, or kNoBank: no choice, a position past the
// map, or a stale list whose position the map no longer fills.
std::uint8_t bankAtPosition(const BankMapArray &bankMap, int bankPos);

// The size of the bank a chosen position stands for; 0 where bankAtPosition gives kNoBank.
int chosenBankSize(const BankMapArray &bankMap, const BankSizes &sizes, int bankPos);

// COMMON_BANK_Click(k): the channel list is refilled with the chosen bank's channels and its
// first one is chosen; a bank without channels (or none at all) leaves it empty, unchosen.
// Nothing happens while `suppressBankClick` is kSuppressBankClick.
void commonBankClick(OneTouchListState &key, const BankMapArray &bankMap, const BankSizes &sizes,
                     std::uint8_t suppressBankClick);

// Chooses position p in a key's bank list (-1 or a position past the list: no choice) and runs
// COMMON_BANK_Click, as a choice from code does.
void chooseBankPosition(OneTouchListState &key, int bankPos, const BankMapArray &bankMap,
                        const BankSizes &sizes, std::uint8_t suppressBankClick);

// The rebuild of the one-touch bank choices: BankMap is rebuilt from the sizes, every bank list
// refilled from it, and each key keeps its bank (and its channel, while the bank still holds
// it); a key whose bank is gone shows the first listed bank and channel 0.
void rebuildOneTouchChoices(OneTouchListStates &keys, BankMapArray &bankMap, const BankSizes &sizes,
                            std::uint8_t suppressBankClick);

// The one-touch key a key's lists stand for: its bank and channel, or "not set" when the
// chosen bank position names no bank (stale lists) or a bank without channels. A chosen bank
// with no channel chosen is returned with `channelChosen` false, for the caller to refuse.
// `key.channel` holds the channel only where it fits the radio's byte (firstKeyBeyondTheRadio);
// `channelPosition` holds it in full.
struct OneTouchChoice {
  OneTouchKey key;
  int channelPosition = 0; // the chosen channel position in full (the radio keeps one byte)
  bool channelChosen = true;
};
OneTouchChoice oneTouchKeyOf(const OneTouchListState &lists, const BankMapArray &bankMap,
                             const BankSizes &sizes);

// The radio keeps a key's channel in one byte; a bank may hold up to 1,000 channels, and the
// lists offer them all (a memory file keeps the full number). A key on a channel beyond the
// byte cannot be written as it is shown.
inline constexpr int kLargestKeyChannel = 255;
// The first key (0 to 8) whose chosen channel is beyond kLargestKeyChannel, set or not (its
// channel goes to the radio either way), or -1 when every key fits.
int firstKeyBeyondTheRadio(const OneTouchListStates &keys);

} // namespace memedit
