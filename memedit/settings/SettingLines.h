#pragma once
// The "SD" lines of the memory file: eleven lines, one per group of set-mode boxes, each
// holding the list positions of its boxes in three-digit fields.
//
//   "SD" | group 01..11 | field i at characters 5 + 3i .. 7 + 3i (from 1): position of box i
//
// Usage (the memory file's writer and reader):
//   for (const std::string &line : settingLines(positions)) ...      // writing, SD01..SD11
//   SettingLine parsed = parseSettingLine(line);   // reading: applies nothing
//   if (parsed.outcome == SettingLine::Outcome::Refused) -> the file is refused
//   mergeSettingLine(positions, parsed);            // into positions read from the boxes
//   ... and once the whole file is checked, the pages apply `positions` (SetModePage).
//
// A box without a selection is written as "-01" and read back as "keep the box as it is".
// Standard C++ only.

#include "memedit/settings/SetModeTable.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace memedit {

inline constexpr std::string_view kSettingLineTag = "SD";
inline constexpr int kKeepPosition = -1; // a field "-01": the box keeps its position

// The line of one group (1..11).
std::string settingLine(int group, const SetModePositions &positions);
// "SD01" to "SD11" in order.
std::vector<std::string> settingLines(const SetModePositions &positions);

struct SettingLine {
  enum class Outcome {
    Group,   // a group 1..11: `fields` holds one position (or kKeepPosition) per box
    Ignored, // another group number: the line changes nothing
    Refused, // a field is no position of its box, or a number beyond 16 bits
  };
  Outcome outcome = Outcome::Ignored;
  int group = 0;
  std::vector<int> fields;
};

// Reads a line as the memory file holds it (the first two characters are "SD"; they are not
// checked). Numbers are read as the file format has always read them: blanks anywhere are
// ignored, a sign, digits, a fraction or an exponent are taken up to the first other
// character, the value goes to the nearest integer (a half to the even one), and a field
// without digits (also one beyond the end of the line) reads as 0.
SettingLine parseSettingLine(std::string_view line);

// The positions of a parsed group put into `positions`; kKeepPosition leaves the box's entry.
void mergeSettingLine(SetModePositions &positions, const SettingLine &line);

// The number reading of the file format; nullopt when it does not fit 16 bits.
std::optional<int> readFileNumber(std::string_view text);
// The same reading before rounding, for numbers beyond 16 bits (the CSV list's frequencies).
double readFileValue(std::string_view text);

} // namespace memedit
