// fwload against a boot loader that hears a command (it echoes it whole) and misses its answer,
// in Start and in the older text sequence. One missed answer costs its bound and one retry, and
// the run completes with the flash as it should be; two in a row end the step with its failure
// message, and the window is ready for the next run. An answer whose rest comes late, or whose
// first bytes are followed by a whole copy, is taken before anything new goes out: no answer is
// credited to another command. A loader whose every answer is one byte short fails the step.
#include "tests/fwload/frmmain_rig.h"

#include "tests/fwload/FourBlockImage.h"
#include "tests/fwload/RecordLines.h"
#include "tests/support/FreezeGuard.h"
#include "tests/support/LinkLog.h"

#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

using namespace fwtest;
using namespace std::chrono_literals;
using Odd = Radio::OddAnswer;

// Time-outs of 250 ms: a sound answer comes far sooner on a loaded machine, and the bound of an
// owed answer, ten answer times, passes in two and a half seconds.
constexpr double kMissScale = 0.05;
// Time-outs of 500 ms where an answer comes in parts: a late part that follows the time-out by
// half an answer time must still come after the window has seen its time-out.
constexpr double kPartsScale = 0.1;
constexpr auto kFreezeBound = 60s;

// The loader counts what it takes in from 1. Start with the four-block image: the identification,
// "QX~FLASH", "BE", four "PG" frames, "ED". The text sequence: the connect, ERASE, END.
constexpr int kFirstPg = 4;
constexpr int kSecondPg = 5;
constexpr int kTextErase = 2;

// The text sequence's records by their first four bytes, and the answer that accepts them.
const std::string kEraseHead{"\x01\x01\r\n", 4};
const std::string kEndHead{"\x00\x00\r\n", 4};
constexpr std::string_view kTextOk = "OK\r\n";

constexpr std::uint32_t kBootBlock = 0xFF000;
constexpr std::uint8_t kOldFirmware = 0x00;

struct Sequence {
  const char *name;
  int textMode;         // 0 or 1; -1 for Start
  std::size_t commands; // what the loader takes in when nothing goes wrong
  const char *completed;
  QPushButton *(*button)(fwload::frmMain &);
};

const Sequence kStart{"Start", -1, 8, "Completed.", [](fwload::frmMain &w) { return w.cmdXalit; }};
const Sequence kText0{"text mode 0", 0, 3, "FLASH Memory writing completed.",
                      [](fwload::frmMain &w) { return w.cmdMacro[0]; }};
const Sequence kText1{"text mode 1", 1, 3, "FLASH Memory writing completed.",
                      [](fwload::frmMain &w) { return w.cmdMacro[1]; }};

using testsupport::LinkLog;

struct MissedAnswer : FrmMainRig, FourBlockImage {
  static int answerTimeMs(double scale) {
    return static_cast<int>(fwload::kExchangeTimeoutMs * scale);
  }

  // The image of the sequence: four blocks for Start; for the text sequence one whose data lie
  // in the boot block only (a line record cannot carry an address of the write's range).
  void loadImageFor(const Sequence &seq) {
    const std::vector<std::string> image =
        seq.textMode >= 0
            ? std::vector<std::string>{fwload_test::sRecordLine('2', kBootBlock, {0x12, 0x34})}
            : lines();
    boxes().clear();
    drop({QUrl::fromLocalFile(write(seq.textMode >= 0 ? "boot.mot" : "four.mot", image))});
    ASSERT_TRUE(boxes().empty());
  }

  // Runs the sequence under this time scale against a loader with these faults, its flash
  // holding old firmware.
  void run(const Sequence &seq, const Radio::Faults &faults, double scale) {
    loadImageFor(seq);
    radio->setFaults(faults);
    radio->setFlash(std::vector<std::uint8_t>(Radio::kFlashSize, kOldFirmware));
    radio->clearReceived();
    boxes().clear();
    platform::IntervalTimer::setTimeScale(scale);
    testsupport::FreezeGuard guard(kFreezeBound, seq.name);
    if (seq.textMode >= 0)
      w->cmdMacro_Click(seq.textMode);
    else
      w->cmdXalit_Click();
  }

  // One message box, titled "NG" for a failure and "OK" otherwise; the window idle again.
  void expectOutcome(const Sequence &seq, const std::string &text) {
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, QString::fromStdString(text));
    EXPECT_EQ(boxes()[0].title, text == seq.completed ? "OK" : "NG");
    EXPECT_FALSE(w->busy());
    EXPECT_TRUE(seq.button(*w)->isEnabled());
    EXPECT_TRUE(w->bar->isHidden());
    EXPECT_FALSE(w->MSComm1.portOpen());
  }

  // What the loader took in once it has taken `count` commands (a step that gave up on its last
  // try may end before a busy loader has read that try whole), or after a while.
  std::vector<Radio::Received> received(std::size_t count) const {
    for (int waited = 0; radio->received().size() < count && waited < 10000; waited += 10)
      std::this_thread::sleep_for(10ms);
    return radio->received();
  }

  // The flash after a run that completed: for Start the image over its four blocks; for the text
  // sequence everything below the boot block erased and the boot block as it was (the text write
  // never reaches it).
  ::testing::AssertionResult flashRight(const Sequence &seq) const {
    if (seq.textMode < 0)
      return flashHolds(*radio, w->flashImage());
    const auto flash = radio->flash();
    const auto bootBlock = flash.begin() + (kBootBlock - Radio::kFlashBase);
    if (!std::all_of(flash.begin(), bootBlock, [](std::uint8_t b) { return b == 0xFF; }))
      return ::testing::AssertionFailure() << "flash below the boot block not erased";
    if (!std::all_of(bootBlock, flash.end(), [](std::uint8_t b) { return b == kOldFirmware; }))
      return ::testing::AssertionFailure() << "the boot block changed";
    return ::testing::AssertionSuccess();
  }

  // The first four bytes of a record the loader took in in the text sequence ("CL~" aside).
  static std::string recordHead(const Sequence &seq, const Radio::Received &r) {
    const std::size_t prefix = seq.textMode == 1 ? 3 : 0;
    return r.bytes.size() < prefix + 4
               ? std::string()
               : std::string(r.bytes.begin() + prefix, r.bytes.begin() + prefix + 4);
  }

  std::vector<std::uint32_t> programmed() const {
    std::vector<std::uint32_t> r;
    for (const auto &f : radio->frames("PG"))
      r.push_back(f.address);
    return r;
  }
};

// The loader echoes one command whole and drops its answer. The window waits for that answer up
// to its bound, gives it up and sends the command again; the loader answers the retry, and the
// run goes on to its end.
TEST_F(MissedAnswer, OneMissedAnswerCostsOneRetryAndTheRunCompletes) {
  const struct {
    const Sequence &seq;
    int missed; // the command whose answer is dropped
  } cases[] = {{kStart, kSecondPg}, {kText0, kTextErase}, {kText1, kTextErase}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.seq.name << ", command " << c.missed);
    Radio::Faults f;
    f.oddAnswerAt = c.missed;
    run(c.seq, f, kMissScale);
    expectOutcome(c.seq, c.seq.completed);
    const auto log = received(c.seq.commands + 1);
    ASSERT_EQ(log.size(), c.seq.commands + 1);
    const auto &miss = log[c.missed - 1];
    const auto &retry = log[c.missed];
    EXPECT_EQ(retry.bytes, miss.bytes);
    EXPECT_TRUE(miss.answer.empty());
    EXPECT_FALSE(retry.answer.empty());
    EXPECT_TRUE(flashRight(c.seq));
  }
}

// The loader echoes the command and its retry whole and answers neither: it has stopped
// answering. The step ends at the retry's time-out with its failure message, waits for nothing
// more (the log's last line is that try), and the window takes the next run, against the same
// loader answering again, to its end.
TEST_F(MissedAnswer, TwoMissedInARowEndTheStepWithItsFailure) {
  const struct {
    const Sequence &seq;
    int missed; // the first command whose answer is dropped
    const char *failText;
    const char *echo; // what the log says of the tries that were not answered
  } cases[] = {
      {kStart, kSecondPg, "Write failed.", "(1032 bytes): echo 1032 of 1032, answer 0 of 4, "},
      {kText1, kTextErase, "Erase failed.", "(23 bytes): echo 23 of 23, answer 0 of 20, "},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.seq.name);
    Radio::Faults f;
    f.answersLeft = c.missed - 1;
    {
      const LinkLog linkLog;
      run(c.seq, f, kMissScale);
      const QStringList &lines = LinkLog::lines();
      ASSERT_GE(lines.size(), 3);
      const auto fromEnd = [&](qsizetype n) { return lines[lines.size() - n].toStdString(); };
      const auto holds = [](const std::string &line, const std::string &part) {
        return line.find(part) != std::string::npos;
      };
      const std::string unanswered = std::string(c.echo) + "timed out, ";
      EXPECT_TRUE(holds(fromEnd(3), unanswered)) << fromEnd(3);
      EXPECT_TRUE(fromEnd(2).starts_with("owed: 1 answer of ") &&
                  holds(fromEnd(2), " given up after "))
          << fromEnd(2);
      EXPECT_TRUE(holds(fromEnd(1), unanswered)) << fromEnd(1);
    }
    expectOutcome(c.seq, c.failText);
    const auto log = received(c.missed + 1);
    ASSERT_EQ(log.size(), static_cast<std::size_t>(c.missed + 1));
    EXPECT_EQ(log[c.missed].bytes, log[c.missed - 1].bytes);
    EXPECT_TRUE(log[c.missed].answer.empty());

    run(c.seq, {}, kMissScale);
    expectOutcome(c.seq, c.seq.completed);
    EXPECT_TRUE(flashRight(c.seq));
  }
}

// One answer comes in parts, while the loader goes on reading and echoing: a command sent before
// the last part would have its echo ahead of it. Either its first two bytes at once and the rest
// late (more than one answer time, less than ten), or its first two bytes and then the whole
// answer again. The window takes what is owed (and settles the line after a copy) before the
// retry goes out, so every command after is credited with its own answer. In Start it is the
// second "PG" frame's answer: the third block's frame, refused once, is sent again, and every
// block is written. In the text sequence it is the ERASE's: the ERASE goes out twice, the try
// whose answer came in parts and its retry (a rest taken for the retry's answer would be refused,
// and a third would follow), and the END after it is answered and accepted.
TEST_F(MissedAnswer, AnAnswerInPartsIsTakenBeforeTheRetryAndCreditedToNoOtherFrame) {
  const struct {
    const Sequence &seq;
    Odd odd;
    double answerTimes; // from the first bytes to the late part
  } cases[] = {
      {kStart, Odd::Split, 2.0},         {kStart, Odd::Split, 8.0},
      {kStart, Odd::HeadThenWhole, 2.5}, {kStart, Odd::HeadThenWhole, 5.0},
      {kText0, Odd::Split, 2.0},         {kText1, Odd::Split, 8.0},
      {kText1, Odd::HeadThenWhole, 2.5}, {kText0, Odd::HeadThenWhole, 5.0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.seq.name << ", " << (c.odd == Odd::Split ? "the rest " : "the whole answer ")
                 << c.answerTimes << " answer times later");
    const bool start = c.seq.textMode < 0;
    const int odd = start ? kSecondPg : kTextErase;
    Radio::Faults f;
    f.oddAnswerAt = odd;
    f.oddAnswer = c.odd;
    f.oddHead = 2;
    f.oddDelay =
        std::chrono::milliseconds(static_cast<int>(c.answerTimes * answerTimeMs(kPartsScale)));
    if (start) {
      f.refusals = 1;
      f.refuseAddress = blockAddress(2);
    }
    run(c.seq, f, kPartsScale);
    expectOutcome(c.seq, c.seq.completed);
    EXPECT_TRUE(flashRight(c.seq));
    if (start) {
      EXPECT_EQ(programmed(),
                (std::vector<std::uint32_t>{blockAddress(0), blockAddress(1), blockAddress(1),
                                            blockAddress(2), blockAddress(2), blockAddress(3)}));
      const auto pg = radio->frames("PG");
      ASSERT_EQ(pg.size(), 6u);
      EXPECT_EQ(pg[3].answer, "NG\r\n");
      EXPECT_EQ(pg[4].answer, "PG\r\n");
    } else {
      const auto log = received(c.seq.commands + 1);
      ASSERT_EQ(log.size(), c.seq.commands + 1);
      std::vector<std::string> heads;
      for (std::size_t i = odd - 1; i < log.size(); ++i)
        heads.push_back(recordHead(c.seq, log[i]));
      EXPECT_EQ(heads, (std::vector<std::string>{kEraseHead, kEraseHead, kEndHead}));
      EXPECT_TRUE(log[odd].answer.starts_with(kTextOk));
      EXPECT_TRUE(log[odd + 1].answer.starts_with(kTextOk));
    }
  }
}

// From one command on, the loader answers everything one byte short. The rest of the first short
// answer is owed and given up at its bound; the retry's answer is short too: the step fails with
// its message after two tries.
TEST_F(MissedAnswer, ALoaderWhoseEveryAnswerIsOneByteShortFailsTheStep) {
  const struct {
    const Sequence &seq;
    int shortFrom;
    const char *failText;
  } cases[] = {{kStart, kFirstPg, "Write failed."}, {kText0, kTextErase, "Erase failed."}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.seq.name);
    // The line is left owing the last short answer's byte: the user waits it out before the
    // next run.
    settleLine();
    Radio::Faults f;
    f.shortFrom = c.shortFrom;
    run(c.seq, f, kMissScale);
    expectOutcome(c.seq, c.failText);
    const auto log = received(c.shortFrom + 1);
    ASSERT_EQ(log.size(), static_cast<std::size_t>(c.shortFrom + 1));
    EXPECT_EQ(log[c.shortFrom].bytes, log[c.shortFrom - 1].bytes);
  }
}

} // namespace

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
