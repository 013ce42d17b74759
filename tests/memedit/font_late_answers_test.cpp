// The font editor against a radio that echoes at once and answers every command 2.5 time-outs
// late: Read ALL and Write ALL end in "Com Error" once their tries are used up, with no glyph
// taken from another command's answer, and leave nothing owed: a Read started right after, the
// radio answering in time again, takes one try per command and gets its own glyph.

#include "font_test_support.h"

#include "memedit/font/FontFile.h"
#include "tests/sim/FontGlyphs.h"

namespace memedit::test {
namespace {

using FontLateAnswersTest = FontEditorTest;

TEST_F(FontLateAnswersTest, EveryAnswerLateIsAComErrorThatLeavesNothingOwed) {
  constexpr double kScale = 1.5; // the editor's 200 ms last 300: an answer in time needs far less
  const auto late = std::chrono::milliseconds(static_cast<int>(2.5 * kFontTimerMs * kScale));
  const struct {
    const char *name;
    void (Form4::*start)();
    int lateFrom; // 1: the identification, 2: the first glyph
  } cases[] = {
      {"Read ALL, late from the first glyph on", &Form4::READ_ALL_Click, 2},
      {"Write ALL, late from the identification on", &Form4::WRITE_ALL_Click, 1},
  };
  constexpr int kGlyph = 3;
  const sim::UserGlyphs sample = sim::sampleUserGlyphs();
  sim::presetUserGlyphs(radio, sample);
  Form4 &e = openEditor();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    dialogs->boxes.clear();
    shared().FontDots = c.start == &Form4::WRITE_ALL_Click ? sample : FontDotsArray{};
    radio.setTiming({.lateFrom = c.lateFrom, .lateEvery = 1, .lateBy = late});
    platform::IntervalTimer::setTimeScale(kScale);
    (e.*c.start)();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(boxTexts(), std::vector<QString>{QStringLiteral("Com Error| Error")});
    if (c.start == &Form4::READ_ALL_Click) {
      EXPECT_EQ(shared().FontDots, FontDotsArray{});
    }

    // At once, the radio answering in time: its own glyph, and not a try more.
    radio.setTiming({});
    radio.clearLog();
    dialogs->boxes.clear();
    shared().FontDots = {};
    e.FONT_LIST->setCurrentIndex(kGlyph);
    e.R_FONT_Click();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(boxTexts(), std::vector<QString>{QStringLiteral("Success Font Read| Finish")});
    EXPECT_EQ(idents().size(), 1u);
    EXPECT_EQ(glyphsOf(sim::CloneCommandKind::Read), std::vector<int>{kGlyph});
    EXPECT_EQ(shared().FontDots[kGlyph], sample[kGlyph]);
    EXPECT_EQ(sim::userGlyphs(radio), sample);
  }
  realTimeOuts();
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
