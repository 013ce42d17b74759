// fwload's failure paths end to end. The far end hangs up (a cable pulled) at each point of a
// wait, in the flash sequence (Start) and in the older text sequence: the run ends with the
// failing step's own message, the window is idle again and closes normally, and a run against a
// loader plugged in again as the same COM port completes. A loader that stops answering ends the
// step at its second unanswered try, and an answer one byte short costs one retry.
#include "tests/fwload/frmmain_rig.h"

#include "tests/fwload/FourBlockImage.h"
#include "tests/fwload/RecordLines.h"
#include "tests/support/FreezeGuard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

#include <atomic>
#include <cstdio>
#include <span>

namespace {

using namespace fwtest;
using namespace std::chrono_literals;
using Kind = Radio::Kind;

// A hang-up must end the wait it falls into by itself. Every wait that must not end it is made
// far longer than the watchdog's bound, so a wait that misses the hang-up fails the test rather
// than ending by its own time-out with the very same message.
//  - the hang-up in an exchange's own wait: 5,000 ms time-outs last 100 s;
constexpr double kTimeOutsOutOfReach = 20.0;
//  - the hang-up in an owed wait or a settle, which follow a time-out waited out on purpose:
//    time-outs of 500 ms (far more than a sound answer takes on a loaded machine), a settle of
//    three minutes and an owed bound ten times that.
constexpr double kHalfSecondTimeOuts = 0.1;
constexpr std::chrono::milliseconds kSettleOutOfReach = 30min;
// A loader that stops answering: 300 ms time-outs, so the owed bound of ten answer times passes
// in three seconds.
constexpr double kShortTimeOuts = 0.06;
// A run the window is to complete: half-second time-outs, and the settle a line left garbled by
// the hang-up may still ask for.
constexpr double kCompletingTimeOuts = 0.1;
// A paced frame and its answer take a fifth of these.
constexpr double kOneSecondTimeOuts = 0.2;
// Far past anything a run here takes, however loaded the machine; a handler still on the stack
// then has frozen.
constexpr auto kFreezeBound = 60s;
// Silence before a hang-up, so the bytes sent before it are taken by the window first: the line
// takes away with it whatever the window has not read.
constexpr auto kPause = 100ms;

using testsupport::FreezeGuard;

// One command of a sequence as the loader sees it: what it echoes, the whole reply and the
// message of the step it belongs to.
struct Step {
  const char *name;
  std::size_t echo;
  std::size_t reply;
  const char *failText;
};

void shortLoaderAnswer(Radio::Faults &f) {
  f.programAnswer = "P";
}

struct Sequence {
  std::string name;
  std::vector<Step> steps; // every command the loader takes in, in order
  void (*run)(fwload::frmMain &);
  QPushButton *(*button)(fwload::frmMain &);
  const char *completed;
  bool textMode;
};

// The four-block image (below) in Start: identification, "QX~FLASH", erase, four "PG", end.
enum StartStep : std::size_t { kIdent, kConnect, kErase, kPg1, kPg2, kPg3, kPg4, kEnd };

Step frameStep(const char *name, const char *failText) {
  return {name, fwload::kBootFrameSize, fwload::kFrameReplyLength, failText};
}

Sequence startSequence() {
  const fwload::TextExchange connect = fwload::connectExchange(fwload::kFlashMode);
  return {"Start",
          {{"identification", fwload::kIdentExchange.command.size(),
            fwload::kIdentExchange.replyLength, "Error"},
           {"connect", connect.command.size(), connect.replyLength, "Connect failed."},
           frameStep("erase frame", "Erase failed."),
           frameStep("first PG frame", "Write failed."),
           frameStep("second PG frame", "Write failed."),
           frameStep("third PG frame", "Write failed."),
           frameStep("fourth PG frame", "Write failed."),
           frameStep("end frame", "Disconnect failed.")},
          [](fwload::frmMain &w) { w.cmdXalit_Click(); },
          [](fwload::frmMain &w) { return w.cmdXalit; },
          "Completed.",
          false};
}

// The text sequence of an image with no line in the write's range: connect, ERASE, END. A line
// record cannot carry an address of that range, so the sequence never sends a line of an image
// (it refuses one before it erases): the line exchange with its returned copy never goes out.
enum TextStep : std::size_t { kTextConnect, kTextErase, kTextEnd };

Sequence textSequence(int mode) {
  const fwload::TextExchange connect = fwload::connectExchange(mode);
  const std::size_t record = mode == 1 ? fwload::kTextFrameSize : fwload::kTextRecordSize;
  const std::size_t reply = fwload::textLayout(mode).minimumCount;
  return {"text mode " + std::to_string(mode),
          {{"connect", connect.command.size(), connect.replyLength, "Connect failed."},
           {"erase record", record, reply, "Erase failed."},
           {"end record", record, reply, "Disconnect failed."}},
          mode == 0 ? +[](fwload::frmMain &w) { w.cmdMacro_Click(0); }
                    : +[](fwload::frmMain &w) { w.cmdMacro_Click(1); },
          mode == 0 ? +[](fwload::frmMain &w) { return w.cmdMacro[0]; }
                    : +[](fwload::frmMain &w) { return w.cmdMacro[1]; },
          "FLASH Memory writing completed.",
          true};
}

// Which wait of the window the hang-up is aimed at.
enum class Wait {
  Exchange, // the exchange's own wait: for the echo, in it, for the answer, in the answer
  Owed,     // the step's command is echoed, never answered: the wait for the answer it is owed
  Settle,   // the step's answer comes in part, then whole: more than was owed garbles the line,
            // and the settle waits for quiet after it
};
enum class In { Echo, Answer };
enum class Pacing { None, Wire, ByteByByte };

const char *pacingName(Pacing p) {
  switch (p) {
  case Pacing::None:
    return "unpaced";
  case Pacing::Wire:
    return "paced";
  case Pacing::ByteByByte:
    return "paced byte by byte";
  }
  return "?";
}

// Where the far end hangs up: `by` bytes into the echo or the answer of a step, `after` later.
// (An owed wait and a settle fix their own point: three time-outs after the echo, or after the
// short answer.) The bytes of a step before it are always in the window's hands by then: the
// window sent the step's command only once it had them, so a hang-up at a step's first echo
// byte, which the line takes away with it, falls before its echo.
struct Point {
  const char *name;
  std::size_t step;
  In in = In::Echo;
  std::size_t by = 0;
  std::chrono::milliseconds after{};
  Wait wait = Wait::Exchange;
  bool alsoPaced = false; // also on a line paced at the wire's rate, in batches and byte by byte
};

const Point kStartPoints[] = {
    {"before the identification's echo", kIdent},
    {"in the identification's echo", kIdent, In::Echo, 5, kPause},
    {"while the identification's answer is awaited", kIdent, In::Answer, 0, kPause},
    {"in the identification's answer", kIdent, In::Answer, 3, kPause},
    {"before the connect's echo", kConnect, In::Echo, 1},
    {"in the connect's answer", kConnect, In::Answer, 2, kPause},
    {"before the erase frame's echo", kErase, In::Echo, 1},
    {"in the echo of the erase frame's first piece", kErase, In::Echo, 300, kPause},
    {"between the erase frame's pieces", kErase, In::Echo, fwload::kFrameFirstPiece, kPause},
    {"in the echo of the erase frame's second piece", kErase, In::Echo, 800, kPause},
    {"while the erase frame's answer is awaited", kErase, In::Answer, 0, kPause},
    {"in the third PG frame's answer", kPg3, In::Answer, 2, {}, Wait::Exchange, true},
    {"in the third PG frame's answer, after a pause", kPg3, In::Answer, 2, kPause},
    {"in the wait for the third PG frame's owed answer", kPg3, In::Answer, 0, {}, Wait::Owed},
    {"settling after the third PG frame's answer came twice",
     kPg3,
     In::Answer,
     0,
     {},
     Wait::Settle},
    {"before the end frame's echo", kEnd, In::Echo, 1},
    {"in the end frame's answer", kEnd, In::Answer, 2, kPause},
};

const Point kTextPoints[] = {
    {"before the connect's echo", kTextConnect},
    {"in the connect's echo", kTextConnect, In::Echo, 2, kPause},
    {"in the connect's answer", kTextConnect, In::Answer, 8, kPause},
    {"before the erase record's echo", kTextErase, In::Echo, 1},
    {"in the erase record's echo", kTextErase, In::Echo, 10, kPause},
    {"while the erase record's answer is awaited", kTextErase, In::Answer, 0, kPause},
    {"in the erase record's answer", kTextErase, In::Answer, 10, {}, Wait::Exchange, true},
    {"in the erase record's answer, after a pause", kTextErase, In::Answer, 10, kPause},
    {"before the end record's echo", kTextEnd, In::Echo, 1},
    {"in the wait for the end record's owed answer", kTextEnd, In::Answer, 0, {}, Wait::Owed},
    {"settling after the end record's answer came twice",
     kTextEnd,
     In::Answer,
     0,
     {},
     Wait::Settle},
};

struct LineFailure : FrmMainRig, FourBlockImage {

  // The loader's line once it has been plugged in again (the rig's own until then).
  std::unique_ptr<sim::PtyLink> pluggedIn;

  void SetUp() override {
    FrmMainRig::SetUp();
    w->show();
  }
  void TearDown() override {
    FrmMainRig::TearDown();
    pluggedIn.reset();
  }

  sim::PtyLink &line() { return pluggedIn ? *pluggedIn : link; }

  // A new loader on the same COM port, as a cable plugged in again.
  void plugInAgain() {
    radio.reset();
    pluggedIn.reset();
    pluggedIn = std::make_unique<sim::PtyLink>();
    pluggedIn->linkAs((dir.path() + QStringLiteral("/COM1")).toStdString());
    radio = std::make_unique<Radio>(*pluggedIn);
  }

  // The image a sequence writes: four blocks for Start, for the text sequence one whose data
  // lie in the boot block only (a line record cannot carry an address of the write's range).
  void loadImageFor(const Sequence &seq) {
    const std::vector<std::string> image =
        seq.textMode
            ? std::vector<std::string>{fwload_test::sRecordLine('2', 0xFF000, {0x12, 0x34})}
            : lines();
    boxes().clear();
    drop({QUrl::fromLocalFile(write(seq.textMode ? "boot.mot" : "four.mot", image))});
    ASSERT_TRUE(boxes().empty());
  }

  // Runs the sequence's handler, failing the program should it never return.
  void runBounded(const Sequence &seq, const std::string &what) {
    boxes().clear();
    FreezeGuard guard(kFreezeBound, seq.name + ", " + what);
    seq.run(*w);
  }

  // The loader answers the command `step` (counted from 0 among what it takes in) one byte
  // short, every other one as it should.
  void answerShortAt(std::size_t step, void (*answerShort)(Radio::Faults &)) {
    ASSERT_GT(step, 0u);
    ASSERT_NE(answerShort, nullptr);
    Radio *r = radio.get();
    auto taken = std::make_shared<std::atomic<std::size_t>>(0);
    r->setOnReceived([r, taken, step, answerShort](const Radio::Received &) {
      Radio::Faults f;
      if (++*taken == step)
        answerShort(f);
      r->setFaults(f);
    });
  }

  // One message box, titled "NG" for a failure and "OK" otherwise; the window idle again.
  void expectOutcome(const Sequence &seq, const std::string &text) {
    const bool failed = text != seq.completed;
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, QString::fromStdString(text));
    EXPECT_EQ(boxes()[0].title, failed ? "NG" : "OK");
    EXPECT_FALSE(w->busy());
    EXPECT_TRUE(seq.button(*w)->isEnabled());
    EXPECT_TRUE(w->bar->isHidden());
    EXPECT_FALSE(w->MSComm1.portOpen());
  }

  // The window closes as any idle window does, asking nothing, and is opened again.
  void expectClosesNormally() {
    const std::size_t before = boxes().size();
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(boxes().size(), before);
    w->show();
  }

  // After the line failed: a loader plugged in again as the same port takes a whole run.
  void expectRunCompletesOnAFreshLoader(const Sequence &seq, const std::string &what) {
    plugInAgain();
    platform::IntervalTimer::setTimeScale(kCompletingTimeOuts);
    runBounded(seq, what + ", run after the line is back");
    expectOutcome(seq, seq.completed);
  }

  void hangUpAt(const Sequence &seq, const Point &p, Pacing pacing) {
    const std::string what = std::string(p.name) + ", " + pacingName(pacing);
    SCOPED_TRACE(seq.name + ", " + what);
    const Step &step = seq.steps.at(p.step);
    std::size_t before = 0;
    for (std::size_t i = 0; i < p.step; ++i)
      before += seq.steps[i].reply;

    Radio::Faults faults;
    std::size_t into = (p.in == In::Answer ? step.echo : 0) + p.by;
    std::chrono::milliseconds after = p.after;
    if (p.wait == Wait::Exchange) {
      platform::IntervalTimer::setTimeScale(kTimeOutsOutOfReach);
    } else {
      platform::IntervalTimer::setTimeScale(kHalfSecondTimeOuts);
      w->link().setSettleTime(kSettleOutOfReach);
      const auto timeOut = std::chrono::milliseconds(
          static_cast<int>(fwload::kExchangeTimeoutMs * kHalfSecondTimeOuts));
      // Three time-outs after the echo or the answer's second copy: the window is well into the
      // wait.
      after = 3 * timeOut;
      if (p.wait == Wait::Owed) {
        into = step.echo;
        faults.answersLeft = static_cast<int>(p.step);
      } else {
        // The answer's first byte, and two time-outs later, while the window waits for the rest,
        // the whole answer.
        into = step.reply + 1;
        faults.oddAnswerAt = static_cast<int>(p.step) + 1;
        faults.oddAnswer = Radio::OddAnswer::HeadThenWhole;
        faults.oddHead = 1;
        faults.oddDelay = 2 * timeOut;
      }
    }
    radio->setFaults(faults);
    line().setPacing(pacing == Pacing::None ? 0 : sim::kWireBytesPerSecond);
    line().setByteByByte(pacing == Pacing::ByteByByte);
    line().hangUpAfter(before + into, after);

    runBounded(seq, what);
    EXPECT_TRUE(line().hungUp());
    expectOutcome(seq, step.failText);
    w->link().setSettleTime(0ms);
    expectClosesNormally();
    expectRunCompletesOnAFreshLoader(seq, what);
  }

  void hangUpAtEachPoint(const Sequence &seq, std::span<const Point> points) {
    loadImageFor(seq);
    for (const Point &p : points) {
      hangUpAt(seq, p, Pacing::None);
      if (p.alsoPaced) {
        hangUpAt(seq, p, Pacing::Wire);
        hangUpAt(seq, p, Pacing::ByteByByte);
      }
    }
  }

  // Lets the loader take in whatever was still on its way when the handler returned.
  static void letTheLineDrain() {
    QElapsedTimer drained;
    drained.start();
    while (drained.elapsed() < 200)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }

  ::testing::AssertionResult flashHoldsImage() const { return flashHolds(*radio, w->flashImage()); }
};

TEST_F(LineFailure, AHangUpInStartEndsItWithTheFailingStepsMessage) {
  hangUpAtEachPoint(startSequence(), kStartPoints);
}

TEST_F(LineFailure, AHangUpInTheTextSequenceEndsItWithTheFailingStepsMessage) {
  for (int mode : {0, 1})
    hangUpAtEachPoint(textSequence(mode), kTextPoints);
}

// The loader echoes every command, and from one on answers none. The first try of that command
// waits for its owed answer up to the bound and gives it up; its retry is heard and not answered
// either, and the step fails at that try's time-out with the tries it has left unspent: the
// loader takes in those two tries and nothing after them.
TEST_F(LineFailure, ALoaderThatStopsAnsweringEndsTheStepAtItsSecondUnansweredTry) {
  const Sequence start = startSequence();
  const Sequence text0 = textSequence(0);
  const Sequence text1 = textSequence(1);
  const struct {
    const Sequence &seq;
    std::size_t from; // the first command left unanswered
    Kind kind;
  } cases[] = {
      {start, kPg3, Kind::Frame},
      {start, kEnd, Kind::Frame},
      {text0, kTextEnd, Kind::TextRecord},
      {text1, kTextErase, Kind::TextRecord},
  };
  for (const auto &c : cases) {
    const Step &step = c.seq.steps.at(c.from);
    SCOPED_TRACE(c.seq.name + ", from the " + step.name + " on");
    // A loader of its own for each case: none waits out what the case before left owed.
    plugInAgain();
    loadImageFor(c.seq);
    Radio::Faults f;
    f.answersLeft = static_cast<int>(c.from);
    radio->setFaults(f);
    radio->clearReceived();
    platform::IntervalTimer::setTimeScale(kShortTimeOuts);
    runBounded(c.seq, std::string("stops answering from the ") + step.name);
    expectOutcome(c.seq, step.failText);
    letTheLineDrain();
    const auto log = radio->received();
    ASSERT_EQ(log.size(), c.from + 2);
    for (std::size_t i = c.from; i < log.size(); ++i) {
      EXPECT_EQ(log[i].kind, c.kind);
      EXPECT_EQ(log[i].bytes, log[c.from].bytes) << "not a retry of the same command";
      EXPECT_TRUE(log[i].answer.empty());
    }
    expectClosesNormally();
  }
  // The loader answers again: the window waits out the answer its last try is still owed, and
  // the run completes.
  radio->setFaults({});
  platform::IntervalTimer::setTimeScale(kCompletingTimeOuts);
  loadImageFor(start);
  runBounded(start, "a run after the loader answers again");
  expectOutcome(start, start.completed);
}

// The second "PG" frame's answer comes one byte short: the byte still missing is owed, and the
// window waits for it up to its bound (ten settle times, two seconds here), gives it up and sends
// the frame again. The run completes with every block written, the short-answered one twice.
TEST_F(LineFailure, AnAnswerOneByteShortIsRetriedOnceItsLastByteIsGivenUp) {
  const Sequence start = startSequence();
  loadImageFor(start);
  for (Pacing pacing : {Pacing::None, Pacing::Wire}) {
    SCOPED_TRACE(pacingName(pacing));
    link.setPacing(pacing == Pacing::None ? 0 : sim::kWireBytesPerSecond);
    radio->setFlash(std::vector<std::uint8_t>(Radio::kFlashSize, 0x00));
    radio->setFaults({});
    radio->clearReceived();
    answerShortAt(kPg2, shortLoaderAnswer);
    platform::IntervalTimer::setTimeScale(kOneSecondTimeOuts);
    w->link().setSettleTime(1s);
    runBounded(start, std::string("one answer one byte short, ") + pacingName(pacing));
    expectOutcome(start, start.completed);
    const auto pg = radio->frames("PG");
    std::vector<std::uint32_t> addresses;
    for (const auto &f : pg)
      addresses.push_back(f.address);
    EXPECT_EQ(addresses,
              (std::vector<std::uint32_t>{blockAddress(0), blockAddress(1), blockAddress(1),
                                          blockAddress(2), blockAddress(3)}));
    ASSERT_EQ(pg.size(), 5u);
    EXPECT_EQ(pg[1].answer, "P\r\n");
    EXPECT_EQ(pg[2].answer, "PG\r\n");
    EXPECT_TRUE(flashHoldsImage());
    EXPECT_EQ(radio->frames("ED").size(), 1u);
    radio->setOnReceived({});
  }
}

} // namespace

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
