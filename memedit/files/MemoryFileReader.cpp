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
constexpr std::size_t kComPortLineLength = 9; // "COMPORT" and two digits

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
    return readFieldNumber(field(pos, width));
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

// The port is the state file's and start-up reads it; a load only checks its number.
bool readComPortLine(const Line &line, MemoryFileContent &) {
  return line.number(kComPortTag.size() + 1, 2).has_value();
}

struct LineRule {
  std::string_view tag;    // as memedit writes it
  std::size_t chosenBy;    // the characters of the tag that choose the line (0: all of it)
  std::size_t minLength;   // 0: any
  std::size_t exactLength; // 0: any
  ContentLineReader read;
};

const LineRule kLineRules[] = {
    {kBankTag, 0, kBankLineMinLength, 0, readBankLine},
    {kOneTouchBankTag, 0, kKeyLineMinLength, 0, readOneTouchBankLine},
    {kOneTouchChannelTag, 0, kKeyLineMinLength, 0, readOneTouchChannelLine},
    {kDtmfMemoryTag, 2, 0, 0, readDtmfMemoryLine},
    {kDtmfTimingTag, 2, 0, kDtmfTimingLength, readDtmfTimingLine},
    {kTitleTag, 2, 0, 0, readTitleLine},
    {kGroupTag, 0, 0, kGroupLineLength, readGroupLine},
    {kBankOffTag, 0, 0, kBankOffLineLength, readBankOffLine},
    {kComPortTag, 0, 0, kComPortLineLength, readComPortLine},
};

enum class LineOutcome {
  Skipped, // no reader takes it
  Taken,   // read into the content
  Mine,    // read into the content, and a line memedit writes
  Bad,     // the file is refused
};

LineOutcome readTaggedLine(const Line &line, std::string_view text, MemoryFileContent &content) {
  if (line.startsWith(kChannelTag)) {
    auto ch = parseChannelLine(text);
    if (!ch)
      return LineOutcome::Bad;
    content.channels.push_back(std::move(*ch));
    return LineOutcome::Mine;
  }
  if (line.startsWith(kSettingTag)) {
    const SettingLine::Outcome outcome = parseSettingLine(text).outcome;
    if (outcome == SettingLine::Outcome::Refused)
      return LineOutcome::Bad;
    content.settingLines.push_back(std::string(text));
    return outcome == SettingLine::Outcome::Group ? LineOutcome::Mine : LineOutcome::Taken;
  }
  for (const LineRule &rule : kLineRules) {
    if (!line.startsWith(rule.tag.substr(0, rule.chosenBy != 0 ? rule.chosenBy : rule.tag.size())))
      continue;
    if ((rule.minLength != 0 && line.size() < rule.minLength) ||
        (rule.exactLength != 0 && line.size() != rule.exactLength))
      return LineOutcome::Skipped; // a line of the wrong length
    if (!rule.read(line, content))
      return LineOutcome::Bad;
    return line.startsWith(rule.tag) ? LineOutcome::Mine : LineOutcome::Taken;
  }
  return LineOutcome::Skipped;
}

// The lines memedit writes that no reader takes.
bool isFrameLine(std::string_view text) {
  return text.starts_with(kHeaderTag) || text == kFileEndLine;
}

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
  bool anyMine = isFrameLine(lines[0]);
  for (std::size_t n = 1; n < lines.size(); ++n) {
    const std::string &text = lines[n];
    if (isFrameLine(text)) {
      anyMine = true;
      continue;
    }
    switch (readTaggedLine(Line(text), text, content)) {
    case LineOutcome::Bad:
      result.badLine = static_cast<int>(n) + 1;
      return result;
    case LineOutcome::Mine:
      anyMine = true;
      break;
    case LineOutcome::Taken:
    case LineOutcome::Skipped:
      break;
    }
  }
  // Text that only happens to end in ".K3" would otherwise open as a file of no channels and
  // empty the table.
  if (!anyMine)
    return result;
  result.content = std::move(content);
  return result;
}

} // namespace memedit::memfile
