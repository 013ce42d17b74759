#include "memedit/files/MemoryFileReader.h"

#include "memedit/files/MemoryFileWriter.h"
#include "memedit/files/NameText.h"
#include "memedit/settings/SettingLines.h"
#include "platform/text/ShiftJis.h"

#include <cctype>

namespace memedit::memfile {

namespace {

constexpr std::size_t kBankLineMinLength = 36;
constexpr std::size_t kBankLineWithFullBank = 37;
constexpr std::size_t kKeyLineMinLength = 40;
constexpr std::size_t kDtmfTimingLength = 23;
constexpr std::size_t kGroupLineLength = 55;
constexpr std::size_t kBankOffLineLength = 53;
constexpr std::size_t kMaxDtmfDigits = kDtmfMemoryLength;
// The "SET_DTMF" fields in their order.
constexpr DtmfList kTimingLists[kDtmfTimingCount] = {
    DtmfList::Wait, DtmfList::Head, DtmfList::Burst, DtmfList::Pause, DtmfList::DialCh};
constexpr int kLargestBank = kBankChannelTotal;
constexpr int kLargestKeyChannelField = 999;

// A line as characters, so positions count a double-byte character as one.
class Line {
public:
  explicit Line(std::string_view utf8) : chars(platform::text::toCodePoints(utf8)) {}

  std::size_t size() const { return chars.size(); }
  // Characters from 1-based `pos`, `width` of them (fewer at the end of the line), as UTF-8.
  std::string field(std::size_t pos, std::size_t width = std::u32string::npos) const {
    std::string out;
    for (std::size_t i = pos - 1; i < chars.size() && i - (pos - 1) < width; ++i)
      platform::text::appendUtf8(out, chars[i]);
    return out;
  }
  std::optional<int> number(std::size_t pos, std::size_t width) const {
    return readFileNumber(field(pos, width));
  }
  // The number of the field, when it lies within [low, high].
  std::optional<int> numberIn(std::size_t pos, std::size_t width, int low, int high) const {
    const auto v = number(pos, width);
    if (!v || *v < low || *v > high)
      return std::nullopt;
    return v;
  }
  bool startsWith(std::string_view tag) const { return field(1, tag.size()) == tag; }

private:
  std::u32string chars;
};

using ContentLineReader = bool (*)(const Line &, MemoryFileContent &);

// A bank line whose one full bank takes four digits: 37 characters, one "1000", nine "000".
std::optional<std::array<int, kBanksPerLine>> fullBankLine(const Line &line) {
  if (line.size() != kBankLineWithFullBank)
    return std::nullopt;
  for (int full = 0; full < kBanksPerLine; ++full) {
    std::array<int, kBanksPerLine> sizes{};
    std::string expected;
    for (int k = 0; k < kBanksPerLine; ++k)
      expected += k == full ? "1000" : "000";
    if (line.field(7) == expected) {
      sizes[full] = kLargestBank;
      return sizes;
    }
  }
  return std::nullopt;
}

bool readBankLine(const Line &line, MemoryFileContent &content) {
  const auto block = line.numberIn(3, 4, 0, kBankLineCount - 1);
  if (!block)
    return false;
  if (const auto full = fullBankLine(line)) {
    content.bankLines[*block] = *full;
    return true;
  }
  std::array<int, kBanksPerLine> sizes{};
  for (int k = 0; k < kBanksPerLine; ++k) {
    const auto size = line.numberIn(7 + 3 * k, 3, 0, kLargestBank);
    if (!size)
      return false;
    sizes[k] = *size;
  }
  content.bankLines[*block] = sizes;
  return true;
}

// Bank numbers go up to "not set"; a channel position beyond its list selects channel 0.
std::optional<KeyFields> keyFields(const Line &line, int largest) {
  KeyFields fields{};
  for (int k = 0; k < kOneTouchKeyCount; ++k) {
    const auto v = line.numberIn(14 + 3 * k, 3, 0, largest);
    if (!v)
      return std::nullopt;
    fields[k] = *v;
  }
  return fields;
}

bool readOneTouchBankLine(const Line &line, MemoryFileContent &content) {
  content.oneTouchBanks = keyFields(line, kKeyNotSet);
  return content.oneTouchBanks.has_value();
}

bool readOneTouchChannelLine(const Line &line, MemoryFileContent &content) {
  content.oneTouchChannels = keyFields(line, kLargestKeyChannelField);
  return content.oneTouchChannels.has_value();
}

bool readDtmfMemoryLine(const Line &line, MemoryFileContent &content) {
  const auto memory = line.numberIn(9, 3, 0, kDtmfMemoryCount - 1);
  if (!memory)
    return false;
  if (line.size() < 12 || line.size() > 11 + kMaxDtmfDigits)
    return true; // no digits, or too many: the line is ignored
  content.dtmfMemories[*memory] = dtmfCharsOnly(line.field(12));
  return true;
}

bool readDtmfTimingLine(const Line &line, MemoryFileContent &content) {
  std::array<int, kDtmfTimingCount> positions{};
  for (int i = 0; i < kDtmfTimingCount; ++i) {
    const auto p = line.numberIn(9 + 3 * i, 3, 0, dtmfListCount(kTimingLists[i]) - 1);
    if (!p)
      return false;
    positions[i] = *p;
  }
  content.dtmfTimings = positions;
  return true;
}

// A title over 32 bytes (a token counting as its glyph's code) leaves the box as it was; an
// empty one empties it.
bool readTitleLine(const Line &line, MemoryFileContent &content) {
  const std::string text = line.field(6);
  if (radioNameBytes(text) > kMaxNameBytes)
    return true;
  content.title = text;
  return true;
}

std::optional<BankFlags> flags(const Line &line, std::size_t first) {
  BankFlags out{};
  const std::string digits = line.field(first, kBankCount);
  for (int b = 0; b < kBankCount; ++b) {
    if (digits[b] != '0' && digits[b] != '1')
      return std::nullopt;
    out[b] = static_cast<std::uint8_t>(digits[b] - '0');
  }
  return out;
}

bool readGroupLine(const Line &line, MemoryFileContent &content) {
  const auto group = line.numberIn(4, 2, 0, kGroupCount - 1);
  const auto members = flags(line, 6);
  if (!group || !members)
    return false;
  content.groups[*group] = members;
  return true;
}

bool readBankOffLine(const Line &line, MemoryFileContent &content) {
  content.bankOff = flags(line, 4);
  return content.bankOff.has_value();
}

struct LineRule {
  std::string_view tag;
  std::size_t minLength;   // 0: any
  std::size_t exactLength; // 0: any
  ContentLineReader read;
};

const LineRule kLineRules[] = {
    {kBankTag, kBankLineMinLength, 0, readBankLine},
    {kOneTouchBankTag, kKeyLineMinLength, 0, readOneTouchBankLine},
    {kOneTouchChannelTag, kKeyLineMinLength, 0, readOneTouchChannelLine},
    {kDtmfMemoryTag.substr(0, 2), 0, 0, readDtmfMemoryLine},
    {kDtmfTimingTag.substr(0, 2), 0, kDtmfTimingLength, readDtmfTimingLine},
    {kTitleTag.substr(0, 2), 0, 0, readTitleLine},
    {kGroupTag, 0, kGroupLineLength, readGroupLine},
    {kBankOffTag, 0, kBankOffLineLength, readBankOffLine},
};

} // namespace

bool isMemoryFileName(std::string_view name) {
  if (name.size() < 3)
    return false;
  std::string tail(name.substr(name.size() - 3));
  for (char &c : tail)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return tail == ".K3";
}

ParseResult parseMemoryFile(const std::vector<std::string> &lines) {
  ParseResult result;
  if (lines.empty())
    return result; // not even the header line
  MemoryFileContent content;
  for (std::size_t n = 1; n < lines.size(); ++n) {
    const std::string &text = lines[n];
    const Line line(text);
    const int lineNo = static_cast<int>(n) + 1;
    if (line.startsWith(kChannelTag)) {
      auto ch = parseChannelLine(text);
      if (!ch) {
        result.badLine = lineNo;
        return result;
      }
      content.channels.push_back(std::move(*ch));
      continue;
    }
    if (line.startsWith(kSettingTag)) {
      if (parseSettingLine(text).outcome == SettingLine::Outcome::Refused) {
        result.badLine = lineNo;
        return result;
      }
      content.settingLines.push_back(text);
      continue;
    }
    for (const LineRule &rule : kLineRules) {
      if (!line.startsWith(rule.tag))
        continue;
      if ((rule.minLength != 0 && line.size() < rule.minLength) ||
          (rule.exactLength != 0 && line.size() != rule.exactLength))
        break; // a line of the wrong length is skipped
      if (!rule.read(line, content)) {
        result.badLine = lineNo;
        return result;
      }
      break;
    }
  }
  result.content = std::move(content);
  return result;
}

} // namespace memedit::memfile
