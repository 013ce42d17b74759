#include "tests/sim/PtyLink.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

using Clock = std::chrono::steady_clock;
using Nanos = std::chrono::nanoseconds;

// Paced bytes are released on a grid of this step by default, so a transfer at wire speed
// wakes the thread about a thousand times a second instead of once per byte.
constexpr Nanos kDefaultReleaseTick = std::chrono::milliseconds(1);
// Arrival times kept for pairing an echo with what it echoes; more than any command.
constexpr std::size_t kMaxRemembered = 4096;

std::runtime_error systemError(const std::string &what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

Nanos byteTime(int bytesPerSecond) {
  return Nanos(1'000'000'000LL / bytesPerSecond);
}

// One byte from a radio whose clock runs at `ratio` of its rate.
Nanos radioByteTime(int bytesPerSecond, double ratio) {
  return Nanos(static_cast<Nanos::rep>(1e9 / (bytesPerSecond * ratio)));
}

void setNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
    throw systemError("fcntl");
}

void makeRaw(int fd) {
  termios tio{};
  if (::tcgetattr(fd, &tio) < 0)
    throw systemError("tcgetattr");
  ::cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  if (::tcsetattr(fd, TCSANOW, &tio) < 0)
    throw systemError("tcsetattr");
}

struct Incoming {
  std::uint8_t byte;
  Clock::time_point release;
};

} // namespace

struct PtyLink::Impl {
  int master = -1;
  int ownSlave = -1;
  int stopPipe[2] = {-1, -1};
  std::string slavePath;
  std::string linkPath;
  Clock::time_point epoch = Clock::now();

  std::atomic<int> bytesPerSecond{0};
  std::atomic<Nanos::rep> releaseTick{kDefaultReleaseTick.count()};
  std::atomic<bool> oneByOne{false};
  std::atomic<double> clockRatio{1.0};
  std::atomic<bool> stopped{false};
  std::atomic<std::uint64_t> fromProgram{0};
  std::atomic<std::uint64_t> toProgram{0};
  // Bytes still to go before the hang-up (-1: none planned), the pause before it, and whether
  // it has happened.
  std::atomic<std::int64_t> bytesBeforeHangUp{-1};
  std::atomic<Nanos::rep> hangUpPause{0};
  std::atomic<bool> hungUp{false};

  // Input side: bytes taken from the master with the time each becomes readable.
  std::mutex inMutex;
  std::deque<Incoming> pending;
  Clock::time_point lastRelease{};
  // For each byte the radio has read since its last plain write, how long after it came in
  // the radio got to see it.
  std::deque<Nanos> readSinceWrite;

  // Output side: serialises writers; the time the last byte sent has fully left.
  std::mutex outMutex;
  Clock::time_point lastDeparture{};

  ~Impl() { closeAll(); }

  void open();
  void closeAll();
  void hangUpNow();
  std::size_t allowedBeforeHangUp(std::size_t n);
  void removeOwnLink();

  Clock::time_point tickFloor(Clock::time_point t) const;
  Clock::time_point tickCeil(Clock::time_point t) const;
  void drainMaster();
  bool waitUntil(Clock::time_point wake, bool watchMaster);
  void writeNow(const std::uint8_t *bytes, std::size_t n);
  std::vector<Clock::time_point> departures(std::size_t n, int bps, bool echo);
  void send(const std::uint8_t *bytes, std::size_t n, bool echo);
};

void PtyLink::Impl::open() {
  if (::pipe(stopPipe) < 0)
    throw systemError("pipe");
  master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0)
    throw systemError("posix_openpt");
  if (::grantpt(master) < 0 || ::unlockpt(master) < 0)
    throw systemError("grantpt/unlockpt");
  char name[256];
  if (::ptsname_r(master, name, sizeof name) != 0)
    throw systemError("ptsname_r");
  slavePath = name;
  // Holding a slave descriptor keeps the master free of hang-ups while no program has the
  // port open, and fixes raw mode before the first program arrives.
  ownSlave = ::open(name, O_RDWR | O_NOCTTY);
  if (ownSlave < 0)
    throw systemError("open " + slavePath);
  makeRaw(ownSlave);
  setNonBlocking(master);
  setNonBlocking(stopPipe[0]);
  setNonBlocking(stopPipe[1]);
}

// Removes the link this object made, unless someone has pointed it elsewhere since.
void PtyLink::Impl::removeOwnLink() {
  if (linkPath.empty())
    return;
  char target[512];
  const ssize_t len = ::readlink(linkPath.c_str(), target, sizeof target - 1);
  if (len >= 0 && std::string(target, static_cast<std::size_t>(len)) == slavePath)
    ::unlink(linkPath.c_str());
  linkPath.clear();
}

void PtyLink::Impl::closeAll() {
  removeOwnLink();
  for (int *fd : {&ownSlave, &master, &stopPipe[0], &stopPipe[1]}) {
    if (*fd >= 0)
      ::close(*fd);
    *fd = -1;
  }
}

Clock::time_point PtyLink::Impl::tickFloor(Clock::time_point t) const {
  const Nanos tick(releaseTick.load());
  return epoch + (t - epoch) / tick * tick;
}

Clock::time_point PtyLink::Impl::tickCeil(Clock::time_point t) const {
  const auto floor = tickFloor(t);
  return floor == t ? t : floor + Nanos(releaseTick.load());
}

// Moves whatever the program has sent into `pending`, stamping each byte with the time it
// has fully crossed the wire.
void PtyLink::Impl::drainMaster() {
  std::uint8_t buf[4096];
  for (;;) {
    const ssize_t got = ::read(master, buf, sizeof buf);
    if (got <= 0)
      return; // EAGAIN: nothing more for now
    const int bps = bytesPerSecond.load();
    const auto now = Clock::now();
    std::lock_guard lock(inMutex);
    for (ssize_t i = 0; i < got; ++i) {
      Clock::time_point release = now;
      if (bps > 0) {
        release = std::max(now, lastRelease) + byteTime(bps);
        lastRelease = release;
      }
      pending.push_back({buf[i], release});
    }
    fromProgram += static_cast<std::uint64_t>(got);
  }
}

// Sleeps until `wake`, or until the program sends something (when watchMaster), or stop().
// Returns false when stopped.
bool PtyLink::Impl::waitUntil(Clock::time_point wake, bool watchMaster) {
  // Timed sleeps of the serving thread end to the microsecond: the system's default slack of
  // 50 us would hand every paced reply over late.
  static thread_local const bool tightTimers = ::prctl(PR_SET_TIMERSLACK, 1000UL) == 0;
  (void)tightTimers;
  pollfd fds[2] = {{stopPipe[0], POLLIN, 0}, {master, POLLIN, 0}};
  const auto left = std::max(Nanos(0), std::chrono::duration_cast<Nanos>(wake - Clock::now()));
  const timespec ts{static_cast<time_t>(left.count() / 1'000'000'000),
                    static_cast<long>(left.count() % 1'000'000'000)};
  ::ppoll(fds, watchMaster ? 2 : 1, &ts, nullptr);
  // A master in trouble would wake every poll at once; sleep out the time instead.
  if (watchMaster && (fds[1].revents & (POLLHUP | POLLERR)) && !(fds[1].revents & POLLIN))
    return waitUntil(wake, false);
  return !stopped.load();
}

// The master side goes: its descriptor is replaced by /dev/null in one step, so the serving
// thread, which may be using the number right now, never meets a closed or reused descriptor.
// The program's side sees the hang-up as soon as the last master reference is gone.
void PtyLink::Impl::hangUpNow() {
  if (hungUp.exchange(true))
    return;
  stopped = true;
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, master);
    ::close(null);
  }
  if (ownSlave >= 0) {
    ::close(ownSlave);
    ownSlave = -1;
  }
  const char one = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(stopPipe[1], &one, 1);
}

// How many of `n` bytes about to be written may still go before a planned hang-up; hangs up
// (after its pause) once none may.
std::size_t PtyLink::Impl::allowedBeforeHangUp(std::size_t n) {
  const std::int64_t left = bytesBeforeHangUp.load();
  if (left < 0)
    return n;
  const auto allowed = static_cast<std::size_t>(std::min<std::int64_t>(left, n));
  bytesBeforeHangUp = left - static_cast<std::int64_t>(allowed);
  return allowed;
}

// Hands bytes to the pseudo-terminal, waiting for room when its buffer is full.
void PtyLink::Impl::writeNow(const std::uint8_t *bytes, std::size_t n) {
  const std::size_t allowed = allowedBeforeHangUp(n);
  const bool hangUpAfterThese = allowed < n || bytesBeforeHangUp.load() == 0;
  n = allowed;
  while (n > 0 && !stopped.load()) {
    const ssize_t put = ::write(master, bytes, n);
    if (put > 0) {
      bytes += put;
      n -= static_cast<std::size_t>(put);
      toProgram += static_cast<std::uint64_t>(put);
      continue;
    }
    if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
      return; // the link is gone; the program sees silence
    pollfd fds[2] = {{stopPipe[0], POLLIN, 0}, {master, POLLOUT, 0}};
    ::poll(fds, 2, 100);
  }
  if (hangUpAfterThese && !hungUp.load()) {
    const Nanos pause(hangUpPause.load());
    if (pause > Nanos(0) && !waitUntil(Clock::now() + pause, false))
      return;
    hangUpNow();
  }
}

// When each of n bytes about to be written has fully left. A byte leaves one byte time after
// the previous one, and not before its cause has come in: for a plain write the last byte
// read, for an echo the byte it echoes. The radio sees its input late (see readByte); it is
// taken to have seen each byte the moment it came in and to have spent the same time since,
// so a prompt answer follows its cause at once and a deliberate pause keeps its length.
std::vector<Clock::time_point> PtyLink::Impl::departures(std::size_t n, int bps, bool echo) {
  const auto now = Clock::now();
  std::vector<Clock::time_point> out(n);
  std::lock_guard lock(inMutex);
  const std::size_t k = readSinceWrite.size();
  auto previous = lastDeparture;
  for (std::size_t i = 0; i < n; ++i) {
    Clock::time_point cause = now;
    if (k > 0) {
      // An echo of n bytes echoes the last n bytes read, one for one.
      const std::size_t paired = echo && n <= k ? k - n + i : k - 1;
      cause = now - readSinceWrite[paired];
    }
    previous = std::max(previous, cause) + radioByteTime(bps, clockRatio.load());
    out[i] = previous;
  }
  // An answer may follow an echo at once, caused by the same input; after a plain write the
  // radio has answered what it read.
  if (!echo)
    readSinceWrite.clear();
  return out;
}

// Hands the bytes over as their departure times come, a batch per tick of the grid.
void PtyLink::Impl::send(const std::uint8_t *bytes, std::size_t n, bool echo) {
  if (n == 0 || stopped.load())
    return;
  std::lock_guard lock(outMutex);
  const int bps = bytesPerSecond.load();
  if (bps <= 0) {
    if (!echo) {
      std::lock_guard inLock(inMutex);
      readSinceWrite.clear();
    }
    writeNow(bytes, n);
    lastDeparture = Clock::now();
    return;
  }
  const auto due = departures(n, bps, echo);
  const bool single = oneByOne.load();
  std::size_t sent = 0;
  while (sent < n) {
    const auto now = Clock::now();
    std::size_t ready = sent;
    while (ready < n && due[ready] <= now && (!single || ready == sent))
      ++ready;
    if (ready > sent) {
      writeNow(bytes + sent, ready - sent);
      sent = ready;
      continue;
    }
    // Wake on the grid to release a batch, but never before the next byte is due and never
    // after the last one is, so a reply ends at its exact time.
    const auto wake =
        single ? due[sent] : std::max(due[sent], std::min(tickCeil(now + Nanos(1)), due.back()));
    if (!waitUntil(wake, false))
      break;
  }
  lastDeparture = stopped.load() ? Clock::now() : due.back();
}

// When open() throws, the destroyed Impl closes whatever it had opened.
PtyLink::PtyLink() : d(std::make_unique<Impl>()) {
  d->open();
}

PtyLink::~PtyLink() = default;

const std::string &PtyLink::slavePath() const {
  return d->slavePath;
}

void PtyLink::linkAs(const std::string &linkPath) {
  d->removeOwnLink();
  struct stat st {};
  if (::lstat(linkPath.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode))
      throw std::runtime_error(linkPath + " exists and is not a link");
    ::unlink(linkPath.c_str());
  }
  if (::symlink(d->slavePath.c_str(), linkPath.c_str()) < 0)
    throw systemError("symlink " + linkPath);
  d->linkPath = linkPath;
}

void PtyLink::setPacing(int bytesPerSecond) {
  d->bytesPerSecond = std::max(0, bytesPerSecond);
}

int PtyLink::pacing() const {
  return d->bytesPerSecond.load();
}

void PtyLink::setReleaseInterval(std::chrono::microseconds interval) {
  d->releaseTick = std::max(Nanos(std::chrono::microseconds(100)), Nanos(interval)).count();
}

void PtyLink::setByteByByte(bool on) {
  d->oneByOne = on;
}

bool PtyLink::byteByByte() const {
  return d->oneByOne.load();
}

std::chrono::microseconds PtyLink::releaseInterval() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(Nanos(d->releaseTick.load()));
}

void PtyLink::setRadioClock(double ratio) {
  constexpr double kSlowest = 0.5;
  constexpr double kFastest = 2.0;
  d->clockRatio = std::clamp(ratio, kSlowest, kFastest);
}

double PtyLink::radioClock() const {
  return d->clockRatio.load();
}

std::chrono::nanoseconds PtyLink::sentByteTime() const {
  const int bps = d->bytesPerSecond.load();
  return bps > 0 ? radioByteTime(bps, d->clockRatio.load()) : Nanos(0);
}

std::optional<std::uint8_t> PtyLink::readByte(std::chrono::milliseconds timeout) {
  return readByteUntil(Clock::now() + timeout);
}

bool PtyLink::sleepUntil(Clock::time_point deadline) {
  while (Clock::now() < deadline)
    if (!d->waitUntil(deadline, false))
      return false;
  return !d->stopped.load();
}

std::optional<std::uint8_t> PtyLink::readByteUntil(Clock::time_point deadline) {
  for (;;) {
    if (d->stopped.load())
      return std::nullopt;
    d->drainMaster();
    const auto now = Clock::now();
    const int bps = d->bytesPerSecond.load();
    Clock::time_point wake = deadline;
    {
      std::lock_guard lock(d->inMutex);
      if (!d->pending.empty()) {
        const Incoming next = d->pending.front();
        // Paced input shows up a tick at a time, and a byte only once an echo of it could
        // have crossed the wire too, so echoing what was read never has to wait. The end of
        // what the program has sent (usually a command's CR) shows up at its exact time, so
        // the answer to it is not held back by the grid.
        const Nanos oneByte = bps > 0 ? byteTime(bps) : Nanos(0);
        const auto visible = next.release + oneByte;
        const auto endVisible = d->pending.back().release + oneByte;
        if (bps <= 0 || visible <= d->tickFloor(now) || endVisible <= now) {
          d->pending.pop_front();
          d->readSinceWrite.push_back(
              std::max(Nanos(0), std::chrono::duration_cast<Nanos>(now - next.release)));
          if (d->readSinceWrite.size() > kMaxRemembered)
            d->readSinceWrite.pop_front();
          return next.byte;
        }
        wake = std::min({wake, d->tickCeil(visible), endVisible});
      }
    }
    if (now >= deadline)
      return std::nullopt;
    if (!d->waitUntil(wake, true))
      return std::nullopt;
  }
}

void PtyLink::write(const std::vector<std::uint8_t> &bytes) {
  write(bytes.data(), bytes.size());
}

void PtyLink::write(const std::uint8_t *bytes, std::size_t n) {
  d->send(bytes, n, false);
}

void PtyLink::echo(const std::uint8_t *bytes, std::size_t n) {
  d->send(bytes, n, true);
}

void PtyLink::discardInput() {
  d->drainMaster();
  std::lock_guard lock(d->inMutex);
  d->pending.clear();
}

void PtyLink::stop() {
  d->stopped = true;
  const char one = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(d->stopPipe[1], &one, 1);
}

bool PtyLink::stopped() const {
  return d->stopped.load();
}

void PtyLink::hangUpAfter(std::size_t bytes, std::chrono::milliseconds after) {
  d->hangUpPause = Nanos(after).count();
  d->bytesBeforeHangUp = static_cast<std::int64_t>(bytes);
}

void PtyLink::hangUp() {
  d->hangUpNow();
}

bool PtyLink::hungUp() const {
  return d->hungUp.load();
}

std::uint64_t PtyLink::bytesFromProgram() const {
  return d->fromProgram.load();
}

std::uint64_t PtyLink::bytesToProgram() const {
  return d->toProgram.load();
}

} // namespace sim
