#include "memedit/core/ColumnTexts.h"

#include "memedit/core/ChannelLayout.h"
#include "memedit/core/CharTable.h"
#include "memedit/core/MemRecordCodec.h"
#include "platform/text/ShiftJis.h"

#include <array>
#include <set>

namespace memedit {

namespace {

// Each text with all its digits made one digit, for every digit, without repeats. No text of
// the same form is wider than the widest of these, whatever the font's digits.
std::vector<std::string> digitForms(const std::vector<std::string> &texts) {
  const auto withDigit = [](std::string text, char d) {
    for (char &c : text)
      if (c >= '0' && c <= '9')
        c = d;
    return text;
  };
  std::set<std::string> shapes; // many texts share one form: "Bank000-00"
  for (const std::string &text : texts)
    shapes.insert(withDigit(text, '0'));
  std::vector<std::string> forms;
  for (const std::string &shape : shapes)
    for (char d = '0'; d <= '9'; ++d)
      forms.push_back(withDigit(shape, d));
  return forms;
}

template <std::size_t N> std::vector<std::string> listTexts(const std::array<std::string, N> &a) {
  return {a.begin(), a.end()};
}

std::vector<std::string> labelTexts() {
  std::vector<std::string> labels = rowLabels(defaultBankSizes());
  // A bank may hold every bank channel: three digits for the channel.
  labels.push_back("Bank049-" + std::to_string(kBankChannelTotal - 1));
  return digitForms(labels);
}

} // namespace

std::vector<std::string> columnCellTexts(int col) {
  switch (col) {
  case kColLabel:
    return labelTexts();
  case kColFreq:
    return digitForms({"1295.00000MHz"}); // four digits before the point at most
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
    return digitForms({"999.995MHz"}); // three digits before the point at most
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
