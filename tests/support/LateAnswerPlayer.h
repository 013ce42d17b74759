#pragma once
// LateAnswerPlayer: the late answer of a radio that echoes at once, put on the line by the test
// at a moment no busy host can move.
//
// An answer is late only against the window's time-out. Left to the simulated radio's clock, an
// answer meant to come half a time-out after the time-out races the window on a busy host: it
// can be in before the window has seen its time-out, or come only after the settle that should
// have discarded it, while the next try waits. So the radio is told to echo the command and
// leave its answer out (CloneFault::shortReply, a boot loader's unanswered frame), and the player
// puts that answer on the line itself, from the window's own thread, once each time the window
// settles the line after the failed try. The answer then follows the time-out whatever the load,
// and it never reaches a later try: the settle, or at the latest the next command, takes away
// whatever waits on the port (a read of a pseudo-terminal sees every byte written before it).
//
//   radio.failAddress(rowAddress(702), 1, sim::CloneFault::shortReply(kOkAnswer.size()));
//   LateAnswerPlayer late([&] { return !f->link().inStep(); },
//                         [&] { radio.link().write(kOkAnswer); });
//   f->WRITE_Botton_Click();
//   EXPECT_EQ(late.played(), 1);

#include <QTimer>

#include <functional>

class LateAnswerPlayer {
public:
  // `settling`: whether the window is settling the line after a failed try (asked every
  // millisecond while an event loop runs); `play`: puts the late answer on the line.
  LateAnswerPlayer(std::function<bool()> settling, std::function<void()> play)
      : isSettling(std::move(settling)), playAnswer(std::move(play)) {
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [this] { look(); });
    timer.start();
  }
  LateAnswerPlayer(const LateAnswerPlayer &) = delete;
  LateAnswerPlayer &operator=(const LateAnswerPlayer &) = delete;

  // Late answers put on the line so far.
  int played() const { return count; }
  // No more answers from here on (a transfer that gave up leaves its line out of step).
  void stop() { timer.stop(); }

private:
  void look() {
    if (!isSettling()) {
      armed = true;
      return;
    }
    if (!armed)
      return;
    armed = false;
    playAnswer();
    ++count;
  }

  std::function<bool()> isSettling;
  std::function<void()> playAnswer;
  QTimer timer;
  bool armed = true;
  int count = 0;
};
