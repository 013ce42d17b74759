#pragma once
// What the tests of a failing line share: a radio that holds every region memedit's transfers
// read, the points of an exchange where its far end hangs up, a fresh radio plugged in on the
// same COM port afterwards, time-outs that pass quickly once the radio has stopped answering, and
// a guard that fails a test that freezes instead of letting it hold up the run.

#include "owed_wait_support.h"
#include "transfers_support.h"

#include "platform/serial/LineState.h"
#include "tests/sim/FontGlyphs.h"
#include "tests/sim/SettingsRegion.h"
#include "tests/support/FreezeGuard.h"

#include <QPointer>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>

namespace memedit::test {

using testsupport::FreezeGuard;

// Where the far end hangs up in a transfer, counted from the transfer's start: around its first
// command (the identification) and its second (the first that moves data).
enum class HangUp {
  BeforeEcho,     // the identification is sent, and not a byte comes back
  InEcho,         // part of the identification's echo
  AnswerAwaited,  // the whole echo, then silence, then the hang-up within the time-out
  MidAnswer,      // half of the second command's answer
  MidAnswerPaced, // the same on a line paced at the wire's rate, byte by byte
  OwedWait,       // the second command's echo, no answer: hung up while it is owed
  Settle,         // the second command's reply garbled: hung up while the line settles
};

struct HangUpPoint {
  const char *name;
  HangUp point;
};

inline constexpr HangUpPoint kHangUpPoints[] = {
    {"before the identification's echo", HangUp::BeforeEcho},
    {"in the identification's echo", HangUp::InEcho},
    {"while the identification's answer is awaited", HangUp::AnswerAwaited},
    {"in the middle of the second command's answer", HangUp::MidAnswer},
    {"in the middle of a paced answer", HangUp::MidAnswerPaced},
    {"while the second command's answer is owed", HangUp::OwedWait},
    {"while the line settles after a garbled reply", HangUp::Settle},
};

// The first two commands of a transfer as they cross the line.
struct LineShape {
  std::size_t firstEcho = 11;  // the identification
  std::size_t firstReply = 16; // its echo and answer
  std::size_t secondEcho;
  std::size_t secondReply;
  std::uint32_t secondAddress;
  // Spoils the second command's reply so that the line must settle before the retry: a reply of
  // the right length that fails its check settles at once, one that comes short after the
  // time-out.
  sim::CloneFault garble;
  bool garbledAtOnce;
};

// How long a window's waits last now: its reply time-out, and the settle time (also the unit of
// an owed answer's bound).
struct WindowTimes {
  std::chrono::milliseconds timeout;
  std::chrono::milliseconds settle;
};

// A span of a window's timer, as it lasts at the present time scale.
inline std::chrono::milliseconds scaledNow(int ms) {
  return std::chrono::milliseconds(
      static_cast<long long>(ms * platform::IntervalTimer::timeScale()));
}

// Plans the hang-up at `point` on the radio `r`, whose transfer has not begun yet.
inline void planHangUp(sim::CloneRadio &r, HangUp point, const LineShape &s, WindowTimes t) {
  const std::size_t midSecondAnswer =
      s.firstReply + s.secondEcho + (s.secondReply - s.secondEcho) / 2;
  switch (point) {
  case HangUp::BeforeEcho:
    r.link().hangUpAfter(0);
    break;
  case HangUp::InEcho:
    r.link().hangUpAfter(s.firstEcho / 2);
    break;
  case HangUp::AnswerAwaited:
    r.link().hangUpAfter(s.firstEcho, t.timeout / 2);
    break;
  case HangUp::MidAnswerPaced:
    r.setPacing(sim::kWireBytesPerSecond);
    r.link().setByteByByte(true);
    [[fallthrough]];
  case HangUp::MidAnswer:
    r.link().hangUpAfter(midSecondAnswer);
    break;
  case HangUp::OwedWait:
    // The radio sends nothing more before it hangs up: the try times out with the echo whole, so
    // its answer is owed, and the wait for it is half a settle time in.
    r.link().hangUpAfter(s.firstReply + s.secondEcho, t.timeout + t.settle / 2);
    break;
  case HangUp::Settle: {
    r.failAddress(s.secondAddress, 1, s.garble);
    const std::size_t sent = s.garbledAtOnce ? s.secondReply : s.secondReply - 1;
    const std::chrono::milliseconds settleBegins =
        s.garbledAtOnce ? std::chrono::milliseconds(0) : t.timeout;
    r.link().hangUpAfter(s.firstReply + sent, settleBegins + t.settle / 2);
    break;
  }
  }
}

// Every region a transfer of memedit reads, in a radio that answers it.
inline void dressRadio(sim::CloneRadio &r) {
  r.setMemory(kFirstRecordAddress, sampleRecords());
  sim::presetFactorySettingsRegions(r);
  sim::presetUserGlyphs(r, sim::sampleUserGlyphs());
}

// A fixture over a main window on the simulated radio (`Base`: a RadioFormTest) for tests whose
// line fails: the radio is replaced by a fresh one on the same COM port after a hang-up.
template <typename Base> class LineFailureFixture : public Base {
protected:
  void SetUp() override {
    Base::SetUp();
    dressRadio(this->radio);
  }
  void TearDown() override {
    hurry.reset();
    if (fresh)
      fresh->stop();
    Base::TearDown();
  }

  // The radio on the line now.
  sim::CloneRadio &live() { return fresh ? *fresh : this->radio; }
  // A new radio on the same COM port, as a cable plugged in again.
  void plugInAgain() {
    hurry.reset();
    live().stop();
    fresh.reset();
    fresh.emplace();
    dressRadio(*fresh);
    fresh->start();
    fresh->link().linkAs(
        this->programFile(QStringLiteral("COM%1").arg(this->radioPort)).toStdString());
  }

  // Owed bounds that pass in a moment (see QuickBounds), for answers the radio leaves out on
  // purpose (faults of its plan, a missed command, answers an hour late). `port` is the port
  // object of the window that talks to the radio; the watch ends with it, the radio
  // (plugInAgain) or the test.
  void hurryEachOwedWait(sim::CloneRadio &r, platform::CommPort &port) {
    hurry.reset();
    hurry.emplace(r, port);
  }
  // The radio echoes every command from the `command`-th on and answers none of them.
  static void stopAnswering(sim::CloneRadio &r, int command) {
    r.setTiming({.lateFrom = command, .lateEvery = 1, .lateBy = std::chrono::hours(1)});
  }

  // Exactly one message was shown since the last clear, this one.
  void expectOneMessage(const char *text, const char *title) {
    ASSERT_EQ(this->dialogs->boxes.size(), 1u);
    EXPECT_EQ(this->dialogs->boxes[0].text, QString::fromUtf8(text));
    EXPECT_EQ(this->dialogs->boxes[0].title, QString::fromUtf8(title));
  }

  std::optional<sim::CloneRadio> fresh;
  std::optional<QuickBounds> hurry;
  FreezeGuard guard{std::chrono::seconds(300)};
};

} // namespace memedit::test
