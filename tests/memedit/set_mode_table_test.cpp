/*
 * Checks the static set-mode table against fixed expectations: how many items each box holds,
 * which image byte it maps to and by which value rule and write source, how boxes fall into refill
 * steps and SD groups, the caption table, the texts in both languages and the start positions.
 * Every test finds a box through the local box helper, which turns an array and element into a row
 * of setModeBoxes through setModeRow. The tests only read the table and never change it.
 */
#include "memedit/settings/SetModeTable.h"

#include "memedit/core/ValueTables.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace memedit {
namespace {

// EXPECT_GE records a failure for a negative row, but the test goes on: the cast then gives a huge
// index and at() throws std::out_of_range.
const SetModeBox &box(BoxArray a, int index = 0) {
  const int r = setModeRow(a, index);
  EXPECT_GE(r, 0);
  return setModeBoxes().at(static_cast<std::size_t>(r));
}

// The std::map visits arrays in BoxArray order, and each vector is indexed by element, so Display
// has 16 boxes, Power 3 and so on.
TEST(SetModeTable, EveryBoxOnceWithItsChoiceCount) {
  // The number of items of every box, array by array, element by element.
  const std::map<BoxArray, std::vector<int>> counts = {
      {BoxArray::Display, {2, 9, 5, 10, 2, 4, 3, 2, 2, 2, 2, 57, 57, 62, 2, 3}},
      {BoxArray::Power, {7, 6, 2}},
      {BoxArray::Send, {3, 8, 16, 16, 2, 6, 2, 2, 5, 2, 4, 4, 2}},
      {BoxArray::Toutyou, {2, 5}},
      {BoxArray::Repeater, {2, 3, 39, 2}},
      {BoxArray::Recv, {2, 2, 3, 2, 2, 2, 10, 10}},
      {BoxArray::Scan, {40, 2, 12, 26, 26, 26, 26, 26}},
      {BoxArray::Sound, {5, 4, 2, 4, 21, 21}},
      {BoxArray::Key, {7, 2, 2, 4, 2, 4, 51, 51, 2, 3, 2, 4, 11}},
      {BoxArray::Mem, {3}},
      {BoxArray::Preset, {2}},
      {BoxArray::Combo2, {2}},
  };
  // Every pair visited adds one to total. The twelve lists hold 16+3+13+2+4+8+8+6+13+1+1+1 = 76
  // boxes, so kSetModeBoxCount must be 76. Together with the size check and the unique-name check,
  // this proves the map lists each box exactly once and the table has no extra rows.
  int total = 0;
  for (const auto &[array, perIndex] : counts)
    for (std::size_t i = 0; i < perIndex.size(); ++i, ++total) {
      const SetModeBox &b = box(array, static_cast<int>(i));
      EXPECT_EQ(b.count(), perIndex[i]) << b.name;
      // The two lists must have the same length, so every position has a text in both languages.
      EXPECT_EQ(b.japanese.size(), b.english.size()) << b.name;
    }
  EXPECT_EQ(total, kSetModeBoxCount);
  EXPECT_EQ(setModeBoxes().size(), static_cast<std::size_t>(kSetModeBoxCount));
  std::set<std::string> names;
  for (const auto &b : setModeBoxes())
    names.insert(b.name);
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kSetModeBoxCount));
  // kLanguageRow must be the row of Display_0, the box that selects the language.
  EXPECT_EQ(setModeBoxes()[kLanguageRow].name, "Set_Mode_Display_0");
}

// Spot checks for a sample of boxes, not the full table.
TEST(SetModeTable, BytesAndRulesOfTheImage) {
  struct Case {
    BoxArray array;
    int index;
    int byte;
    ValueRule rule;
    WriteSource source;
  };
  // A byte of -1 always pairs here with ValueRule::None and WriteSource::Nothing: such boxes have
  // no place in the image.
  const Case cases[] = {
      {BoxArray::Display, 0, 62, ValueRule::Language, WriteSource::Box},
      {BoxArray::Display, 4, 117, ValueRule::Direct, WriteSource::Box},
      {BoxArray::Display, 5, 119, ValueRule::Direct, WriteSource::Box},
      {BoxArray::Display, 13, 13, ValueRule::OneBased, WriteSource::Box},
      {BoxArray::Display, 14, 14, ValueRule::BandOffset, WriteSource::Box},
      {BoxArray::Combo2, 0, 7, ValueRule::DisplayModePair, WriteSource::Box},
      {BoxArray::Send, 9, 145, ValueRule::Direct, WriteSource::Box},
      {BoxArray::Toutyou, 0, 49, ValueRule::Direct, WriteSource::PassThrough},
      {BoxArray::Toutyou, 1, 48, ValueRule::OneBased, WriteSource::PassThrough},
      {BoxArray::Repeater, 0, 78, ValueRule::Direct, WriteSource::PassThrough},
      {BoxArray::Repeater, 3, 72, ValueRule::Direct, WriteSource::PassThrough},
      {BoxArray::Recv, 5, 118, ValueRule::Direct, WriteSource::Fixed},
      {BoxArray::Key, 5, 93, ValueRule::DialRing, WriteSource::Box},
      {BoxArray::Key, 6, 53, ValueRule::ItemCode, WriteSource::Box},
      {BoxArray::Key, 7, 96, ValueRule::ItemCode, WriteSource::Box},
      {BoxArray::Key, 11, 141, ValueRule::Direct, WriteSource::Box},
      {BoxArray::Key, 12, -1, ValueRule::None, WriteSource::Nothing},
      {BoxArray::Mem, 0, -1, ValueRule::None, WriteSource::Nothing},
      {BoxArray::Sound, 3, 68, ValueRule::OneBased, WriteSource::Box},
  };
  for (const Case &c : cases) {
    const SetModeBox &b = box(c.array, c.index);
    EXPECT_EQ(b.byte, c.byte) << b.name;
    EXPECT_EQ(b.rule, c.rule) << b.name;
    EXPECT_EQ(b.source, c.source) << b.name;
  }
  // For a Fixed box, fixedValue is the byte that gets written. The write test confirms this: byte
  // 118 goes out as 0x01 even with Recv_5 at position 0.
  EXPECT_EQ(box(BoxArray::Recv, 5).fixedValue, 0x01);
}

TEST(SetModeTable, RefillStepsCoverFortyStepsAndFortyTwoBoxes) {
  // Keyed by step number. Boxes whose refillStep is 0 take part in no step and are left out.
  std::map<int, std::vector<std::string>> steps;
  for (const auto &b : setModeBoxes())
    if (b.refillStep > 0)
      steps[b.refillStep].push_back(b.name);
  // The keys are distinct integers, the first is 1, the last is kRefillStepCount, and there are
  // kRefillStepCount of them. So the steps are exactly 1..kRefillStepCount with no gap.
  ASSERT_EQ(steps.size(), static_cast<std::size_t>(kRefillStepCount));
  EXPECT_EQ(steps.begin()->first, 1);
  EXPECT_EQ(steps.rbegin()->first, kRefillStepCount);
  // Names within a step follow row order because push_back runs over the table in order, so step
  // 16 lists Key_6 before Key_7.
  EXPECT_EQ(steps[1], std::vector<std::string>{"Set_Mode_Display_0"});
  EXPECT_EQ(steps[16], (std::vector<std::string>{"Set_Mode_Key_6", "Set_Mode_Key_7"}));
  EXPECT_EQ(steps[26], (std::vector<std::string>{"Set_Mode_Send_10", "Set_Mode_Send_11"}));
  EXPECT_EQ(steps[19], std::vector<std::string>{"Set_Mode_Display_4"});
  EXPECT_EQ(steps[40], std::vector<std::string>{"Set_Mode_Key_11"});
  int boxes = 0;
  for (const auto &[step, names] : steps)
    boxes += static_cast<int>(names.size());
  // There are 42 boxes over 40 steps, and steps 16 and 26 hold two each. Since every step holds at
  // least one box, each of the other 38 steps holds exactly one.
  EXPECT_EQ(boxes, 42);
}

// Texts are compared exactly, so leading blanks and half-width characters in the table matter.
TEST(SetModeTable, TextsAsTheRadioShowsThem) {
  // at() throws on a position past the end of the list instead of reading past it.
  const auto ja = [](BoxArray a, int i, int p) { return box(a, i).japanese.at(p); };
  const auto en = [](BoxArray a, int i, int p) { return box(a, i).english.at(p); };
  EXPECT_EQ(ja(BoxArray::Scan, 0, 27), "  2秒(時間指定)");
  EXPECT_EQ(en(BoxArray::Scan, 0, 27), "  2sec. elapse");
  EXPECT_EQ(ja(BoxArray::Scan, 0, 0), "ﾋﾞｼﾞｰｽｷｬﾝ");
  EXPECT_EQ(en(BoxArray::Scan, 0, 1), " 1sec. timer");
  EXPECT_EQ(ja(BoxArray::Scan, 0, 25), "25秒(ﾀｲﾏｰｽｷｬﾝ)");
  EXPECT_EQ(en(BoxArray::Scan, 0, 35), "1.5min. elapse");
  EXPECT_EQ(ja(BoxArray::Scan, 0, 35), "1.5分(時間指定)");
  EXPECT_EQ(en(BoxArray::Scan, 0, 39), "  5min. elapse");
  EXPECT_EQ(en(BoxArray::Scan, 0, 33), " 30sec. elapse");
  EXPECT_EQ(ja(BoxArray::Key, 3, 3), "両ﾊﾞﾝﾄﾞ");
  EXPECT_EQ(en(BoxArray::Key, 3, 3), "Both bands");
  EXPECT_EQ(ja(BoxArray::Scan, 1, 0), " 無効");
  EXPECT_EQ(en(BoxArray::Scan, 1, 1), " ON");
  EXPECT_EQ(ja(BoxArray::Key, 12, 1), "5秒");
  EXPECT_EQ(en(BoxArray::Key, 12, 1), "5SEC");
  EXPECT_EQ(ja(BoxArray::Key, 4, 0), "左:ﾒｲﾝ  ｻﾌﾞ:右");
  EXPECT_EQ(ja(BoxArray::Key, 6, 4), "非操作側表示サイズ");
  EXPECT_EQ(ja(BoxArray::Key, 7, 0), "language／言語");
  EXPECT_EQ(en(BoxArray::Key, 7, 50), "Set mode exit");
  // Both lists hold the same text here, including the ideographic space U+3000.
  EXPECT_EQ(en(BoxArray::Key, 5, 2), "Squelch:Top\u3000Freq:Lower");
  EXPECT_EQ(ja(BoxArray::Key, 5, 2), "Squelch:Top\u3000Freq:Lower");
  EXPECT_EQ(en(BoxArray::Send, 2, 1), " 30sec.");
  EXPECT_EQ(ja(BoxArray::Send, 2, 15), "450秒");
  EXPECT_EQ(en(BoxArray::Send, 3, 15), "15sec.");
  EXPECT_EQ(ja(BoxArray::Send, 3, 0), "無効");
  EXPECT_EQ(en(BoxArray::Scan, 2, 0), " 5sec.");
  EXPECT_EQ(en(BoxArray::Scan, 2, 11), "60sec.");
  EXPECT_EQ(ja(BoxArray::Scan, 3, 0), "ﾋﾞｼﾞｰ");
  EXPECT_EQ(en(BoxArray::Scan, 3, 25), "25sec.");
  EXPECT_EQ(en(BoxArray::Scan, 4, 1), " 1SEC");
  EXPECT_EQ(en(BoxArray::Display, 3, 0), " 1");
  EXPECT_EQ(en(BoxArray::Display, 3, 9), "10");
  EXPECT_EQ(en(BoxArray::Display, 1, 1), " 5sec.");
  EXPECT_EQ(en(BoxArray::Repeater, 2, 0), " 67.0(Hz)");
  EXPECT_EQ(en(BoxArray::Repeater, 2, 3), " 74.4(Hz)");
  EXPECT_EQ(en(BoxArray::Repeater, 2, 38), "250.3(Hz)");
  EXPECT_EQ(ja(BoxArray::Mem, 0, 2), "一時解除");
  EXPECT_EQ(en(BoxArray::Display, 0, 0), "Japanese");
  EXPECT_EQ(ja(BoxArray::Display, 0, 1), "English");
}

// Caption rows hold C strings, so they are compared with EXPECT_STREQ rather than by pointer.
TEST(SetModeTable, CaptionsInTheirOrder) {
  const auto &c = captionTexts();
  EXPECT_STREQ(c[0].control, "Label12_0");
  EXPECT_STREQ(c[0].japanese, "Language");
  EXPECT_STREQ(c[5].control, "Label12_5");
  EXPECT_STREQ(c[5].japanese, "非操作側  表示サイズ");
  EXPECT_STREQ(c[5].english, "Font size");
  EXPECT_STREQ(c[4].english, "Font Bold");
  EXPECT_STREQ(c[9].japanese, "チャンネル　スコープ表示");
  EXPECT_STREQ(c[71].control, "Frame8");
  EXPECT_STREQ(c[79].english, "<KEY ASSIGNMENT>");
  EXPECT_STREQ(c[80].control, "DOUSA");
  // Rows 81 and 82 carry the same texts under different controls.
  EXPECT_STREQ(c[81].japanese, c[82].japanese);
  EXPECT_STREQ(c[81].english, c[82].english);
  EXPECT_STREQ(c[82].control, "Frame1");
  // Every label of a box that the switch names is in the caption table, and the "Font size"
  // box stands by Label12(5).
  std::set<std::string> controls;
  for (const auto &row : c)
    controls.insert(row.control);
  // The set has as many entries as kCaptionCount, so no control name appears twice in the table.
  EXPECT_EQ(controls.size(), static_cast<std::size_t>(kCaptionCount));
  // A box with a label but no caption of its own must find that label among the caption controls.
  for (const auto &b : setModeBoxes()) {
    if (b.label != nullptr && b.caption == nullptr) {
      EXPECT_TRUE(controls.count(b.label)) << b.name;
    }
  }
  // Display_4 is labelled by Label12_5, the "Font size" row c[5], not by Label12_4.
  EXPECT_STREQ(box(BoxArray::Display, 4).label, "Label12_5");
}

TEST(SetModeTable, SdGroupsInFieldOrder) {
  // The row counts of groups 1..kSdGroupCount in order, indexed as fields[g - 1] because groups
  // start at 1. They sum to 73, three fewer than the 76 boxes.
  const int fields[kSdGroupCount] = {16, 3, 13, 1, 2, 1, 8, 8, 3, 12, 6};
  for (int g = 1; g <= kSdGroupCount; ++g)
    EXPECT_EQ(sdGroupRows(g).size(), static_cast<std::size_t>(fields[g - 1])) << g;
  const auto first = [](int g) {
    // Each group's rows are in field order, so front() is the group's first field.
    return setModeBoxes()[static_cast<std::size_t>(sdGroupRows(g).front())].name;
  };
  EXPECT_EQ(first(4), "Set_Mode_Preset");
  EXPECT_EQ(first(6), "Set_Mode_Mem_0");
  EXPECT_EQ(first(9), "Set_Mode_Repeater_0");
  EXPECT_EQ(setModeBoxes()[static_cast<std::size_t>(sdGroupRows(10).back())].name,
            "Set_Mode_Key_11");
  // Group 0 means the box is in no SD group. These three account for the three boxes missing from
  // the group counts.
  EXPECT_EQ(box(BoxArray::Combo2).sdGroup, 0);
  EXPECT_EQ(box(BoxArray::Repeater, 3).sdGroup, 0);
  EXPECT_EQ(box(BoxArray::Key, 12).sdGroup, 0);
}

TEST(SetModeTable, StartPositionsOfTheSetUp) {
  const SetModePositions p = startPositions();
  // startPositions holds one position per table row, indexed by setModeRow.
  const auto at = [&](BoxArray a, int i) { return p[static_cast<std::size_t>(setModeRow(a, i))]; };
  const std::map<std::pair<BoxArray, int>, int> nonZero = {
      {{BoxArray::Display, 1}, 1}, {{BoxArray::Display, 3}, 7}, {{BoxArray::Display, 8}, 1},
      {{BoxArray::Power, 1}, 3},   {{BoxArray::Sound, 0}, 2},   {{BoxArray::Repeater, 0}, 1},
      {{BoxArray::Preset, 0}, 1},  {{BoxArray::Toutyou, 1}, 2}, {{BoxArray::Key, 0}, 5},
      {{BoxArray::Key, 7}, 1}};
  // Any box not in nonZero must start at 0, so the map is the complete list of non-zero start
  // positions.
  for (const auto &b : setModeBoxes()) {
    const auto it = nonZero.find({b.array, b.index});
    EXPECT_EQ(at(b.array, b.index), it == nonZero.end() ? 0 : it->second) << b.name;
  }
}

} // namespace
} // namespace memedit
