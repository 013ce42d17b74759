#pragma once
// Whole-buffer reads and writes on the pipes between a benchmark and the child process that
// serves its simulated radio.

#include <cstddef>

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

} // namespace bench
