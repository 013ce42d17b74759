#pragma once
// What a memory file (".K3", and the state file) carries, as one plain struct. The main window
// fills it before a save and applies it after a load; the writer turns it into lines and the
// reader turns lines into it. An optional part is one whose line may be missing from a file:
// a load leaves the page it belongs to as it was.

#include "memedit/core/ChannelLayout.h"
#include "memedit/core/RadioMemMap.h"
#include "memedit/core/SharedState.h"
#include "memedit/settings/DtmfMemories.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace memedit::memfile {

inline constexpr int kBankLineCount = 5; // "BK0000".."BK0004"
inline constexpr int kBanksPerLine = 10;
inline constexpr int kDtmfTimingCount = 5; // wait, head, burst, pause, dial channel
inline constexpr int kSettingLineCount = 11;
inline constexpr int kKeyNotSet = 255; // the bank field of a key without a setting

struct FileChannel {
  int index = 0;  // channel index 0..1622
  ChannelRow row; // cells 1..12 as the table shows them, and the per-channel arrays
};

using BankFlags = std::array<std::uint8_t, kBankCount>;
using KeyFields = std::array<int, kOneTouchKeyCount>;

struct MemoryFileContent {
  std::vector<FileChannel> channels; // in file order; a later line for an index wins
  // Bank sizes by "BK" line (10 banks each); the writer puts them only when they total 1,000.
  std::array<std::optional<std::array<int, kBanksPerLine>>, kBankLineCount> bankLines;
  std::optional<KeyFields> oneTouchBanks;    // bank number per key, kKeyNotSet when not set
  std::optional<KeyFields> oneTouchChannels; // channel list position per key
  std::array<std::string, kDtmfMemoryCount> dtmfMemories; // empty: no line
  std::optional<std::array<int, kDtmfTimingCount>> dtmfTimings;
  std::optional<std::string> title; // the box text, tokens ":1~".. included
  std::array<std::optional<BankFlags>, kGroupCount> groups;
  std::optional<BankFlags> bankOff;
  std::vector<std::string> settingLines; // the "SD" lines in file order
  std::optional<int> comPort;

  bool anyBankLine() const;
  void setBankSizes(const BankSizes &sizes); // all five lines
  // The sizes of the lines the content holds over `sizes`.
  BankSizes bankSizesOver(BankSizes sizes) const;
};

} // namespace memedit::memfile
