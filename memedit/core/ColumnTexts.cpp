#include "memedit/core/ColumnTexts.h"

#include "memedit/core/ChannelLayout.h"
#include "memedit/core/CharTable.h"
#include "memedit/core/MemRecordCodec.h"
#include "platform/text/ShiftJis.h"

#include <array>

namespace memedit {

namespace {

constexpr int kLongestBankSize = kBankChannelTotal; // one bank may hold every bank channel

// Ten texts built by `make` from one repeated digit each.
template <typename Make> std::vector<std::string> forEveryDigit(Make make) {
  std::vector<std::string> texts;
  for (char d = '0'; d <= '9'; ++d)
    texts.push_back(make(d));
  return texts;
}

template <std::size_t N> std::vector<std::string> listTexts(const std::array<std::string, N> &a) {
  return {a.begin(), a.end()};
}

std::vector<std::string> labelTexts() {
  std::vector<std::string> texts;
  const BankSizes sizes = defaultBankSizes();
  for (int row = kFirstPrgRow; row <= kLastRow; ++row)
    texts.push_back(labelForRow(row, sizes));
  // "Bank049-999": three digits for the bank, as many as the largest bank needs for the channel.
  const std::size_t channelDigits = std::to_string(kLongestBankSize - 1).size();
  for (const std::string &bank : forEveryDigit([channelDigits](char d) {
         return "Bank" + std::string(3, d) + "-" + std::string(channelDigits, d);
       }))
    texts.push_back(bank);
  return texts;
}

} // namespace

std::vector<std::string> columnCellTexts(int col) {
  switch (col) {
  case kColLabel:
    return labelTexts();
  case kColFreq:
    return forEveryDigit(
        [](char d) { return std::string(4, d) + "." + std::string(5, d) + "MHz"; });
  case kColMode: {
    std::vector<std::string> texts = listTexts(ModeList);
    texts.insert(texts.end(), MemModeCode.begin(), MemModeCode.end());
    return texts;
  }
  case kColStep:
    return listTexts(StepList);
  case kColCarrier:
    return listTexts(CarrierList);
  case kColToneType: {
    std::vector<std::string> texts = listTexts(ToneTypeList);
    texts.insert(texts.end(), MemToneTypeCode.begin(), MemToneTypeCode.end());
    return texts;
  }
  case kColTxTone:
  case kColRxTone:
    return listTexts(ToneList);
  case kColDcs:
    return listTexts(DcsList);
  case kColShift:
    return listTexts(ShiftList);
  case kColShiftFreq:
    return forEveryDigit(
        [](char d) { return std::string(3, d) + "." + std::string(3, d) + "MHz"; });
  case kColSkip:
    return {"*"};
  default:
    return {};
  }
}

std::vector<std::string> nameSlotTexts() {
  std::vector<std::string> texts;
  const auto add = [&texts](int code) {
    std::string one;
    platform::text::appendUtf8(one, platform::text::charForShiftJisCode(code));
    texts.push_back(one);
  };
  // Single-byte characters: ASCII and half-width katakana; then the double-byte ones.
  for (int code = 0x20; code <= 0x7E; ++code)
    add(code);
  for (int code = 0xA1; code <= 0xDF; ++code)
    add(code);
  for (const std::int32_t code : CharTable())
    if (code != 0)
      add(code);
  for (char d = '1'; d <= '8'; ++d)
    texts.push_back(std::string(":") + d + "~");
  return texts;
}

} // namespace memedit
