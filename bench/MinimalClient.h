#pragma once
// The floor a transfer is measured against: a minimal client that makes the program's own
// exchanges on the same simulated line, with nothing but blocking waits.
//
// A benchmark takes the exchanges the simulated radio logged while the program ran (every frame
// as it came in, and the length of the reply the radio gave it) and replays them here right
// after, on the same line with the same settings: the port opened once, each frame written
// whole, then a blocking read until the whole reply is in, then the next frame. No event loop,
// no timer, no window: whatever this takes beyond the wire is the system's own (the
// pseudo-terminal, the scheduler, the simulated radio), and the program's wall over the
// client's wall is what the program itself adds.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace bench {

// Write `out`, then wait until `reply` bytes have come in. A frame the program sends in pieces
// (each once the echo of the one before is in) is one step per piece.
struct ClientStep {
  std::string out;
  std::size_t reply = 0;
};

struct ClientRun {
  double wall = 0;           // seconds, first write to the last reply byte read
  std::uint64_t steps = 0;   // steps made
  std::uint64_t bytesIn = 0; // bytes read
  bool ok = false;           // every reply came whole and began with its echo
  // Per step: from the write to the whole reply read, and from there to the next write.
  std::vector<double> replyMs, turnMs;
};

// A step whose reply has not come whole by then ends the replay as failed (a transfer that
// worked for the program does not stall here).
constexpr int kClientReplyTimeoutMs = 5000;

inline ClientRun replayAsMinimalClient(const std::string &device,
                                       const std::vector<ClientStep> &steps) {
  ClientRun run;
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return run;
  termios tio{};
  ::tcgetattr(fd, &tio);
  ::cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  ::cfsetispeed(&tio, B57600);
  ::cfsetospeed(&tio, B57600);
  ::tcsetattr(fd, TCSANOW, &tio);
  ::tcflush(fd, TCIFLUSH);

  std::vector<char> reply;
  bool ok = true;
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  const auto start = Clock::now();
  Clock::time_point replied{};
  for (const ClientStep &step : steps) {
    const auto sent = Clock::now();
    if (replied != Clock::time_point{})
      run.turnMs.push_back(ms(sent - replied));
    for (std::size_t done = 0; done < step.out.size();) {
      const ssize_t put = ::write(fd, step.out.data() + done, step.out.size() - done);
      if (put <= 0) {
        ok = false;
        break;
      }
      done += static_cast<std::size_t>(put);
    }
    reply.resize(step.reply);
    std::size_t got = 0;
    while (ok && got < step.reply) {
      pollfd pfd{fd, POLLIN, 0};
      if (::poll(&pfd, 1, kClientReplyTimeoutMs) <= 0) {
        ok = false;
        break;
      }
      const ssize_t n = ::read(fd, reply.data() + got, step.reply - got);
      if (n <= 0) {
        ok = false;
        break;
      }
      got += static_cast<std::size_t>(n);
    }
    if (!ok)
      break;
    replied = Clock::now();
    run.replyMs.push_back(ms(replied - sent));
    ++run.steps;
    run.bytesIn += got;
    // The radio echoes every byte: a reply that does not begin with the frame is another's.
    const std::size_t echoed = std::min(step.out.size(), step.reply);
    ok = std::equal(step.out.begin(), step.out.begin() + static_cast<long>(echoed), reply.begin());
  }
  run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ::close(fd);
  run.ok = ok && run.steps == steps.size();
  return run;
}

// Most a transfer may take beyond the minimal client's time.
constexpr double kClientTarget = 1.01;

// Prints the client's line and the program's wall over it; true when within the target.
inline bool reportAgainstClient(double programWall, const ClientRun &client) {
  const double ratio = client.wall > 0 ? programWall / client.wall : 0;
  std::printf("  minimal client    %.3f s for the same %llu steps (%llu bytes in)%s\n", client.wall,
              static_cast<unsigned long long>(client.steps),
              static_cast<unsigned long long>(client.bytesIn),
              client.ok ? "" : "; FAILED: a reply did not come whole or with its echo");
  std::printf("  program / client  %.4f (target <= %.2f)\n", ratio, kClientTarget);
  return client.ok && ratio <= kClientTarget;
}

} // namespace bench
