/*
 * Turns the set-mode positions into the memory file's "SD" lines and reads such lines back.
 * settingLine writes the tag, a two-digit group and one three-character field per row of that
 * group, in sdGroupRows order. parseSettingLine reads the same layout, with the group at offset 2
 * and the fields from offset 4. Each field goes through the plain-number check and then the
 * numeric reading, and the line is refused as a whole if any field fails. mergeSettingLine then
 * copies only an accepted group's fields into the positions.
 */
#include "memedit/settings/SettingLines.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace memedit {

namespace {

constexpr std::size_t kGroupAt = 2; // from 0
constexpr std::size_t kGroupWidth = 2;
constexpr std::size_t kFirstFieldAt = 4;
constexpr std::size_t kFieldWidth = 3;

// Two decimal digits with no sign, so n must lie in 0..99; for example 7 gives "07".
std::string twoDigits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

// A negative position is written as "-01" whatever its value; otherwise it is zero-padded to three
// characters, so 5 gives "005".
std::string field(int position) {
  if (position < 0)
    return "-01";
  std::string s = std::to_string(position);
  return std::string(s.size() < kFieldWidth ? kFieldWidth - s.size() : 0, '0') + s;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The longest number at the start of `s` (blanks already removed): sign, digits, fraction,
// exponent. Empty when it holds no digit.
std::string numberPrefix(const std::string &s) {
  std::size_t i = 0;
  std::string out;
  if (i < s.size() && (s[i] == '+' || s[i] == '-'))
    out += s[i++];
  bool digits = false;
  while (i < s.size() && isDigit(s[i])) {
    out += s[i++];
    digits = true;
  }
  if (i < s.size() && s[i] == '.') {
    out += s[i++];
    while (i < s.size() && isDigit(s[i])) {
      out += s[i++];
      digits = true;
    }
  }
  if (!digits)
    return {};
  // The exponent is kept only when it has digits, so "1e" and "1e+" give "1" and "12.5e3x" gives
  // "12.5e3".
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-'))
      exponent += s[j++];
    bool expDigits = false;
    while (j < s.size() && isDigit(s[j])) {
      exponent += s[j++];
      expDigits = true;
    }
    if (expDigits)
      out += exponent;
  }
  return out;
}

} // namespace

std::string settingLine(int group, const SetModePositions &positions) {
  std::string line = std::string(kSettingLineTag) + twoDigits(group);
  for (const int r : sdGroupRows(group))
    line += field(positions[static_cast<std::size_t>(r)]);
  return line;
}

std::vector<std::string> settingLines(const SetModePositions &positions) {
  std::vector<std::string> lines;
  for (int g = 1; g <= kSdGroupCount; ++g)
    lines.push_back(settingLine(g, positions));
  return lines;
}

// Blanks anywhere are dropped before the prefix is taken, so "1 2" reads as 12; text with no
// leading number reads as 0.
double readFileValue(std::string_view text) {
  std::string compact;
  for (const char c : text)
    if (!isBlank(c))
      compact += c;
  const std::string number = numberPrefix(compact);
  if (number.empty())
    return 0.0;
  return std::strtod(number.c_str(), nullptr);
}

std::optional<int> readFileNumber(std::string_view text) {
  const double value = readFileValue(text);
  if (!std::isfinite(value))
    return std::nullopt;
  // For example 2.5 gives 2 and 3.5 gives 4; results outside the int16 range, such as 40000, are
  // refused.
  const double rounded = std::nearbyint(value); // the default rounding: a half to even
  if (rounded < std::numeric_limits<std::int16_t>::min() ||
      rounded > std::numeric_limits<std::int16_t>::max())
    return std::nullopt;
  return static_cast<int>(rounded);
}

bool isPlainNumber(std::string_view text, NumberForm form) {
  if (form == NumberForm::SignedDigits && text.starts_with('-'))
    text.remove_prefix(1);
  // Only the Decimal form may hold a point, and it needs digits on both sides, so "1." and ".5"
  // are refused.
  const std::size_t point = form == NumberForm::Decimal ? text.find('.') : std::string_view::npos;
  const auto digitsOnly = [](std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), isDigit);
  };
  if (point == std::string_view::npos)
    return digitsOnly(text);
  return digitsOnly(text.substr(0, point)) && digitsOnly(text.substr(point + 1));
}

std::optional<int> readFieldNumber(std::string_view field, NumberForm form) {
  // An empty field reads as 0; part() returns one for a line too short to reach the field, so
  // missing trailing fields become 0.
  if (field.empty())
    return 0;
  if (!isPlainNumber(field, form))
    return std::nullopt;
  return readFileNumber(field);
}

SettingLine parseSettingLine(std::string_view line) {
  const auto part = [&](std::size_t at, std::size_t width) {
    return at < line.size() ? line.substr(at, width) : std::string_view();
  };
  SettingLine out;
  const std::optional<int> group = readFieldNumber(part(kGroupAt, kGroupWidth));
  if (!group) {
    out.outcome = SettingLine::Outcome::Refused;
    return out;
  }
  out.group = *group;
  // A group that is a number but outside 1..kSdGroupCount leaves the outcome as it was
  // initialised, with no fields.
  if (*group < 1 || *group > kSdGroupCount)
    return out; // Ignored
  const auto &boxes = setModeBoxes();
  const std::vector<int> rows = sdGroupRows(*group);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::optional<int> v = readFieldNumber(part(kFirstFieldAt + kFieldWidth * i, kFieldWidth),
                                                 NumberForm::SignedDigits);
    const int count = boxes[static_cast<std::size_t>(rows[i])].count();
    // One field out of range discards the fields already read, so a line is applied either whole
    // or not at all.
    if (!v || *v < kKeepPosition || *v >= count) {
      out.outcome = SettingLine::Outcome::Refused;
      out.fields.clear();
      return out;
    }
    out.fields.push_back(*v);
  }
  out.outcome = SettingLine::Outcome::Group;
  return out;
}

void mergeSettingLine(SetModePositions &positions, const SettingLine &line) {
  if (line.outcome != SettingLine::Outcome::Group)
    return;
  const std::vector<int> rows = sdGroupRows(line.group);
  // Fields equal to kKeepPosition leave that box's position unchanged.
  for (std::size_t i = 0; i < rows.size() && i < line.fields.size(); ++i)
    if (line.fields[i] != kKeepPosition)
      positions[static_cast<std::size_t>(rows[i])] = line.fields[i];
}

} // namespace memedit
