#include "platform/serial/ArrivalWatch.h"

#include "platform/serial/CommPort.h"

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
std::vector<ArrivalWatch::Completion> *gCompletions = nullptr;

// How long after its last byte can have crossed the line the watch looks. The far end's hand-over
// and the system's own buffer work often take a little longer; the few bytes still missing then
// end the wait as they arrive.
constexpr std::chrono::microseconds kLookAfter{30};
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
// a little longer than the baud rate says; the watch would wake before its last bytes and then
// once more for each of them. So every reply it sleeps for at the baud rate tells how long the
// line took: one that is whole at the wake-up took no longer than the rate says, one whose end
// the watch sees arrive took that long. Once most of the last few replies took longer, the watch
// sleeps longer by the second longest of them (one late reply teaches it nothing, two on time
// undo it), up to this much: anything slower is a late reply, not a slow clock.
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

void ArrivalWatch::recordCompletions(std::vector<Completion> *into) {
  gCompletions = into;
}

void ArrivalWatch::watch(int count) {
  target = count;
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

void ArrivalWatch::stop() {
  if (!running)
    return;
  running = false;
  disarm();
  port.setReceiveWatch(true);
}

void ArrivalWatch::look(Look why) {
  if (!running)
    return;
  if (why != Look::Start)
    ++gWakeCount;
  const auto now = Clock::now();
  const int have = port.inBufferCount();
  const auto byteTime = port.byteTime();
  // Nothing can be whole before every byte of the reply has crossed, the first of them one byte
  // after the command's first.
  const auto whole = port.outputTime() + byteTime * (target + 1);

  if (why == Look::Arrival || (why == Look::Start && have > 0))
    learn(have, now);
  if (have >= target) {
    const auto wire = byteTime * (target + 1);
    if (pace == Pace::Paced && why == Look::Arrival)
      learnStretch(now - port.outputTime(), wire); // its end arrived as the watch looked on
    else if (pace == Pace::Paced && why == Look::Sleep && !sleptLonger)
      learnStretch(wire, wire); // whole at the rate's time
    if (gCompletions)
      gCompletions->push_back({port.outputTime(), now, target});
    stop();
    emit arrived();
    return;
  }

  if (why == Look::Start && have == 0) {
    if (pace == Pace::Paced && probeIn > 0) {
      --probeIn;
      seen = 0;
      const auto deadline = stretched(whole);
      sleptLonger = deadline > whole;
      sleepUntil(std::max(deadline, now) + kLookAfter);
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
  // stayed silent over a whole sleep is watched for its next arrival.
  const bool moved = why != Look::Sleep || have > seen;
  seen = have;
  const bool late = now >= whole;
  sleptLonger = false;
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
  stretches[stretchNext] = std::max(1.0, stretch);
  stretchNext = (stretchNext + 1) % kStretchSamples;
  stretchCount = std::min(stretchCount + 1, kStretchSamples);
}

void ArrivalWatch::forgetStretch() {
  stretchCount = 0;
  stretchNext = 0;
}

// The moment the reply can be whole at the line's rate, moved later by what the far end's clock
// has shown of late. Every probe (which watches the first arrival, then sleeps at the rate) tells
// again how long the line takes, so the stretch follows a clock that comes back to its rate.
Clock::time_point ArrivalWatch::stretched(Clock::time_point whole) const {
  if (stretchCount < kStretchSamples)
    return whole;
  // The second longest: one late reply is left out, and the far end's own jitter (a good part of
  // the stretch) is slept through rather than woken for.
  std::array<double, kStretchSamples> sorted = stretches;
  std::sort(sorted.begin(), sorted.end());
  const double stretch = sorted[kStretchSamples - 2];
  if (stretch <= 1.0)
    return whole;
  const auto wire = whole - port.outputTime();
  return port.outputTime() + std::chrono::duration_cast<Clock::duration>(wire * stretch);
}

void ArrivalWatch::sleepUntil(Clock::time_point deadline) {
  itimerspec expiry{};
  expiry.it_value = monotonicTime(deadline);
  if (expiry.it_value.tv_sec == 0 && expiry.it_value.tv_nsec == 0)
    expiry.it_value.tv_nsec = 1; // zero would disarm
  if (timerFd >= 0 && ::timerfd_settime(timerFd, TFD_TIMER_ABSTIME, &expiry, nullptr) == 0) {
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
  if (timerFd >= 0) {
    const itimerspec off{};
    // Also clears an expiry not yet read.
    (void)::timerfd_settime(timerFd, 0, &off, nullptr);
  }
}

} // namespace platform
