#pragma once
// The fixed value lists of a channel (screen order), the TV sound carriers, the key-assignment
// item codes and the one-touch bank map. Built once, read-only afterwards (except BankMap,
// which is rebuilt from the bank sizes).

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace memedit {

inline constexpr int kStepCount = 16;
inline constexpr int kModeCount = 4;
inline constexpr int kToneTypeCount = 6;
inline constexpr int kToneCount = 39;
inline constexpr int kDcsCount = 104;
inline constexpr int kCarrierCount = 29;
inline constexpr int kShiftCount = 3;
inline constexpr int kTvSoundCount = 108;
inline constexpr int kSetModeCodeCount = 51;
inline constexpr int kBankCount = 50;

// Texts in screen order; the index is what the per-channel arrays store.
extern const std::array<std::string, kStepCount> StepList;
extern const std::array<std::string, kModeCount> ModeList;         // "FM" "AM" "NFM" "WFM"
extern const std::array<std::string, kToneTypeCount> ToneTypeList; // "None" "Tone" ... "Train"
extern const std::array<std::string, kToneCount> ToneList;
extern const std::array<std::string, kDcsCount> DcsList;
extern const std::array<std::string, kCarrierCount> CarrierList; // index 28 is full-width "ＪＲ"
extern const std::array<std::string, kShiftCount> ShiftList;     // "Off" "+" "-"

// Frequencies in 10 Hz units.
extern const std::array<std::int32_t, kTvSoundCount> TvSoundFreq;
extern const std::array<std::uint8_t, kSetModeCodeCount> SetModeCodes;

// Position of the first entry of list equal to text, or none.
template <std::size_t N>
std::optional<int> indexIn(const std::array<std::string, N> &list, std::string_view text) {
  const auto it = std::find(list.begin(), list.end(), text);
  if (it == list.end())
    return std::nullopt;
  return static_cast<int>(it - list.begin());
}

// Index of the entry equal to text, or none.
std::optional<int> stepIndexOf(std::string_view text);
std::optional<int> modeIndexOf(std::string_view text);
std::optional<int> toneTypeIndexOf(std::string_view text);
std::optional<int> toneIndexOf(std::string_view text);
std::optional<int> dcsIndexOf(std::string_view text);
std::optional<int> carrierIndexOf(std::string_view text);
std::optional<int> shiftIndexOf(std::string_view text);

// True when f (10 Hz units) equals one of the TV sound carriers.
bool isTvSoundFreq(std::int64_t f10Hz);

// First list position whose code equals code, or none.
std::optional<int> setModePositionOf(std::uint8_t code);

// BankMap: one-touch bank list position -> bank number, kNoBank where no bank stands.
inline constexpr std::uint8_t kNoBank = 100;
using BankMapArray = std::array<std::uint8_t, kBankCount>;
using BankSizes = std::array<int, kBankCount>;
BankMapArray defaultBankMap();
// The banks of size 1 or more in ascending order, then kNoBank.
BankMapArray bankMapFromSizes(const BankSizes &sizes);

} // namespace memedit
