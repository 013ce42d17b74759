#pragma once
// Files that a reader or a writer must not be caught by: a FIFO that hands a well-formed file to
// any reader that waits for it, a file far larger than it takes room on the disk, and a limit on
// the size of the files the process writes, which fails a write as a full disk does.

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// A FIFO at `path` whose writer gives `content` to the first reader that opens it and waits. A
// reader that opens it without waiting and closes it again may leave the content unread. So a
// reader that wrongly opens a FIFO and reads it gets a good file, and shows it.
class FifoFeeder {
public:
  FifoFeeder(const std::string &path, std::string content)
      : path_(path), oldPipeHandler_(std::signal(SIGPIPE, SIG_IGN)) {
    made_ = ::mkfifo(path.c_str(), 0600) == 0;
    if (made_)
      writer_ = std::thread([this, content = std::move(content)] { feed(content); });
  }
  ~FifoFeeder() {
    stop_ = true;
    if (writer_.joinable())
      writer_.join();
    std::signal(SIGPIPE, oldPipeHandler_);
  }
  FifoFeeder(const FifoFeeder &) = delete;
  FifoFeeder &operator=(const FifoFeeder &) = delete;

  bool made() const { return made_; }

private:
  void feed(const std::string &content) {
    while (!stop_) {
      // Opening for writing without waiting succeeds only while a reader has the FIFO open.
      const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      ::fcntl(fd, F_SETFL, 0);
      // One write of less than a pipe's atomic size: a reader sees all of it or none. It fails
      // (SIGPIPE is ignored) when the reader has gone already.
      [[maybe_unused]] const ssize_t n = ::write(fd, content.data(), content.size());
      ::close(fd);
      return;
    }
  }

  std::string path_;
  void (*oldPipeHandler_)(int);
  bool made_ = false;
  std::atomic<bool> stop_{false};
  std::thread writer_;
};

// A file of `size` bytes that takes no room on the disk: it holds `head`, then zeros.
inline bool makeSparseFile(const std::string &path, const std::string &head, off_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;
  const bool ok = ::write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
                  ::ftruncate(fd, size) == 0;
  return ::close(fd) == 0 && ok;
}

// While it lives, the process may write no file beyond `bytes`: a write past that fails, and
// the kernel sends SIGXFSZ, which ends the process unless it is ignored. Only the soft limit is
// lowered, so the old one comes back.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    struct rlimit limit = old_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old_); }
  FileSizeLimit(const FileSizeLimit &) = delete;
  FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
  struct rlimit old_ {};
};

// Runs `run` while the process may write no file beyond `bytes`: a write past that fails with
// EFBIG, as a write to a full disk fails. SIGXFSZ is ignored as the programs ignore it from
// start-up; that a program lives through the signal's default is for a child process to show.
// The limit holds only around `run`, so the rest of the test program is not disturbed.
template <class Run> void withFileSizeLimit(rlim_t bytes, Run run) {
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  {
    const FileSizeLimit limit(bytes);
    run();
  }
  std::signal(SIGXFSZ, oldHandler);
}
