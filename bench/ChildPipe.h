#pragma once
// What a benchmark and the child process that serves its simulated radio share: whole-buffer
// reads and writes on the pipes between them, a string sent as its length and bytes, and the
// CPU time of the calling process.

#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/resource.h>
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
