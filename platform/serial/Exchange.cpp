#include "platform/serial/Exchange.h"

#include "platform/serial/ArrivalWatch.h"
#include "platform/serial/CommPort.h"
#include "platform/serial/LineState.h"
#include "platform/ui/Timer.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace platform {

Q_LOGGING_CATEGORY(lcLink, "qzk3.link", QtWarningMsg)

namespace {

std::uint64_t gWakeCount = 0;

// Bytes of the frame's head shown in the log: enough to tell the commands apart.
constexpr std::size_t kLoggedHead = 12;

std::string frameHead(const std::vector<std::uint8_t> &frame) {
  std::string text;
  for (std::size_t i = 0; i < frame.size() && i < kLoggedHead; ++i) {
    const std::uint8_t c = frame[i];
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      text += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    }
  }
  if (frame.size() > kLoggedHead)
    text += "...";
  return text;
}

// The wait cursor over every window for as long as it lives (where there are windows at all).
class WaitCursor {
public:
  WaitCursor() : shown(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr) {
    if (shown)
      QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  }
  ~WaitCursor() {
    if (shown)
      QGuiApplication::restoreOverrideCursor();
  }
  WaitCursor(const WaitCursor &) = delete;
  WaitCursor &operator=(const WaitCursor &) = delete;

private:
  bool shown;
};

} // namespace

const char *outcomeText(ExchangeOutcome outcome) {
  switch (outcome) {
  case ExchangeOutcome::Accepted:
    return "accepted";
  case ExchangeOutcome::Rejected:
    return "rejected";
  case ExchangeOutcome::TimedOut:
    return "timed out";
  case ExchangeOutcome::Aborted:
    return "aborted";
  case ExchangeOutcome::PortFailed:
    return "port failed";
  }
  return "?";
}

bool beginsWithEcho(std::span<const std::uint8_t> reply, std::span<const std::uint8_t> echo) {
  return reply.size() >= echo.size() && std::equal(echo.begin(), echo.end(), reply.begin());
}

Link::Link(CommPort &p, IntervalTimer &t, AbortCondition a)
    : port(p), timer(t), abort(std::move(a)), arrival(std::make_unique<ArrivalWatch>(p)) {
  arrival->handOverLastWait();
  // A tick is the time-out even when the timer's own handler does not stop it.
  tickWatch = QObject::connect(&timer, &IntervalTimer::timer, &port, [this] { ticked = true; });
}

Link::~Link() {
  QObject::disconnect(tickWatch);
}

std::uint64_t Link::wakeCount() {
  return gWakeCount + ArrivalWatch::wakeCount();
}

void Link::beginExchange() {
  if (started)
    return;
  started = true;
  ticked = false;
  wakesThisExchange = 0;
  arrivalWakesAtBegin = ArrivalWatch::wakeCount();
  sentAt = std::chrono::steady_clock::now();
}

void Link::send(std::span<const std::uint8_t> frame) {
  // Bytes still waiting belong to an earlier exchange (a reply that came too late); left there
  // they would stand in front of this command's reply.
  port.clearInput();
  port.markExchange();
  started = false;
  beginExchange();
  loggedFrame.assign(frame.begin(), frame.end());
  port.output(std::string_view(reinterpret_cast<const char *>(frame.data()), frame.size()));
}

void Link::send(std::string_view frame) {
  send(std::span(reinterpret_cast<const std::uint8_t *>(frame.data()), frame.size()));
}

void Link::wakeUp() {
  if (sleeping)
    sleeping->quit();
}

WaitEnd Link::waitFor(int count) {
  beginExchange();
  // The log names the command even when a time-out has discarded the port's record of it.
  if (!port.outputSinceInputCleared().empty())
    loggedFrame = port.outputSinceInputCleared();
  for (;;) {
    const int have = port.inBufferCount();
    if (port.lineFailed())
      return WaitEnd::PortFailed;
    if (have >= count)
      return WaitEnd::Enough;
    if (ticked || !timer.enabled())
      return WaitEnd::TimedOut;
    if (abort.isSet())
      return WaitEnd::Aborted;
    sleepUntilEvent(count);
  }
}

// What ends a sleep of the link besides its own reason: the abort signals and a line that fails.
void Link::connectWakers(QEventLoop &loop, bool countWakes) {
  const auto wake = [this, &loop, countWakes] {
    if (countWakes) {
      ++gWakeCount;
      ++wakesThisExchange;
    }
    loop.quit();
  };
  abort.connectWakers(&loop, wake);
  QObject::connect(&port, &CommPort::lineLost, &loop, wake);
}

// Sleeps until something can have changed the outcome of the wait: enough bytes (the arrival
// watch, which sleeps through a reply that trickles in), the timer's tick, an abort signal, a
// failed line or wakeUp(). The last moments of a reply are waited out once the loop is left;
// when its last bytes stall there, the watch goes on watching for them and the wait goes back
// to sleep, without beginning the watch anew.
void Link::sleepUntilEvent(int count) {
  arrival->watch(count);
  while (arrival->watching()) {
    QEventLoop loop;
    QObject::connect(arrival.get(), &ArrivalWatch::arrived, &loop, &QEventLoop::quit);
    QObject::connect(arrival.get(), &ArrivalWatch::nearlyArrived, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &IntervalTimer::timer, &loop, [&] {
      ++gWakeCount;
      ++wakesThisExchange;
      loop.quit();
    });
    connectWakers(loop, true);
    sleeping = &loop;
    // Once the application is quitting a new loop returns at once; wait for the next event
    // instead, so the wait still does not spin.
    if (loop.exec() < 0)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    sleeping = nullptr;
    // The last moments of the reply, waited out here, once the loop is left (and without telling
    // the loop that is over to quit: that would wake the event loop for nothing).
    QObject::disconnect(arrival.get(), nullptr, &loop, nullptr);
    if (!arrival->nearlyWhole())
      break;
    arrival->awaitNearEnd();
    if (ticked || !timer.enabled() || abort.isSet() || port.lineFailed())
      break;
  }
  arrival->stop();
}

ExchangeResult Link::takeReply(int length, bool retryFollows, ReplyLength rule) {
  const WaitEnd end = waitFor(length);
  std::vector<std::uint8_t> taken;
  if (end != WaitEnd::Aborted)
    timer.setEnabled(false);
  if (end == WaitEnd::Enough)
    taken = port.input();
  return conclude(end, std::move(taken), length, retryFollows, rule);
}

ExchangeResult Link::conclude(WaitEnd end, std::vector<std::uint8_t> taken, int length,
                              bool retryFollows, ReplyLength rule) {
  if (!port.outputSinceInputCleared().empty())
    loggedFrame = port.outputSinceInputCleared();
  ExchangeResult result;
  switch (end) {
  case WaitEnd::Enough: {
    const auto size = static_cast<int>(taken.size());
    const bool lengthRight = rule == ReplyLength::Exact ? size == length : size >= length;
    result.outcome = lengthRight && beginsWithEcho(taken, port.outputSinceInputCleared())
                         ? ExchangeOutcome::Accepted
                         : ExchangeOutcome::Rejected;
    break;
  }
  case WaitEnd::TimedOut:
    result.outcome = ExchangeOutcome::TimedOut;
    break;
  case WaitEnd::Aborted:
    result.outcome = ExchangeOutcome::Aborted;
    break;
  case WaitEnd::PortFailed:
    result.outcome = ExchangeOutcome::PortFailed;
    result.error = port.failure();
    break;
  }
  // A short, long or foreign reply says nothing of where the line stands now, nor does a line
  // that failed; a missing one leaves its answer owed when the command was heard.
  if (result.outcome == ExchangeOutcome::Rejected || result.outcome == ExchangeOutcome::PortFailed)
    port.lineState().garbled = true;
  else if (result.outcome != ExchangeOutcome::Accepted)
    result.answerOwed = noteUnanswered(length);
  result.reply = std::move(taken);
  logExchange(result, length);
  started = false;
  // The owed answer is taken now, while the port is still open (a window closes its port after
  // every exchange, and an opening discards what came while the port was closed), but only when
  // a retry is to follow: after the last try the failure is shown at once.
  LineState &line = port.lineState();
  if (result.outcome == ExchangeOutcome::TimedOut && retryFollows && line.owes() &&
      !line.owedCountLost) {
    switch (takeOwed()) {
    case OwedEnd::GivenUp:
      result.owedGivenUp = true;
      break;
    case OwedEnd::PortFailed:
      result.outcome = ExchangeOutcome::PortFailed;
      result.error = port.failure();
      break;
    default:
      break;
    }
  }
  return result;
}

// A try that got no whole reply: what came of it since the send says what the radio owes. The
// radio echoes every byte at once, so a command whose echo came whole was heard and is owed
// whatever of its reply is still missing: the whole answer, or the rest of one that began (its
// rest may come late, and only a wait for it keeps it from being taken for the next command's);
// a command with nothing at all back was not heard and is owed nothing. Anything else (part of
// the echo, another echo) is garbled. True when an answer is owed.
bool Link::noteUnanswered(int length) {
  (void)port.inBufferCount(); // what the device holds came for this try too
  const std::size_t heard = port.heardSinceMark();
  if (heard == 0)
    return false;
  LineState &line = port.lineState();
  const std::vector<std::uint8_t> &sent = port.outputSinceMark();
  if (sent.empty() || heard < sent.size() || !beginsWithEcho(port.firstHeardSinceMark(), sent) ||
      heard >= static_cast<std::size_t>(length)) {
    line.garbled = true;
    return false;
  }
  line.owe(length - static_cast<int>(heard), std::chrono::steady_clock::now() + owedBound());
  // A port closed already (a window that closes it before its wait ends) has lost what came.
  if (!port.portOpen())
    line.owedCountLost = true;
  return true;
}

ExchangeResult Link::exchange(std::span<const std::uint8_t> frame, int length, bool retryFollows,
                              ReplyLength rule) {
  try {
    send(frame);
    timer.setEnabled(true);
  } catch (const CommPortError &e) {
    ExchangeResult result;
    result.outcome = ExchangeOutcome::PortFailed;
    result.error = e.what();
    port.lineState().garbled = true;
    logExchange(result, length);
    started = false;
    return result;
  }
  return takeReply(length, retryFollows, rule);
}

ExchangeResult Link::exchange(std::string_view frame, int length, bool retryFollows,
                              ReplyLength rule) {
  return exchange(std::span(reinterpret_cast<const std::uint8_t *>(frame.data()), frame.size()),
                  length, retryFollows, rule);
}

// ---- Settling a line out of step -------------------------------------------------------------

void Link::setSettleTime(std::chrono::milliseconds quiet) {
  quietTime = quiet;
}

std::chrono::milliseconds Link::settleTime() const {
  return quietTime.count() > 0 ? quietTime : std::chrono::milliseconds(timer.interval());
}

bool Link::inStep() const {
  return port.lineInStep();
}

void Link::markOutOfStep() {
  port.lineState().garbled = true;
}

std::chrono::steady_clock::duration Link::scaled(std::chrono::milliseconds span) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double, std::milli>(span.count() * IntervalTimer::timeScale()));
}

std::chrono::steady_clock::duration Link::owedBound() const {
  return scaled(settleTime() * kOwedBound);
}

SettleEnd Link::settle(bool *owedGivenUp) {
  if (owedGivenUp)
    *owedGivenUp = false;
  if (port.lineInStep())
    return SettleEnd::Quiet;
  // Nothing goes out meanwhile, for up to the owed bound: the window shows that it is busy.
  const WaitCursor busy;
  if (!port.portOpen())
    port.setPortOpen(true);
  port.setReceiveWatch(true);
  // A debt found here was left by a try that no retry followed (the last of a command, another
  // window's, another transfer's): it is waited out, and the tries go on, so a radio reset
  // meanwhile answers. Whether it was given up is the retry layer's to weigh.
  if (port.lineState().owes()) {
    switch (takeOwed()) {
    case OwedEnd::Aborted:
      return SettleEnd::Aborted;
    case OwedEnd::PortFailed:
      throw CommPortError(port.failure());
    case OwedEnd::GivenUp:
      if (owedGivenUp)
        *owedGivenUp = true;
      break;
    default:
      break;
    }
  }
  if (!port.lineState().garbled)
    return SettleEnd::Quiet;
  const SettleEnd end = settleQuiet();
  if (port.lineFailed())
    throw CommPortError(port.failure());
  return end;
}

// Takes the owed answers whole, by their length, and discards them; gives them up at their
// bound (the radio dropped the commands, or lost bytes of their answers on the way). Bytes
// beyond what is owed, or an answer that came only in part by the bound, garble the line; an
// answer of which nothing came leaves it clean. When the count cannot be trusted (the port was
// closed meanwhile) everything is discarded until the bound: given up when nothing came, and
// the line garbled when anything did. The port must be open.
Link::OwedEnd Link::takeOwed() {
  using Clock = std::chrono::steady_clock;
  LineState &line = port.lineState();
  port.setReceiveWatch(true);
  const int answers = line.owedAnswers;
  const int bytes = line.owedBytes;
  const bool countLost = line.owedCountLost;
  const Clock::time_point begun = Clock::now();
  std::uint64_t seen = port.bytesHeard();
  std::uint64_t came = 0;
  OwedEnd end = OwedEnd::Taken;
  for (;;) {
    port.clearInput();
    came += port.bytesHeard() - seen;
    seen = port.bytesHeard();
    if (!countLost && came >= static_cast<std::uint64_t>(bytes)) {
      end = OwedEnd::Taken;
      break;
    }
    if (port.lineFailed()) {
      end = OwedEnd::PortFailed;
      break;
    }
    if (abort.isSet()) {
      end = OwedEnd::Aborted;
      break;
    }
    if (Clock::now() >= line.owedUntil) {
      end = countLost && came > 0 ? OwedEnd::WaitedOut : OwedEnd::GivenUp;
      break;
    }
    sleepUntil(line.owedUntil);
  }
  if (end == OwedEnd::Aborted) {
    line.owedBytes -= countLost ? 0 : static_cast<int>(came);
  } else if (end == OwedEnd::PortFailed) {
    line.forgiveOwed();
    line.garbled = true;
  } else {
    // Taken: more than the answers. Given up: part of them, or anything when the count was lost.
    const bool garbled =
        end == OwedEnd::Taken ? came > static_cast<std::uint64_t>(bytes) : came > 0;
    if (garbled)
      line.garbled = true;
    line.forgiveOwed();
  }
  if (lcLink().isDebugEnabled()) {
    const auto ms = std::chrono::duration<double, std::milli>(Clock::now() - begun).count();
    const QString how = end == OwedEnd::Taken        ? QStringLiteral("taken")
                        : end == OwedEnd::Aborted    ? QStringLiteral("aborted")
                        : end == OwedEnd::PortFailed ? portFailedText()
                        : end == OwedEnd::WaitedOut  ? QStringLiteral("waited out")
                                                     : QStringLiteral("given up");
    qCDebug(lcLink).noquote().nospace()
        << "owed: " << answers << (answers == 1 ? " answer of " : " answers of ") << bytes
        << " bytes" << (countLost ? " (count lost with a close)" : "") << " " << how << " after "
        << QString::number(ms, 'f', 1) << " ms, " << came << " bytes came";
  }
  return end;
}

// Discards whatever arrives until the line has been quiet for the settle time, and finally
// what waits; Flooded past kSettleBound settle times. Quiet puts the line in step again.
SettleEnd Link::settleQuiet() {
  using Clock = std::chrono::steady_clock;
  const Clock::duration quiet = scaled(settleTime());
  const Clock::time_point begun = Clock::now();
  const Clock::time_point deadline = begun + quiet * kSettleBound;
  Clock::time_point lastArrival = begun;
  std::size_t discarded = 0;
  SettleEnd end = SettleEnd::Quiet;
  for (;;) {
    const int waiting = port.inBufferCount();
    if (port.lineFailed()) {
      end = SettleEnd::Aborted; // settle() throws the port's failure
      break;
    }
    if (waiting > 0) {
      discarded += static_cast<std::size_t>(waiting);
      port.clearInput();
      lastArrival = Clock::now();
    }
    if (abort.isSet()) {
      end = SettleEnd::Aborted;
      break;
    }
    const Clock::time_point now = Clock::now();
    if (now - lastArrival >= quiet) {
      end = SettleEnd::Quiet;
      break;
    }
    if (now >= deadline) {
      end = SettleEnd::Flooded;
      break;
    }
    sleepUntil(std::min(lastArrival + quiet, deadline));
  }
  port.clearInput();
  if (end == SettleEnd::Quiet)
    port.lineState().garbled = false;
  if (lcLink().isDebugEnabled()) {
    const auto ms = std::chrono::duration<double, std::milli>(Clock::now() - begun).count();
    const QString how = end == SettleEnd::Quiet     ? QStringLiteral("quiet")
                        : end == SettleEnd::Flooded ? QStringLiteral("flooded")
                        : port.lineFailed()         ? portFailedText()
                                                    : QStringLiteral("aborted");
    qCDebug(lcLink).noquote().nospace()
        << "settle: " << how << " after " << QString::number(ms, 'f', 1) << " ms, " << discarded
        << " bytes discarded";
  }
  return end;
}

// Sleeps until bytes arrive, `until` comes, an abort signal or wakeUp().
void Link::sleepUntil(std::chrono::steady_clock::time_point until) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
  if (left.count() <= 0)
    return;
  QEventLoop loop;
  QTimer quietTimer;
  quietTimer.setSingleShot(true);
  quietTimer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&quietTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
  QObject::connect(&port, &CommPort::bytesReceived, &loop, &QEventLoop::quit);
  connectWakers(loop, false);
  quietTimer.start(static_cast<int>(left.count()));
  ++gWakeCount;
  sleeping = &loop;
  if (loop.exec() < 0)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  sleeping = nullptr;
}

// "port failed (why)", the words the log gives a failed port in every wait; why: the line's
// failure unless the caller knows better (a port that would not open or write).
QString Link::portFailedText(const std::string &why) const {
  return QStringLiteral("%1 (%2)").arg(
      QString::fromLatin1(outcomeText(ExchangeOutcome::PortFailed)),
      QString::fromStdString(why.empty() ? port.failure() : why));
}

// The echo and the answer apart: a try the radio did not hear (no echo) from one it heard and did
// not answer (the echo whole, the answer short), whatever the window's tick has discarded since.
QString Link::arrivalText(int length) const {
  const std::vector<std::uint8_t> &sent = port.outputSinceMark();
  const std::size_t heard = port.heardSinceMark();
  const std::vector<std::uint8_t> &first = port.firstHeardSinceMark();
  std::size_t echoed = 0;
  while (echoed < sent.size() && echoed < first.size() && first[echoed] == sent[echoed])
    ++echoed;
  QString text = QStringLiteral("echo %1 of %2").arg(echoed).arg(sent.size());
  if (echoed == sent.size()) {
    const auto answerLength = std::max<long long>(0, length - static_cast<long long>(sent.size()));
    text += QStringLiteral(", answer %1 of %2").arg(heard - echoed).arg(answerLength);
  } else if (heard > echoed) {
    text += QStringLiteral(", %1 other bytes").arg(heard - echoed);
  }
  return text;
}

void Link::logExchange(const ExchangeResult &result, int length) const {
  if (!lcLink().isDebugEnabled())
    return;
  const auto ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sentAt).count();
  // The arrival watches of every wait count too: the Link's own, and a window's that waits on
  // its own events (one exchange runs at a time).
  const std::uint64_t wakes = wakesThisExchange + ArrivalWatch::wakeCount() - arrivalWakesAtBegin;
  qCDebug(lcLink).noquote().nospace()
      << QString::fromStdString(frameHead(loggedFrame)) << " (" << loggedFrame.size()
      << " bytes): " << arrivalText(length) << ", "
      << (result.outcome == ExchangeOutcome::PortFailed
              ? portFailedText(result.error)
              : QString::fromLatin1(outcomeText(result.outcome)))
      << ", " << QString::number(ms, 'f', 1) << " ms, " << wakes
      << (wakes == 1 ? " wake-up" : " wake-ups");
}

} // namespace platform
