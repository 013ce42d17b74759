/*
 * Tests for the set-mode lines: settingLines writes every group as a fixed-width "SDnn" line,
 * readFileNumber and readFieldNumber turn field text into numbers, and parseSettingLine followed
 * by mergeSettingLine applies a line to a SetModePositions. Each line is parsed first, and only
 * its outcome (Group, Refused, Ignored) decides whether the merge changes anything. The round-trip
 * test ties writer and parser together: every position one group carries must come back unchanged.
 */
#include "memedit/settings/SettingLines.h"

#include <gtest/gtest.h>

namespace memedit {
namespace {

// Turns a box's row from setModeRow into an index into SetModePositions; i picks the box within
// arrays of more than one.
std::size_t row(BoxArray a, int i = 0) {
  return static_cast<std::size_t>(setModeRow(a, i));
}

TEST(SettingLines, WriterMakesElevenFixedWidthLines) {
  SetModePositions p = startPositions();
  p[row(BoxArray::Display, 11)] = 56;
  p[row(BoxArray::Key, 3)] = -1;
  const auto lines = settingLines(p);
  ASSERT_EQ(lines.size(), 11u);
  // Each length is four characters of "SD" and group number plus three per field, e.g. group 1 is
  // 4 + 16 × 3 = 52.
  const std::size_t lengths[] = {52, 13, 43, 7, 10, 7, 28, 28, 13, 40, 22};
  for (std::size_t g = 0; g < lines.size(); ++g) {
    EXPECT_EQ(lines[g].size(), lengths[g]) << lines[g];
    // The group number is always two digits: g = 0 gives "SD01", g = 9 gives "SD10".
    EXPECT_EQ(lines[g].substr(0, 4), "SD" + std::string(g < 9 ? "0" : "") + std::to_string(g + 1));
  }
  EXPECT_EQ(lines[0], "SD01000001000007000000000000001000000056000000000000");
  EXPECT_EQ(lines[3], "SD04001");
  // The Key box set to -1 above is written as the signed three-character field "-01".
  EXPECT_EQ(lines[9].substr(4, 12), "005000000-01");
}

TEST(SettingLines, ReadsNumbersAsTheFileAlwaysHas) {
  struct Case {
    const char *text;
    std::optional<int> value;
  };
  // Blanks are skipped, reading stops at the first character that can't go on a number, a fraction
  // rounds half to even (2.5 to 2, 3.5 to 4), an exponent is taken, text with no number gives 0,
  // and anything outside -32768..32767 gives nullopt.
  const Case cases[] = {
      {"001", 1},
      {" 1", 1},
      {"1 2", 12},
      {"", 0},
      {"abc", 0},
      {"-01", -1},
      {"1a2", 1},
      {"2.5", 2},
      {"3.5", 4},
      {"1.5", 2},
      {"0.5", 0},
      {"1E1", 10},
      {"+07", 7},
      {" - 1", -1},
      {"1e", 1},
      {"32767", 32767},
      {"32768", std::nullopt},
      {"-32768", -32768},
      {"-32769", std::nullopt},
      {"9E9", std::nullopt},
      {"-", 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(readFileNumber(c.text), c.value) << '"' << c.text << '"';
}

// The one check of a number's form that every reader of memedit's files makes before it
// takes the number.
TEST(SettingLines, PlainNumbersAreDigitsInTheirFieldsForm) {
  using F = NumberForm;
  struct Case {
    const char *text;
    bool digits, signedDigits, decimal;
  };
  const Case cases[] = {
      {"0", true, true, true},       {"0145", true, true, true},
      {"-01", false, true, false},   {"145.50000", false, false, true},
      {"", false, false, false},     {"3e4", false, false, false},
      {"1e3", false, false, false},  {"1E3", false, false, false},
      {"0x10", false, false, false}, {" 1", false, false, false},
      {"1 ", false, false, false},   {"+1", false, false, false},
      {"inf", false, false, false},  {"nan", false, false, false},
      {"1.", false, false, false},   {".5", false, false, false},
      {"-", false, false, false},    {"--1", false, false, false},
      {"-1.5", false, false, false}, {"1.2.3", false, false, false},
      {"１", false, false, false}, // a full-width digit
  };
  // Each text is checked against all three forms: Digits takes only 0-9, SignedDigits also one
  // leading minus, Decimal also one inner point.
  for (const Case &c : cases) {
    EXPECT_EQ(isPlainNumber(c.text, F::Digits), c.digits) << '"' << c.text << '"';
    EXPECT_EQ(isPlainNumber(c.text, F::SignedDigits), c.signedDigits) << '"' << c.text << '"';
    EXPECT_EQ(isPlainNumber(c.text, F::Decimal), c.decimal) << '"' << c.text << '"';
  }
  // A field beyond the end of its line reads as 0; a plain one by its digits.
  EXPECT_EQ(readFieldNumber(""), 0);
  EXPECT_EQ(readFieldNumber("007"), 7);
  EXPECT_EQ(readFieldNumber("-01", F::SignedDigits), -1);
  // With no form given the field must be Digits, so a minus sign makes it unreadable rather than
  // -1.
  EXPECT_EQ(readFieldNumber("-01"), std::nullopt);
  EXPECT_EQ(readFieldNumber("1e3"), std::nullopt);
}

TEST(SettingLines, ParserTakesTheCasesOfTheFormat) {
  SetModePositions p = startPositions();
  // Parses and merges each line into the same p, so later checks see what earlier lines left.
  const auto load = [&](const char *line) {
    const SettingLine parsed = parseSettingLine(line);
    mergeSettingLine(p, parsed);
    return parsed.outcome;
  };
  using O = SettingLine::Outcome;
  EXPECT_EQ(load("SD04001"), O::Group);
  EXPECT_EQ(p[row(BoxArray::Preset)], 1);
  EXPECT_EQ(load("SD09001002003"), O::Group);
  EXPECT_EQ(p[row(BoxArray::Repeater, 0)], 1);
  EXPECT_EQ(p[row(BoxArray::Repeater, 1)], 2);
  EXPECT_EQ(p[row(BoxArray::Repeater, 2)], 3);
  // Missing fields read as 0.
  p[row(BoxArray::Display, 3)] = 7;
  // Group 1 here has only its first field, so the Display box set to 7 just before is reset to 0.
  EXPECT_EQ(load("SD01001"), O::Group);
  EXPECT_EQ(p[kLanguageRow], 1);
  EXPECT_EQ(p[row(BoxArray::Display, 3)], 0);
  // A blank in the group number or inside a field is no number memedit writes.
  EXPECT_EQ(load("SD 1000"), O::Refused);
  // A refused line must leave p as it was; the language row still holds 1.
  EXPECT_EQ(load("SD010001 2"), O::Refused);
  EXPECT_EQ(p[kLanguageRow], 1);
  // Group numbers outside 1..11 change nothing.
  const SetModePositions before = p;
  EXPECT_EQ(load("SD00001"), O::Ignored);
  EXPECT_EQ(load("SD12001"), O::Ignored);
  EXPECT_EQ(p, before);
}

TEST(SettingLines, RefusedLinesApplyNothing) {
  using O = SettingLine::Outcome;
  // Each line breaks the format in some way, and a refused parse applies none of its fields, not
  // even the readable ones.
  for (const char *line :
       {"SD05003000", "SD011 2", "SD01-02", "SD0799999", "SD11000000000000000021", "SD04+01",
        "SD041e0", "SD04 01", "SD04nan", "SD+4001", "SDx4001"}) {
    const SettingLine parsed = parseSettingLine(line);
    EXPECT_EQ(parsed.outcome, O::Refused) << line;
    SetModePositions p = startPositions();
    mergeSettingLine(p, parsed);
    EXPECT_EQ(p, startPositions()) << line;
  }
}

TEST(SettingLines, MinusOneKeepsTheBox) {
  SetModePositions p = startPositions();
  p[row(BoxArray::Power, 1)] = 5;
  // The middle field "-01" means "keep", so the Power box already at 5 stays at 5 while its
  // neighbours take 2 and 1.
  const SettingLine parsed = parseSettingLine("SD02002-01001");
  ASSERT_EQ(parsed.outcome, SettingLine::Outcome::Group);
  mergeSettingLine(p, parsed);
  EXPECT_EQ(p[row(BoxArray::Power, 0)], 2);
  EXPECT_EQ(p[row(BoxArray::Power, 1)], 5);
  EXPECT_EQ(p[row(BoxArray::Power, 2)], 1);
  // A written empty box reads back as "keep".
  SetModePositions empty = startPositions();
  empty[row(BoxArray::Power, 1)] = -1;
  EXPECT_EQ(settingLine(2, empty), "SD02000-01000");
}

TEST(SettingLines, RoundTripOfEveryGroup) {
  SetModePositions p = startPositions();
  // Moves every box to its last position, count() - 1, so each field carries a value other than
  // the start.
  for (std::size_t r = 0; r < p.size(); ++r)
    p[r] = setModeBoxes()[r].count() - 1;
  SetModePositions back = startPositions();
  for (const std::string &line : settingLines(p))
    mergeSettingLine(back, parseSettingLine(line));
  for (std::size_t r = 0; r < p.size(); ++r) {
    // Only rows with a nonzero sdGroup are written to a line; the rest are checked below to stay
    // at their start.
    if (setModeBoxes()[r].sdGroup != 0) {
      EXPECT_EQ(back[r], p[r]) << setModeBoxes()[r].name;
    }
  }
  // Never carried: CH.Display Mode, Cross Band set, Set Mode Exit.
  EXPECT_EQ(back[row(BoxArray::Combo2)], startPositions()[row(BoxArray::Combo2)]);
  EXPECT_EQ(back[row(BoxArray::Repeater, 3)], 0);
  EXPECT_EQ(back[row(BoxArray::Key, 12)], 0);
}

} // namespace
} // namespace memedit
