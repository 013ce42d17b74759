// fwload's link over the shared exchange: answers that come just after the time-out are never
// credited to another frame, and a reply is judged by the echo of what was sent.
#include "tests/fwload/frmmain_rig.h"

#include "fwload/FlashImage.h"
#include "tests/fwload/FourBlockImage.h"
#include "tests/fwload/RecordLines.h"
#include "tests/support/LateAnswerPlayer.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QUrl>

#include <map>
#include <optional>

namespace {

using namespace fwtest;

// For each block address, the answers the radio gave to its "PG" frames, in order.
std::map<std::uint32_t, std::vector<std::string>>
answersPerBlock(const std::vector<Radio::Received> &frames) {
  std::map<std::uint32_t, std::vector<std::string>> out;
  for (const auto &f : frames)
    out[f.address].push_back(f.answer);
  return out;
}

struct FrmMainLink : FrmMainRig {};

// The loader's answer to a frame: its two letters, CR, LF.
std::vector<std::uint8_t> loaderAnswer(const std::string &letters) {
  std::vector<std::uint8_t> answer(letters.begin(), letters.end());
  answer.push_back('\r');
  answer.push_back('\n');
  return answer;
}

// The first "PG" answers come half a time-out after the (shortened) 5,000 ms time-out, in the
// middle of the settle that follows, and the second block is refused twice. A block
// counts as written only when the reply to one of its own frames said "PG": were a late "PG"
// credited to a refused frame, the window would move on and that block would never be written.
TEST_F(FrmMainLink, AnswersJustAfterTheTimeOutAreNeverCreditedToAnotherFrame) {
  // Every frame runs under the shortened time-out here, the sound answers included: a tenth of
  // the real one leaves a loaded machine room to take those in time.
  constexpr double kTimeScale = 0.1;
  const int timeoutMs = static_cast<int>(fwload::kExchangeTimeoutMs * kTimeScale);
  const auto blocks = fwload::blocksToProgram(w->flashImage(), false);
  ASSERT_GT(blocks.size(), 2u);
  setFaults([&](auto &f) {
    f.answerDelay = std::chrono::milliseconds(timeoutMs + timeoutMs / 2);
    f.lateAnswers = 4;
    f.lateCommand = "PG";
    f.refusals = 2;
    f.refuseAddress = blocks[1] * fwload::kLineBytes;
  });
  platform::IntervalTimer::setTimeScale(kTimeScale);
  w->cmdXalit_Click();

  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "Completed.");
  const auto pg = radio->frames("PG");
  const auto perBlock = answersPerBlock(pg);
  ASSERT_EQ(perBlock.size(), blocks.size());
  // The frames of one block come together: the window never went back to a block.
  std::vector<std::uint32_t> order;
  for (const auto &f : pg)
    if (order.empty() || order.back() != f.address)
      order.push_back(f.address);
  EXPECT_EQ(order.size(), blocks.size());
  // Late and refused answers made some blocks take more than one frame; the last frame of every
  // block was answered "PG" by the radio.
  EXPECT_GT(pg.size(), blocks.size() + 1);
  EXPECT_EQ(perBlock.at(blocks[1] * fwload::kLineBytes).front(), "NG\r\n");
  for (const auto &[address, answers] : perBlock) {
    SCOPED_TRACE(address);
    EXPECT_EQ(answers.back(), "PG\r\n");
  }
  const auto flash = radio->flash();
  for (std::uint32_t line : blocks) {
    const std::uint32_t a = line * fwload::kLineBytes;
    for (std::uint32_t i = 0; i < fwload::kLineBytes * fwload::kBlockLines; ++i)
      ASSERT_EQ(flash[a + i - Radio::kFlashBase], w->flashImage().at(a + i)) << std::hex << a + i;
  }
}

// A loader that echoes at once and answers after its processing time, a few of its answers
// just past the window's time-out. The image is one line in each of four blocks, 0xC9000 to
// 0xC9C00; the radio's flash holds old firmware (0x00) before every run.
struct FrmMainLateAnswers : FrmMainRig, FourBlockImage {
  // The radio counts the answers from 1: identification, connect, erase, then the "PG" frames.
  static int answerOfBlock(int block) { return 4 + block; }
  static int timeoutMs(double scale) {
    return static_cast<int>(fwload::kExchangeTimeoutMs * scale);
  }

  void SetUp() override {
    FrmMainRig::SetUp();
    drop({QUrl::fromLocalFile(write("four.mot", lines()))});
    ASSERT_TRUE(boxes().empty());
  }

  // Runs `step` under this time scale against a radio with these faults and this timing.
  void run(void (fwload::frmMain::*step)(), double scale, const Radio::Faults &faults,
           const sim::AnswerTiming &timing) {
    radio->setFaults(faults);
    radio->setTiming(timing);
    radio->setFlash(std::vector<std::uint8_t>(Radio::kFlashSize, 0x00));
    radio->clearReceived();
    boxes().clear();
    platform::IntervalTimer::setTimeScale(scale);
    (w.get()->*step)();
  }

  std::vector<std::uint32_t> programmed() const {
    std::vector<std::uint32_t> r;
    for (const auto &f : radio->frames("PG"))
      r.push_back(f.address);
    return r;
  }

  ::testing::AssertionResult flashHoldsImage() const { return flashHolds(*radio, w->flashImage()); }
};

// The answer to 0xC9400's frame comes late: after its time-out, while the window settles the
// line (the loader leaves it out and the test puts it on the line itself, LateAnswerPlayer). Its
// retry goes out once the line has settled, so every later frame is credited with its own
// answer: a refused frame (an "NG" in time) is sent again at once, and the run costs those
// retries and nothing more.
TEST_F(FrmMainLateAnswers, LateAnswerCostsOneRetryAndShiftsNothing) {
  constexpr double kScale = 0.2; // 1,000 ms time-outs: far more than 300 ms of processing
  const struct {
    int processingMs;
    bool refusedToo; // the late frame's retry is refused once more
  } cases[] = {{0, false}, {50, false}, {300, false}, {300, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.processingMs << " ms processing" << (c.refusedToo ? ", then one NG" : ""));
    Radio::Faults faults;
    faults.unanswered = 1;
    faults.refusals = c.refusedToo ? 1 : 0;
    faults.refuseCommand = "PG";
    faults.refuseAddress = blockAddress(1);
    LateAnswerPlayer late([this] { link.write(loaderAnswer("PG")); });
    run(&fwload::frmMain::cmdXalit_Click, kScale, faults,
        {.processing = std::chrono::milliseconds(c.processingMs)});

    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "Completed.");
    EXPECT_EQ(late.played(), 1);
    EXPECT_TRUE(flashHoldsImage());
    std::vector<std::uint32_t> expected;
    for (int b = 0; b < kBlocks; ++b) {
      expected.push_back(blockAddress(b));
      if (b == 1)
        expected.insert(expected.end(), c.refusedToo ? 2 : 1, blockAddress(b));
    }
    EXPECT_EQ(programmed(), expected);
    EXPECT_EQ(radio->frames("BE").size(), 1u);
    EXPECT_EQ(radio->frames("ED").size(), 1u);
  }
}

// Every answer late: each try times out and its answer, put on the line while the window waits
// for what it is owed, is taken and discarded before the retry goes out. The answers come, so
// the radio has not stopped answering: the step spends all its tries and fails with its own
// message, and no frame is credited with another's answer: the window never moves past the
// first block.
TEST_F(FrmMainLateAnswers, EveryAnswerLateIsTakenAndTheStepFailsOnceItsTriesAreSpent) {
  const struct {
    const char *name;
    void (fwload::frmMain::*step)();
    const char *text;
    const char *command;
    int frames;
  } cases[] = {
      {"Start", &fwload::frmMain::cmdXalit_Click, "Write failed.", "PG", fwload::kProgramTries},
      {"Erase", &fwload::frmMain::Command8_Click, "Erase failed.", "BE", fwload::kEraseTries},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The answer to the last try of the case before is still owed (nothing waits for it after
    // the last try) and never comes: the user waits it out before starting again.
    settleLine();
    Radio::Faults faults;
    faults.unanswered = 100;
    faults.refuseCommand = c.command;
    const std::string command = c.command;
    LateAnswerPlayer late([this, command] { link.write(loaderAnswer(command)); });
    // Time-outs of 500 ms: far more than the sound answers before the late ones take.
    run(c.step, 0.1, faults, {});
    late.stop();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, c.text);
    EXPECT_EQ(boxes()[0].title, "NG");
    EXPECT_GE(late.played(), 1);
    EXPECT_TRUE(radioHasFrames(c.command, static_cast<std::size_t>(c.frames)));
    EXPECT_EQ(radio->frames(c.command).size(), static_cast<std::size_t>(c.frames));
    for (std::uint32_t address : programmed())
      EXPECT_EQ(address, blockAddress(0));
    EXPECT_TRUE(radio->frames("ED").empty());
  }
}

// Closing the window while the line settles ends the settle at once: nothing more goes out.
TEST_F(FrmMainLateAnswers, ClosingEndsTheSettleAtOnce) {
  Radio::Faults faults;
  faults.unanswered = fwload::kEraseTries;
  faults.refuseCommand = "BE";
  w->link().setSettleTime(std::chrono::minutes(5)); // six seconds at this time scale
  w->show();
  QElapsedTimer settling;
  whileRunning([&] {
    if (radio->frames("BE").empty() || w->link().inStep())
      return false;
    settling.start();
    w->close();
    return true;
  });
  run(&fwload::frmMain::Command8_Click, kShortTimeScale, faults, {});
  ASSERT_TRUE(settling.isValid());
  EXPECT_LT(settling.elapsed(), 2500);
  ASSERT_EQ(boxes().size(), 1u); // the stop question, answered Yes
  EXPECT_EQ(boxes()[0].text, fwload::kStopRunQuestion);
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(w->MSComm1.portOpen());
  EXPECT_EQ(radio->frames("BE").size(), 1u);
}

} // namespace

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
