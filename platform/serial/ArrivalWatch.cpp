#include "platform/serial/ArrivalWatch.h"

#include "platform/serial/CommPort.h"
#include "platform/serial/ReadWatch.h"
#include "platform/ui/Timer.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include <sys/timerfd.h>
#include <unistd.h>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

std::uint64_t gWakeCount = 0;
std::uint64_t gBlockedWakeCount = 0;
std::vector<ArrivalWatch::Completion> *gCompletions = nullptr;

// Without a blocked wait to be had (no descriptor to block on), how long after its last byte can
// have crossed the line the watch looks. The far end's hand-over and the system's own buffer work
// often take a little longer; the few bytes still missing then end the wait as they arrive.
constexpr std::chrono::microseconds kLookAfter{30};
// How much earlier than the event loop has lately been late the watch ends a sleep before the
// end of a reply, and the bounds of that lead: the least covers a loop on a quiet machine, the
// most keeps the window from being held for long on a machine so busy that it hands sleeps over
// later still (the reply then just waits to be taken).
constexpr std::chrono::microseconds kLeadMargin{60};
constexpr std::chrono::microseconds kLeastLead{120};
constexpr std::chrono::microseconds kMostLead{1500};
// A blocked wait gives up this long after the reply should have been whole: bytes later than
// that are late, not on their way, and are watched for from the event loop.
constexpr std::chrono::microseconds kBlockPastEnd{1500};
// The last bytes of a reply are left to their arrival: a sleep for them would as often end just
// before them as just after.
constexpr int kTailBytes = 3;
// Bytes still missing once the whole reply should be in are late, not on the wire: the far end or
// the system hands them over later than the line's pace allows, most often as one batch. Up to
// this many are waited for as they arrive; a sleep for their wire time would only lengthen the
// exchange.
constexpr int kLateBytes = 8;
// A paced line is watched for its first arrival again every so many exchanges.
constexpr int kProbeEvery = 8;
// A far end whose clock runs a little slow (a radio's crystal off by a percent) sends every reply
// a little longer than the baud rate says; the watch would wake well before its last bytes and
// hold the window for them. So every reply it sleeps for tells how long the line took: one that
// is whole at the wake-up took no longer than the rate says, one whose end the watch sees arrive
// took that long (which also holds the system's hand-over, and a byte time rounded up). Once it
// has seen a few replies, the watch reckons with the shortest of them (a late reply teaches it
// nothing, one on time undoes it), within this much either way: anything slower is a late
// reply, not a slow clock.
constexpr double kMostStretch = 1.03;
// Bytes a line can seem to carry beyond its rate: the first byte of a reply is counted from
// the start of the command, and both ends round.
constexpr int kCarrySlack = 2;

timespec monotonicTime(Clock::time_point t) {
  // steady_clock is the monotonic clock, which a timer descriptor counts in too.
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch());
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(ns.count() / 1'000'000'000);
  ts.tv_nsec = static_cast<long>(ns.count() % 1'000'000'000);
  return ts;
}

} // namespace

ArrivalWatch::ArrivalWatch(CommPort &p, QObject *parent) : QObject(parent), port(p) {
  timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (timerFd >= 0) {
    timerNotifier = new QSocketNotifier(timerFd, QSocketNotifier::Read, this);
    connect(timerNotifier, &QSocketNotifier::activated, this, [this] {
      std::uint64_t expirations = 0;
      if (::read(timerFd, &expirations, sizeof expirations) != sizeof expirations)
        return; // disarmed meanwhile
      armed = false;
      look(Look::Sleep);
    });
  }
  arrivals = connect(&port, &CommPort::bytesReceived, this, [this] { look(Look::Arrival); });
}

ArrivalWatch::~ArrivalWatch() {
  disconnect(arrivals);
  stop();
  delete timerNotifier;
  if (timerFd >= 0)
    ::close(timerFd);
}

std::uint64_t ArrivalWatch::wakeCount() {
  return gWakeCount;
}

std::uint64_t ArrivalWatch::blockedWakeCount() {
  return gBlockedWakeCount;
}

void ArrivalWatch::recordCompletions(std::vector<Completion> *into) {
  gCompletions = into;
}

void ArrivalWatch::watch(int count) {
  target = count;
  nearEnd = false;
  seen = 0;
  sleptLonger = false;
  running = true;
  if (port.byteTime() != paceByteTime || port.commPort() != pacePort) {
    pace = Pace::Unknown;
    forgetStretch();
    paceByteTime = port.byteTime();
    pacePort = port.commPort();
  }
  look(Look::Start);
}

void ArrivalWatch::handOverLastWait() {
  handsOver = true;
}

void ArrivalWatch::awaitNearEnd() {
  if (!nearEnd)
    return;
  nearEnd = false;
  look(Look::Near);
}

void ArrivalWatch::stop() {
  nearEnd = false;
  if (!running)
    return;
  running = false;
  disarm();
  port.setReceiveWatch(true);
}

void ArrivalWatch::look(Look why) {
  if (!running)
    return;
  if (why == Look::Arrival || why == Look::Sleep)
    ++gWakeCount;
  auto now = Clock::now();
  if (why == Look::Sleep)
    learnLateness(now - sleepEnd);
  int have = port.inBufferCount();
  // A line that has failed will never make the reply whole: the watch is over, and the port's
  // lineLost tells the owner.
  if (port.lineFailed()) {
    stop();
    return;
  }
  const auto byteTime = port.byteTime();
  // Nothing can be whole before every byte of the reply has crossed, the first of them one byte
  // after the command's first.
  const auto whole = port.outputTime() + byteTime * (target + 1);

  if (why == Look::Arrival || (why == Look::Start && have > 0))
    learn(have, now);
  // When the missing bytes can be in: on schedule, at the reply's end as the line's pace and the
  // far end's clock say; once that has passed, by their wire time, or as they come when only a
  // few are late (they most often come as one batch).
  const auto onTime = stretched(whole);
  const auto restEnd = now < onTime                 ? onTime
                       : target - have > kLateBytes ? now + byteTime * (target - have)
                                                    : now;
  // A paced reply whose end is that near is waited out blocked on the port.
  const bool blocks =
      have < target && why != Look::Start && pace == Pace::Paced && restEnd - now <= lead();
  if (blocks && portReader()) {
    if (handsOver && why != Look::Near) {
      // The owner's event loop unwinds first, while the last bytes are still on their way.
      nearEnd = true;
      emit nearlyArrived();
      return;
    }
    have = awaitRest(restEnd);
    now = Clock::now();
    if (port.lineFailed()) {
      stop();
      return;
    }
  }
  if (have >= target) {
    const auto wire = byteTime * (target + 1);
    if (pace == Pace::Paced && (why == Look::Arrival || blocks))
      learnStretch(now - port.outputTime(), wire); // its end arrived as the watch looked on
    else if (pace == Pace::Paced && why == Look::Sleep && !sleptLonger)
      learnStretch(wire, wire); // whole at the rate's time
    if (gCompletions)
      gCompletions->push_back({port.outputTime(), now, target});
    stop();
    // Told from the event loop, which has run through what was pending (a watch that ends as
    // it starts was not).
    if (why != Look::Start)
      noteEventLoopRan();
    emit arrived();
    return;
  }

  if (why == Look::Start && have == 0) {
    if (pace == Pace::Paced && probeIn > 0) {
      --probeIn;
      seen = 0;
      sleptLonger = onTime > whole;
      sleepUntilNear(onTime, now);
      return;
    }
    if (pace == Pace::Paced)
      probeIn = kProbeEvery; // this exchange watches its first arrival
    seen = 0;
    watchPort();
    return;
  }

  // The line moved since the last look (or this is its first arrival): sleep for the rest,
  // unless only its last bytes are missing, the reply is late already, or the line hands
  // replies over faster than its rate; then their arrival ends the wait soonest. A line that
  // stayed silent over a whole sleep or a blocked wait is watched for its next arrival.
  const bool moved = (why != Look::Sleep || have > seen) && !blocks;
  seen = have;
  sleptLonger = false;
  if (moved && pace == Pace::Paced && portReader()) {
    sleepUntilNear(restEnd, now);
    return;
  }
  const bool late = now >= whole;
  if (moved && pace != Pace::Unpaced && target - have > (late ? kLateBytes : kTailBytes))
    sleepUntil(now + byteTime * (target - have) + kLookAfter);
  else
    watchPort();
}

void ArrivalWatch::learn(int have, Clock::time_point now) {
  const auto elapsed = now - port.outputTime();
  const auto carried = elapsed / port.byteTime() + kCarrySlack;
  if (have > carried) {
    pace = Pace::Unpaced;
  } else if (have < target) {
    if (pace != Pace::Paced)
      probeIn = kProbeEvery;
    pace = Pace::Paced;
  }
}

void ArrivalWatch::learnStretch(Clock::duration took, Clock::duration wire) {
  const double stretch = std::chrono::duration<double>(took) / wire;
  if (stretch > kMostStretch)
    return;
  stretches[stretchNext] = std::max(1.0 / kMostStretch, stretch);
  stretchNext = (stretchNext + 1) % kStretchSamples;
  stretchCount = std::min(stretchCount + 1, kStretchSamples);
}

void ArrivalWatch::forgetStretch() {
  stretchCount = 0;
  stretchNext = 0;
}

// The moment the reply can be whole at the line's rate, moved by what the last replies have shown:
// the earliest the line has lately been seen to hand a whole reply over. The blocked wait for the
// last bytes begins a lead before it, so a reply that takes longer (the far end's own jitter, the
// system's hand-over) is waited out blocked, not slept through.
Clock::time_point ArrivalWatch::stretched(Clock::time_point whole) const {
  if (stretchCount < kStretchSamples)
    return whole;
  const double stretch = *std::min_element(stretches.begin(), stretches.end());
  const auto wire = whole - port.outputTime();
  return port.outputTime() + std::chrono::duration_cast<Clock::duration>(wire * stretch);
}

// Sleeps until the reply can be whole at `end`: with a blocked wait to be had, until the lead
// before it, so that the wait for its last bytes has begun when they come.
void ArrivalWatch::sleepUntilNear(Clock::time_point end, Clock::time_point now) {
  if (portReader())
    sleepUntil(std::max(end - lead(), now));
  else
    sleepUntil(std::max(end, now) + kLookAfter);
}

// Waits blocked on the port until the whole reply waits, or kBlockPastEnd after `end`; returns
// the bytes waiting. The port's receive watch is off meanwhile, so the bytes taken in raise no
// signal of their own: the watch's own arrived() tells of them. The bound holds whatever the
// descriptor says: a line that hangs up reports input ready for ever and delivers nothing, so
// a report with nothing to read asks the port whether its line has failed.
int ArrivalWatch::awaitRest(Clock::time_point end) {
  disarm();
  port.setReceiveWatch(false);
  const auto bound = end + kBlockPastEnd;
  int have = port.inBufferCount();
  while (have < target && reader && !port.lineFailed() && Clock::now() < bound) {
    const ReadWatch::Input ready = reader->waitForInput(bound);
    if (ready == ReadWatch::Input::Deadline)
      break;
    ++gBlockedWakeCount;
    const int before = have;
    have = port.inBufferCount();
    if ((ready == ReadWatch::Input::HungUp || have == before) && port.checkLine())
      break;
  }
  return have;
}

ReadWatch *ArrivalWatch::portReader() {
  if (!reader)
    reader = ReadWatch::of(port);
  return reader && reader->socket() >= 0 ? reader.data() : nullptr;
}

// How long before the end of a reply a sleep ends: the second latest of the last few sleeps'
// hand-overs (one odd delay is left out), and a margin for the look itself.
Clock::duration ArrivalWatch::lead() const {
  if (latenessCount == 0)
    return kMostLead / 4;
  Clock::duration latest{}, second{};
  for (int i = 0; i < latenessCount; ++i) {
    const Clock::duration late = latenesses[static_cast<std::size_t>(i)];
    if (late > latest) {
      second = latest;
      latest = late;
    } else if (late > second) {
      second = late;
    }
  }
  const Clock::duration typical = latenessCount > 1 ? second : latest;
  return std::clamp<Clock::duration>(typical + kLeadMargin, kLeastLead, kMostLead);
}

void ArrivalWatch::learnLateness(Clock::duration late) {
  latenesses[latenessNext] = std::max(Clock::duration::zero(), late);
  latenessNext = (latenessNext + 1) % kLatenessSamples;
  latenessCount = std::min(latenessCount + 1, kLatenessSamples);
}

void ArrivalWatch::sleepUntil(Clock::time_point deadline) {
  sleepEnd = deadline;
  itimerspec expiry{};
  expiry.it_value = monotonicTime(deadline);
  if (expiry.it_value.tv_sec == 0 && expiry.it_value.tv_nsec == 0)
    expiry.it_value.tv_nsec = 1; // zero would disarm
  if (timerFd >= 0 && ::timerfd_settime(timerFd, TFD_TIMER_ABSTIME, &expiry, nullptr) == 0) {
    armed = true;
    port.setReceiveWatch(false);
    return;
  }
  // No timer to be had: watch the port instead, which is never wrong, only busier.
  watchPort();
}

void ArrivalWatch::watchPort() {
  disarm();
  port.setReceiveWatch(true);
}

void ArrivalWatch::disarm() {
  if (armed) {
    armed = false;
    const itimerspec off{};
    // Also clears an expiry not yet read.
    (void)::timerfd_settime(timerFd, 0, &off, nullptr);
  }
}

} // namespace platform
