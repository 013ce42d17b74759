#pragma once
// RawPort: the program's end of the simulated cable for the sim's own tests, as a plain
// descriptor on the slave side of the pseudo-terminal (no Qt), in raw mode.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

class RawPort {
public:
  explicit RawPort(const std::string &path) {
    fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
      throw std::runtime_error("cannot open " + path);
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    ::tcflush(fd, TCIFLUSH);
  }
  ~RawPort() { ::close(fd); }
  RawPort(const RawPort &) = delete;
  RawPort &operator=(const RawPort &) = delete;

  void send(std::string_view text) { send(std::vector<std::uint8_t>(text.begin(), text.end())); }
  void send(const std::vector<std::uint8_t> &bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (put > 0) {
        done += static_cast<std::size_t>(put);
      } else {
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
      }
    }
  }

  // Reads until `count` bytes have come or `timeout` has passed; returns what came.
  std::vector<std::uint8_t> receive(std::size_t count, std::chrono::milliseconds timeout) {
    std::vector<std::uint8_t> got;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (got.size() < count) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0)
        break;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
        continue;
      std::uint8_t buf[512];
      const ssize_t n = ::read(fd, buf, std::min(sizeof buf, count - got.size()));
      if (n > 0)
        got.insert(got.end(), buf, buf + n);
    }
    return got;
  }

  // Everything that arrives until the line has been quiet for `quiet`, or `most` bytes have come.
  std::vector<std::uint8_t> receiveUntilQuiet(std::chrono::milliseconds quiet,
                                              std::size_t most = SIZE_MAX) {
    std::vector<std::uint8_t> got;
    while (got.size() < most) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(quiet.count())) <= 0)
        break;
      std::uint8_t buf[512];
      const ssize_t n = ::read(fd, buf, std::min(sizeof buf, most - got.size()));
      if (n > 0)
        got.insert(got.end(), buf, buf + n);
    }
    return got;
  }

private:
  int fd = -1;
};

} // namespace sim
