// The font editor against a radio that now and then hears a frame and does not answer it, or
// splits its answer, the rest coming well after the editor's time-out. One missed frame costs one
// try and the transfer goes on; a retry missed as well means the radio has stopped answering, and
// the transfer ends with "Com Error" at once. What the radio still owes of an answer is taken
// before anything new goes out, so no frame is ever credited with another frame's answer.

#include "font_test_support.h"

#include "memedit/font/FontFile.h"
#include "memedit/font/FontTransfer.h"
#include "tests/sim/FontGlyphs.h"

#include <functional>
#include <string>

namespace memedit::test {
namespace {

using sim::CloneCommandKind;
using sim::CloneFault;

// The editor's 200 ms last 300: an answer in time needs far less, however loaded the machine.
constexpr double kScale = 1.5;
// The glyph whose answer the radio leaves out or splits.
constexpr int kGlyph = 3;
// How long the radio takes over a frame, where it splits an answer.
constexpr std::chrono::milliseconds kProcessing{50};

constexpr std::size_t kIdentAnswer = kFontIdentReplyLength - kFontIdentFrameLength;
constexpr std::size_t kReadAnswer = kFontReadReplyLength - kFontIdentFrameLength;
constexpr std::size_t kWriteAnswer = kFontWriteReplyLength - kFontWriteFrameLength;

// `n` of the editor's answer times (its time-out), as long as they last here.
std::chrono::milliseconds answerTimes(double n) {
  return std::chrono::milliseconds(static_cast<int>(n * kFontTimerMs * kScale));
}

std::uint32_t glyphAddress(int glyph) {
  return sim::kUserGlyphBase + sim::kUserGlyphBytes * static_cast<std::uint32_t>(glyph);
}

struct Transfer {
  const char *name;
  void (Form4::*start)();
  bool all; // all eight glyphs, or the one selected in the list
  bool reads;
  const char *success;
  // The glyph frames and identifications the radio gets when the first try of glyph 3's frame
  // fails.
  std::vector<int> glyphsWithOneRetry;
  std::size_t identsWithOneRetry;
  // The answer of the frame that follows a failed glyph frame: Read ALL starts over with its
  // identification, the others send the glyph's frame again.
  std::size_t retryAnswer;

  std::size_t glyphAnswer() const { return reads ? kReadAnswer : kWriteAnswer; }
  // The first bytes of a glyph frame's answer: some of the digits; the CR LF ahead of "OK".
  std::size_t answerHead() const { return reads ? 40 : 2; }
  CloneCommandKind glyphFrame() const {
    return reads ? CloneCommandKind::Read : CloneCommandKind::Write;
  }
};

const Transfer kReadAll = {
    .name = "Read ALL",
    .start = &Form4::READ_ALL_Click,
    .all = true,
    .reads = true,
    .success = "All Font Data Read",
    .glyphsWithOneRetry = {0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 6, 7},
    .identsWithOneRetry = 2,
    .retryAnswer = kIdentAnswer,
};
const Transfer kWriteAll = {
    .name = "Write ALL",
    .start = &Form4::WRITE_ALL_Click,
    .all = true,
    .reads = false,
    .success = "All Font Data Write",
    // Glyph 3 goes again after the failed try, and once more after its acknowledgement.
    .glyphsWithOneRetry = {0, 1, 2, 3, 3, 3, 4, 5, 6, 7},
    .identsWithOneRetry = 1,
    .retryAnswer = kWriteAnswer,
};
const Transfer kRead = {
    .name = "Read",
    .start = &Form4::R_FONT_Click,
    .all = false,
    .reads = true,
    .success = "Success Font Read",
    .glyphsWithOneRetry = {3, 3},
    .identsWithOneRetry = 1,
    .retryAnswer = kReadAnswer,
};
const Transfer kWrite = {
    .name = "Write",
    .start = &Form4::FONT_WRITE_Click,
    .all = false,
    .reads = false,
    .success = "Success Font Write",
    .glyphsWithOneRetry = {3, 3},
    .identsWithOneRetry = 1,
    .retryAnswer = kWriteAnswer,
};
const Transfer *const kEveryTransfer[] = {&kReadAll, &kWriteAll, &kRead, &kWrite};

class FontMissedAnswerTest : public FontEditorTest {
protected:
  void SetUp() override {
    FontEditorTest::SetUp();
    platform::IntervalTimer::setTimeScale(kScale);
    openEditor();
  }

  // The glyphs where the transfer takes them from (the radio for a read, the window for a
  // write), none where it puts them, and glyph 3 selected.
  void prepare(const Transfer &t) {
    radio.clearFaults();
    radio.clearLog();
    dialogs->boxes.clear();
    shared().FontDots = t.reads ? FontDotsArray{} : sample;
    sim::presetUserGlyphs(radio, t.reads ? sample : sim::UserGlyphs{});
    editor->FONT_LIST->setCurrentIndex(kGlyph);
  }
  void run(const Transfer &t) {
    std::invoke(t.start, *editor);
    ASSERT_TRUE(runUntilIdle());
  }

  // The transfer succeeded, and every glyph it moves is where it belongs, each its own.
  void expectMoved(const Transfer &t) {
    EXPECT_EQ(boxTexts(), std::vector<QString>{QString::fromUtf8(t.success) + "| Finish"});
    FontDotsArray moved{};
    for (int g = 0; g < kFontGlyphCount; ++g)
      if (t.all || g == kGlyph)
        moved[g] = sample[g];
    if (t.reads) {
      EXPECT_EQ(shared().FontDots, moved);
      EXPECT_TRUE(gridShows(moved[editor->FONT_LIST->currentIndex()]));
    } else {
      EXPECT_EQ(sim::userGlyphs(radio), moved);
    }
  }

  // The radio got glyph 3's frame twice, and nothing more than the retry sends again: no frame
  // had to go again for want of its own answer.
  void expectOneRetry(const Transfer &t) {
    EXPECT_EQ(glyphsOf(t.glyphFrame()), t.glyphsWithOneRetry);
    EXPECT_EQ(idents().size(), t.identsWithOneRetry);
  }

  // The transfer ended in "Com Error" after `frames` frames, and nothing more came: the window
  // is idle, and the same transfer started again, the radio answering again, moves every glyph.
  void expectComErrorThenUsable(const Transfer &t, std::uint64_t frames) {
    runFor(answerTimes(1)); // a second message, or a frame more, would come by then
    EXPECT_EQ(boxTexts(), std::vector<QString>{QStringLiteral("Com Error| Error")});
    EXPECT_EQ(radio.counters().exchanges, frames);
    EXPECT_EQ(editor->COM_TYPE, kFontIdle);
    EXPECT_FALSE(editor->MSComm1->portOpen());
    EXPECT_FALSE(editor->SIRIAL_TIMER->enabled());
    EXPECT_EQ(lockedSetEnabled(), allEnabled());

    prepare(t);
    run(t);
    expectMoved(t);
  }

  const sim::UserGlyphs sample = sim::sampleUserGlyphs();
};

// The radio hears glyph 3's frame and never answers it: the answer is given up at its bound, the
// try counts as one failed try, and the transfer goes on to its end.
TEST_F(FontMissedAnswerTest, OneMissedFrameCostsOneTry) {
  for (const Transfer *t : kEveryTransfer) {
    SCOPED_TRACE(t->name);
    prepare(*t);
    radio.failAddress(glyphAddress(kGlyph), 1, CloneFault::shortReply(t->glyphAnswer()));
    {
      const QuickBounds quick(radio, *editor->MSComm1);
      run(*t);
    }
    expectMoved(*t);
    expectOneRetry(*t);
  }
}

// Glyph 3's frame is missed and so is the frame that follows its given-up answer: the radio has
// stopped answering, and the transfer ends there, whatever tries it has left.
TEST_F(FontMissedAnswerTest, TwoMissedInARowAreAComError) {
  for (const Transfer *t : kEveryTransfer) {
    SCOPED_TRACE(t->name);
    prepare(*t);
    radio.failAddress(glyphAddress(kGlyph), 1, CloneFault::shortReply(t->glyphAnswer()));
    {
      const QuickBounds quick(radio, *editor->MSComm1,
                              [&] { radio.failNext(1, CloneFault::shortReply(t->retryAnswer)); });
      run(*t);
    }
    // The identification, the glyph frames up to glyph 3, and the retry.
    const std::uint64_t frames = t->all ? 1 + (kGlyph + 1) + 1 : 3;
    expectComErrorThenUsable(*t, frames);
  }
}

// Glyph 3's answer is split in two, the rest coming two and a half answer times after the first
// bytes: the rest is taken before the retry goes out, so the retry gets its own answer. The radio
// takes a while over every frame, so frames sent too early would still be going when the rest
// comes.
TEST_F(FontMissedAnswerTest, TheLateRestOfASplitAnswerIsTakenBeforeTheRetry) {
  radio.setTiming({.processing = kProcessing});
  for (const Transfer *t : {&kReadAll, &kWriteAll}) {
    SCOPED_TRACE(t->name);
    prepare(*t);
    radio.failAddress(glyphAddress(kGlyph), 1,
                      CloneFault::splitAnswer(t->answerHead(), answerTimes(2.5)));
    run(*t);
    expectMoved(*t);
    expectOneRetry(*t);
  }
}

// The first bytes of glyph 3's answer, then the whole answer again, soon after the time-out or
// late within the bound: bytes beyond what was owed, discarded while the line settles before the
// retry, and never taken for a later frame's answer.
TEST_F(FontMissedAnswerTest, AnAnswerSentWholeAfterItsFirstBytesIsDiscarded) {
  radio.setTiming({.processing = kProcessing});
  const struct {
    const Transfer &transfer;
    double answerTimesLater;
  } cases[] = {{kReadAll, 1.2}, {kWriteAll, 5}}; // just after the time-out, and late
  for (const auto &c : cases) {
    const Transfer &t = c.transfer;
    SCOPED_TRACE(std::string(t.name) + ", " + std::to_string(c.answerTimesLater));
    prepare(t);
    radio.failAddress(glyphAddress(kGlyph), 1,
                      CloneFault::headThenWhole(t.answerHead(), answerTimes(c.answerTimesLater)));
    run(t);
    expectMoved(t);
    expectOneRetry(t);
  }
}

// Every answer lacks its last byte: the identification's last byte is owed and given up at its
// bound, and its retry, heard and short again, ends the transfer.
TEST_F(FontMissedAnswerTest, EveryAnswerOneByteShortIsAComError) {
  for (const Transfer *t : {&kReadAll, &kWriteAll}) {
    SCOPED_TRACE(t->name);
    prepare(*t);
    radio.failNext(1000, CloneFault::shortReply(1));
    {
      const QuickBounds quick(radio, *editor->MSComm1);
      run(*t);
    }
    EXPECT_EQ(idents().size(), 2u);
    if (t->reads) {
      EXPECT_EQ(shared().FontDots, FontDotsArray{});
    } else {
      EXPECT_EQ(sim::userGlyphs(radio), sim::UserGlyphs{});
    }
    expectComErrorThenUsable(*t, 2);
  }
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
