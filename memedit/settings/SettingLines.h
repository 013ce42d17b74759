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
// checked). The group number and the fields are read by readFieldNumber: the group in digits,
// a field in digits that a minus may lead ("-01"); a field beyond the end of the line reads
// as 0, and any other text (a blank, a plus, an exponent) refuses the line.
SettingLine parseSettingLine(std::string_view line);

// The positions of a parsed group put into `positions`; kKeepPosition leaves the box's entry.
void mergeSettingLine(SetModePositions &positions, const SettingLine &line);

// The forms in which memedit writes a number into a field of its files.
enum class NumberForm {
  Digits,       // "0145"
  SignedDigits, // "-01" too: a minus may lead
  Decimal,      // "145.50000" or "145": at most one point, with digits on both sides of it
};

// True when `text` is a number in `form` and nothing else: no blank, no plus, no exponent, no
// "0x", no "inf" or "nan", no point at either end. Only such a number reads the same to every
// reader and comes back from the writers as the same number.
bool isPlainNumber(std::string_view text, NumberForm form);

// The number of a field of a file line: none unless the field is a plain number in `form`
// that fits 16 bits. An empty field (one beyond the end of a short line) reads as 0.
std::optional<int> readFieldNumber(std::string_view field, NumberForm form = NumberForm::Digits);

// The number reading of the file format; nullopt when it does not fit 16 bits.
std::optional<int> readFileNumber(std::string_view text);
// The same reading before rounding, for numbers beyond 16 bits (the CSV list's frequencies).
double readFileValue(std::string_view text);

} // namespace memedit
