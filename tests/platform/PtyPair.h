#pragma once
// A pseudo-terminal for the port tests: the test plays the far end on the master side, the
// port under test opens the slave. A second slave descriptor stays open all the time, so the
// master never sees a hang-up while the port is closed and input sent meanwhile stays queued,
// as on a real line.

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

class PtyPair {
public:
  PtyPair() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
      throw std::runtime_error("no pseudo-terminal");
    slavePath_ = ::ptsname(master_);
    keep_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (keep_ < 0)
      throw std::runtime_error("cannot open " + slavePath_);
    termios tio{};
    ::tcgetattr(keep_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(keep_, TCSANOW, &tio);
  }
  ~PtyPair() {
    if (keep_ >= 0)
      ::close(keep_);
    if (master_ >= 0)
      ::close(master_);
  }
  PtyPair(const PtyPair &) = delete;
  PtyPair &operator=(const PtyPair &) = delete;

  const std::string &slavePath() const { return slavePath_; }
  // The slave descriptor the pair keeps open: it shares the line's settings and input queue
  // with the port under test.
  int keptSlave() const { return keep_; }

  void send(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0)
        done += static_cast<std::size_t>(n);
      else if (n < 0 && errno != EAGAIN && errno != EINTR)
        throw std::runtime_error("write to master failed");
      else
        waitFor(POLLOUT, 100);
    }
  }

  // Everything the port sent, waiting until `count` bytes are there or `timeoutMs` passed.
  std::string receive(std::size_t count, int timeoutMs = 2000) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got.size() < count && std::chrono::steady_clock::now() < end) {
      char buf[256];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n > 0)
        got.append(buf, static_cast<std::size_t>(n));
      else
        waitFor(POLLIN, 10);
    }
    return got;
  }

  // Bytes queued on the slave side and not read by anyone yet.
  int queuedForSlave() const {
    int n = 0;
    ::ioctl(keep_, FIONREAD, &n);
    return n;
  }

  // Waits until the line discipline holds `count` bytes for the slave side.
  bool waitQueued(int count, int timeoutMs = 2000) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (queuedForSlave() < count) {
      if (std::chrono::steady_clock::now() >= end)
        return false;
      ::usleep(1000);
    }
    return true;
  }

  void closeMaster() {
    ::close(master_);
    master_ = -1;
  }

private:
  void waitFor(short events, int ms) {
    pollfd pfd{master_, events, 0};
    ::poll(&pfd, 1, ms);
  }

  int master_ = -1;
  int keep_ = -1;
  std::string slavePath_;
};
