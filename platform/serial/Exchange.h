#pragma once
// Link: the one exchange with the radio, shared by every window of both programs.
//
// An exchange sends a frame (or nothing, for a wait on its own), waits until the expected
// number of reply bytes is waiting, the time-out strikes or the caller's abort condition holds,
// takes what came and returns a typed result. A window builds a Link over its own CommPort, its
// own IntervalTimer (the time-out) and its own abort condition; the windows' waits
// (Form1::WaitReply, fwload's WaitForInput and GatherReply, the group dialog's wait) are thin
// names over it, and the nested event loop of a wait exists only here.
//
// Waiting keeps the window alive and never spins: the wait sleeps in a local event loop that
// wakes when the reply is in, on the timer's tick, on the abort signals, on the port's lineLost
// and on wakeUp(). It does not wake for every byte that trickles in: an ArrivalWatch sleeps
// until the rest can have crossed the line at the port's baud rate (or the time-out or an abort
// comes first), then looks again; bytes that stall sleep until they move. A line that hangs up
// or fails ends every wait at once as a port failure, whatever the time-out.
//
// The time-out is the timer: a wait runs while the timer runs, and ends as timed out once the
// timer has ticked during the wait or is found stopped. Starting the timer is the caller's (or
// exchange()'s) business, so one time-out may cover several waits.
//
// The radio echoes every byte it receives, so a reply must begin with an exact copy of what
// was sent: a reply that does not answers another command and is rejected, as is one longer
// than expected (where the length is exact). send() discards whatever waits on the port before
// it writes, so late bytes of an earlier reply cannot land in front of this one.
//
// Usage (a window with its own port, 200 ms timer and close flag):
//
//   platform::AbortCondition abort([this] { return closing || mainWindow.AbortFlag == 1; });
//   abort.wakeOn(&mainWindow, &Form1::unloading);
//   platform::Link link(port, timer, abort);   // timer: an IntervalTimer of 200 ms
//   port.setPortOpen(true);
//   const platform::ExchangeResult r = link.exchange(frame, replyLength);
//   switch (r.outcome) { case platform::ExchangeOutcome::Accepted: use(r.reply); ... }
//   // and from the dialog's closeEvent: closing = true; link.wakeUp();
//
// A reply carries no address, so a reply that comes after its time-out cannot be told from the
// reply of the next command by its bytes: only what is known about the line keeps them apart,
// and that is kept with the line (LineState), shared by every port object of the program that
// talks to the same device. The radio echoes every byte at once, so the end of an exchange
// without a whole reply says what the radio owes:
//  - nothing came at all: the command was not heard, nothing is owed, the line stays in step;
//  - the echo came whole: the radio heard the command and owes whatever of its answer did not
//    come, the whole answer or the rest of one that began (answerOwed). When a retry follows
//    (the caller says so with every wait), conclude takes those bytes at once and discards
//    them, before the window closes its port (an opening discards what came while the port was
//    closed). What has not come kOwedBound settle times after the time-out is given up
//    (owedGivenUp): nothing more of it will come, and the retry goes out. Whether the radio has
//    stopped answering is the retry layer's to decide (Tries). After the last try nothing more
//    goes out, so nothing is waited for: the failure is shown at once and what is owed stays on
//    the line for whoever sends next;
//  - anything else (part of the echo, a wrong echo, a reply too long, data the caller found
//    garbled: markOutOfStep, bytes beyond what was owed, an owed answer that came only in part
//    by its bound) garbles the line, and before the next command goes out settle() discards
//    whatever arrives until the line has been quiet for the settle time.
// Nothing new goes out while an answer is owed: settle() first takes (or waits out) whatever is
// still owed, also when an earlier transfer or another window left it owed, and says whether it
// had to give it up. When a port was closed while answers were owed, what came meanwhile is
// lost, so the count cannot be trusted: everything is discarded until their bound. An answer
// that came whole, in time and after its own echo leaves the line as it was, whatever it says.
//
// Out of reach: a radio that sends an answer twice (the second copy is taken for the next
// command's when it comes after that command's echo), an answer later than the bound, an echo
// later than the time-out, and an answer later than one settle after stray bytes ahead of its
// echo.
//
// Each exchange can be logged, one line each (frame head, reply length, outcome,
// milliseconds, wake-ups), and so can each wait for owed answers and each settle, under the
// logging category "qzk3.link", which is off by default: QT_LOGGING_RULES="qzk3.link.debug=true".

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QEventLoop;

namespace platform {

class ArrivalWatch;
class CommPort;
class IntervalTimer;

enum class ExchangeOutcome {
  Accepted,   // the expected length (exactly or at least), beginning with the echo
  Rejected,   // enough bytes came, but too many of them or with an echo that differs
  TimedOut,   // the time-out came first; nothing was taken
  Aborted,    // the abort condition came first; nothing was taken, port and timer untouched
  PortFailed, // the port failed (CommPortError) or its line hung up; `error` says why
};

// "accepted", "rejected", "timed out", "aborted", "port failed" (for the log).
const char *outcomeText(ExchangeOutcome outcome);

struct ExchangeResult {
  ExchangeOutcome outcome = ExchangeOutcome::TimedOut;
  // Every byte taken from the port, in order of arrival; takeReply() takes nothing unless the
  // wait ended with enough bytes (Accepted or Rejected).
  std::vector<std::uint8_t> reply;
  std::string error; // PortFailed only
  // TimedOut only: the radio heard the command (its echo came whole) and its answer did not come
  // whole; what is missing of it is owed.
  bool answerOwed = false;
  // TimedOut only: a retry was to follow, so the owed bytes were waited for, and they did not
  // all come by their bound. Nothing more of them will come; the line is ready for the retry.
  bool owedGivenUp = false;
  bool accepted() const { return outcome == ExchangeOutcome::Accepted; }
};

// How a wait on its own ended.
enum class WaitEnd { Enough, TimedOut, Aborted, PortFailed };

// How a settle ended: the line went quiet, it kept talking past the settle's bound (a flooding
// radio: one more failed try), or the abort came.
enum class SettleEnd { Quiet, Flooded, Aborted };

// Whether a reply must have exactly the expected length (the clone link: a longer reply fails
// like a short one) or at least it (the boot loader's link decodes at a fixed offset).
enum class ReplyLength { Exact, AtLeast };

// The abort condition of a window's waits: a predicate asked at every wake-up, and signals
// that wake a running wait at once so the predicate is asked without delay.
class AbortCondition {
public:
  AbortCondition() = default; // never aborts
  explicit AbortCondition(std::function<bool()> isSet) : predicate(std::move(isSet)) {}

  template <typename Sender, typename Signal>
  AbortCondition &wakeOn(const Sender *sender, Signal signal) {
    wakers.push_back([sender, signal](QObject *context, const std::function<void()> &wake) {
      QObject::connect(sender, signal, context, wake);
    });
    return *this;
  }

  bool isSet() const { return predicate && predicate(); }
  // Connects every wake-up signal to `wake`, for as long as `context` lives.
  void connectWakers(QObject *context, const std::function<void()> &wake) const {
    for (const auto &connectOne : wakers)
      connectOne(context, wake);
  }

private:
  std::function<bool()> predicate;
  std::vector<std::function<void(QObject *, const std::function<void()> &)>> wakers;
};

class Link {
public:
  Link(CommPort &port, IntervalTimer &timeout, AbortCondition abort = {});
  ~Link();
  Link(const Link &) = delete;
  Link &operator=(const Link &) = delete;

  // Discards what waits on the port and writes the whole frame. The reply must echo what the
  // port has output since its input was last discarded (CommPort::outputSinceInputCleared),
  // so a frame sent in pieces, or straight through the port, is judged the same way. The
  // port must be open; throws CommPortError.
  void send(std::span<const std::uint8_t> frame);
  void send(std::string_view frame);

  // Waits until at least `count` bytes wait on the port (nothing is taken), the time-out or
  // the abort, in that order of precedence; a line that has failed ends it before all of them.
  // Returns at once when one holds already.
  WaitEnd waitFor(int count);

  // waitFor(length); then, with enough bytes: stops the timer, takes everything waiting and
  // judges it against `length` and the echo of what was sent since the last send(). The
  // timer is left as it is on an abort, stopped otherwise. `retryFollows` as for conclude().
  // Never throws: a port failure is PortFailed.
  ExchangeResult takeReply(int length, bool retryFollows, ReplyLength rule = ReplyLength::Exact);

  // The end of an exchange whose bytes the caller took itself (a reply gathered in pieces):
  // judges `taken` as takeReply does when the wait ended with enough bytes, keeps it as the
  // reply in every case, and logs the exchange. A time-out whose command was heard (its echo
  // came whole) waits here for what is owed of its answer before it returns, while the port is
  // still open, when `retryFollows` (another try is to go out if this one fails: the retry
  // layer says so with every try); an abort ends that wait at once. Call it before the port is
  // closed.
  ExchangeResult conclude(WaitEnd end, std::vector<std::uint8_t> taken, int length,
                          bool retryFollows, ReplyLength rule = ReplyLength::Exact);

  // The whole exchange: send(frame), start the timer, takeReply(length, retryFollows).
  ExchangeResult exchange(std::span<const std::uint8_t> frame, int length, bool retryFollows,
                          ReplyLength rule = ReplyLength::Exact);
  ExchangeResult exchange(std::string_view frame, int length, bool retryFollows,
                          ReplyLength rule = ReplyLength::Exact);

  // Wakes a running wait so that it asks the abort condition again (for a window's close).
  void wakeUp();

  // Whether the line is in step: not garbled, and no answer owed.
  bool inStep() const;
  // The caller found the data of a reply garbled (bad digits): its bytes may belong to another
  // command, so the line is out of step.
  void markOutOfStep();
  // Whether the abort condition holds now.
  bool aborting() const { return abort.isSet(); }

  // How long the line must stay quiet before a command goes out on a garbled line, and the unit
  // of an owed answer's bound: how long the radio may take to answer. By default the time-out's
  // own interval. Scaled like every timer (IntervalTimer::timeScale).
  void setSettleTime(std::chrono::milliseconds quiet);
  std::chrono::milliseconds settleTime() const;

  // Before a command goes out: opens the port when it is closed, takes or waits out what is
  // owed, then on a garbled line discards whatever arrives until the line has been quiet for
  // the settle time, and finally what waits. Quiet at once when the line is in step. A line
  // that has not gone quiet after kSettleBound settle times is Flooded; an abort ends the
  // settle at once. `owedGivenUp`, when given, learns whether an owed answer found on the line
  // had to be given up at its bound (the radio let it run past the bound). The wait cursor shows
  // while it waits. Throws CommPortError when the port cannot be opened or its line fails.
  SettleEnd settle(bool *owedGivenUp = nullptr);
  static constexpr int kSettleBound = 4;
  // An owed answer is given up this many settle times after its time-out: far past any radio's
  // answer time.
  static constexpr int kOwedBound = 10;

  // Times any wait of any Link has been woken since the program started (for tests and
  // benchmarks: a wait must not wake once per byte).
  static std::uint64_t wakeCount();

private:
  // Taken: every owed byte came. GivenUp: not all of them came by the bound. WaitedOut: the count
  // was lost with a close, and bytes came while everything was discarded until the bound.
  enum class OwedEnd { Taken, GivenUp, WaitedOut, Aborted, PortFailed };

  void sleepUntilEvent(int count);
  void connectWakers(QEventLoop &loop, bool countWakes);
  void sleepUntil(std::chrono::steady_clock::time_point until);
  void logExchange(const ExchangeResult &result, int length) const;
  QString arrivalText(int length) const;
  QString portFailedText(const std::string &why = {}) const;
  bool noteUnanswered(int length);
  OwedEnd takeOwed();
  SettleEnd settleQuiet();
  std::chrono::steady_clock::duration owedBound() const;
  static std::chrono::steady_clock::duration scaled(std::chrono::milliseconds span);

  CommPort &port;
  IntervalTimer &timer;
  AbortCondition abort;
  std::unique_ptr<ArrivalWatch> arrival;
  void beginExchange();

  std::chrono::milliseconds quietTime{0}; // 0: the timer's interval
  bool started = false; // an exchange has begun (send() or its first wait) and not concluded
  std::vector<std::uint8_t> loggedFrame; // the command the log names
  bool ticked = false;
  QEventLoop *sleeping = nullptr;        // the event loop of the running wait
  std::uint64_t wakesThisExchange = 0;   // the timer's and the abort's wake-ups
  std::uint64_t arrivalWakesAtBegin = 0; // ArrivalWatch::wakeCount() when the exchange began
  std::chrono::steady_clock::time_point sentAt{};
  QMetaObject::Connection tickWatch;
};

// Whether `reply` begins with `echo` (the reply is at least as long).
bool beginsWithEcho(std::span<const std::uint8_t> reply, std::span<const std::uint8_t> echo);

} // namespace platform
