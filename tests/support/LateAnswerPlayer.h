#pragma once
// LateAnswerPlayer: the late answer of a radio that echoes at once, put on the line by the test
// at a moment no busy host can move.
//
// An answer is late only against the window's time-out. Left to the simulated radio's clock, an
// answer meant to come half a time-out after the time-out races the window on a busy host: it
// can be in before the window has seen its time-out, or come only after the settle that should
// have discarded it, while the next try waits. So the radio is told to echo the command and
// leave its answer out (CloneFault::shortReply, a boot loader's unanswered frame), and the player
// puts that answer on the line itself, from the window's own thread, while the window settles
// the line after a try the link has logged as timed out (and before it logs the end of the
// settle or of the wait for what was owed).
// The answer so follows the time-out whatever the load, and it never reaches a later try: the
// settle, or at the latest the next command, takes away whatever waits on the port (a read of a
// pseudo-terminal sees every byte written to it before). A settle that a busy host lets end
// before the player gets to look goes without its late answer: count on at least one, and on
// one per settle only where the settle lasts far longer than any scheduling delay.
//
//   radio.failAddress(rowAddress(702), 1, sim::CloneFault::shortReply(okAnswer.size()));
//   LateAnswerPlayer late([&] { radio.link().write(okAnswer); });
//   f->WRITE_Botton_Click();
//   EXPECT_EQ(late.played(), 1);
//
// While a player lives, the link's log ("qzk3.link") is on and goes to the player, not to the
// error output. One player at a time.

#include <QLoggingCategory>
#include <QString>
#include <QTimer>

#include <functional>

class LateAnswerPlayer {
public:
  explicit LateAnswerPlayer(std::function<void()> play) : playAnswer(std::move(play)) {
    settling() = false;
    QLoggingCategory::setFilterRules(QStringLiteral("qzk3.link.debug=true"));
    previous() = qInstallMessageHandler(&LateAnswerPlayer::note);
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [this] { look(); });
    timer.start();
  }
  ~LateAnswerPlayer() {
    qInstallMessageHandler(previous());
    QLoggingCategory::setFilterRules(QStringLiteral("qzk3.link.debug=false"));
  }
  LateAnswerPlayer(const LateAnswerPlayer &) = delete;
  LateAnswerPlayer &operator=(const LateAnswerPlayer &) = delete;

  // Late answers put on the line so far.
  int played() const { return count; }
  // No more answers from here on: the last try of a transfer that gave up is not settled.
  void stop() { timer.stop(); }

private:
  void look() {
    if (!settling())
      return;
    settling() = false;
    playAnswer();
    ++count;
  }

  // A try timed out: the window waits for what is owed or settles the line next, and logs the
  // end of that wait.
  static void note(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (!context.category || QLatin1String(context.category) != QLatin1String("qzk3.link")) {
      if (previous())
        previous()(type, context, text);
      return;
    }
    if (text.contains(QLatin1String(", timed out,")))
      settling() = true;
    else if (text.startsWith(QLatin1String("settle: ")) || text.startsWith(QLatin1String("owed: ")))
      settling() = false;
  }
  static bool &settling() {
    static bool after = false;
    return after;
  }
  static QtMessageHandler &previous() {
    static QtMessageHandler handler = nullptr;
    return handler;
  }

  std::function<void()> playAnswer;
  QTimer timer;
  int count = 0;
};
