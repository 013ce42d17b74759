#pragma once
// What a benchmark and the child processes that serve its simulated radio or run its minimal
// client share: the start of such a child with a pipe each way, whole-buffer reads and writes on
// those pipes, a string sent as its length and bytes, and the CPU time of the calling process.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

inline bool writeAll(int fd, const void *data, std::size_t n) {
  const auto *p = static_cast<const char *>(data);
  while (n > 0) {
    const ssize_t put = ::write(fd, p, n);
    if (put <= 0)
      return false;
    p += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

inline bool readAll(int fd, void *data, std::size_t n) {
  auto *p = static_cast<char *>(data);
  while (n > 0) {
    const ssize_t got = ::read(fd, p, n);
    if (got <= 0)
      return false;
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

inline bool writeString(int fd, const std::string &s) {
  const auto len = static_cast<std::uint32_t>(s.size());
  return writeAll(fd, &len, sizeof len) && writeAll(fd, s.data(), s.size());
}

inline bool readString(int fd, std::string &s) {
  std::uint32_t len = 0;
  if (!readAll(fd, &len, sizeof len))
    return false;
  s.resize(len);
  return readAll(fd, s.data(), len);
}

// A child process with a pipe each way between it and this one.
struct ChildProcess {
  pid_t pid = -1;
  int in = -1;  // what the child sends
  int out = -1; // to the child

  // Forks; the child runs `serve(toParent, fromParent)` and then ends at once, without running
  // what this process would run at its exit. Start children before anything else runs threads.
  template <typename Serve> bool start(Serve serve) {
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0)
      return false;
    pid = ::fork();
    if (pid < 0)
      return false;
    if (pid == 0) {
      ::close(up[0]);
      ::close(down[1]);
      serve(up[1], down[0]);
      std::_Exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    in = up[0];
    out = down[1];
    return true;
  }
  // Waits for the child's end (once it has been told to end).
  void wait() {
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
  }
};

inline double seconds(const timeval &t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// CPU time of this process: user and system together, or the system part alone.
inline double cpuSeconds(bool systemOnly = false) {
  rusage use{};
  ::getrusage(RUSAGE_SELF, &use);
  return seconds(use.ru_stime) + (systemOnly ? 0.0 : seconds(use.ru_utime));
}

} // namespace bench
