#pragma once
// The floor a transfer is measured against: a minimal client that makes the program's own
// exchanges on the same simulated line, with nothing but blocking waits.
//
// A benchmark learns the exchanges from a run of the program against an unpaced radio (every
// frame as the radio logged it, and the length of the reply the radio gave it). Then the program
// runs against its paced radio while the client, in a process of its own, makes the same
// exchanges against a second radio with the same settings, at the same time: the port opened
// once, each frame written whole, then a blocking read until the whole reply is in, then the
// next frame. No event loop, no timer, no window: whatever the client takes beyond the wire is
// the system's own (the pseudo-terminal, the scheduler, the simulated radio), and since both run
// in the same seconds, whatever else the machine does weighs on both alike. The program's wall
// over the client's wall is what the program itself adds. The program's paced run must make the
// very exchanges the client made (a retry would make it longer by a whole exchange), which the
// benchmark checks from its radio's log.

#include "bench/ChildPipe.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// Steps on a pipe: their count, then each frame as a string and its reply's length.
inline void writeSteps(int fd, const std::vector<ClientStep> &steps) {
  const auto count = static_cast<std::uint32_t>(steps.size());
  writeAll(fd, &count, sizeof count);
  for (const ClientStep &step : steps) {
    const auto reply = static_cast<std::uint32_t>(step.reply);
    writeString(fd, step.out);
    writeAll(fd, &reply, sizeof reply);
  }
}

inline std::vector<ClientStep> readSteps(int fd) {
  std::uint32_t count = 0;
  readAll(fd, &count, sizeof count);
  std::vector<ClientStep> steps(count);
  for (ClientStep &step : steps) {
    std::uint32_t reply = 0;
    readString(fd, step.out);
    readAll(fd, &reply, sizeof reply);
    step.reply = reply;
  }
  return steps;
}

// Whether two runs made the same exchanges: as many, each with a frame and a reply of the same
// lengths. (The bytes may differ where a frame carries a stale byte, as the font editor's
// identification does.)
inline bool sameExchanges(const std::vector<ClientStep> &a, const std::vector<ClientStep> &b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto &x, const auto &y) {
    return x.out.size() == y.out.size() && x.reply == y.reply;
  });
}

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

// The minimal client in a process of its own, so that it runs beside the program without its
// CPU time counting as the program's. Start it before anything else runs threads.
class ClientProcess {
public:
  bool start() {
    return child.start([](int toParent, int fromParent) { serve(toParent, fromParent); });
  }
  // Starts replaying `steps` on `device`; finish() waits for the end.
  void begin(const std::string &device, const std::vector<ClientStep> &steps) {
    writeString(child.out, device);
    writeSteps(child.out, steps);
  }
  ClientRun finish() {
    ClientRun run;
    std::uint8_t ok = 0;
    readAll(child.in, &run.wall, sizeof run.wall);
    readAll(child.in, &run.steps, sizeof run.steps);
    readAll(child.in, &run.bytesIn, sizeof run.bytesIn);
    readAll(child.in, &ok, sizeof ok);
    run.ok = ok != 0;
    readTimes(run.replyMs);
    readTimes(run.turnMs);
    return run;
  }
  void stop() {
    if (child.pid <= 0)
      return;
    ::close(child.out);
    child.wait();
  }

private:
  static void serve(int toParent, int fromParent) {
    std::string device;
    while (readString(fromParent, device)) {
      const std::vector<ClientStep> steps = readSteps(fromParent);
      const ClientRun run = replayAsMinimalClient(device, steps);
      const std::uint8_t ok = run.ok ? 1 : 0;
      writeAll(toParent, &run.wall, sizeof run.wall);
      writeAll(toParent, &run.steps, sizeof run.steps);
      writeAll(toParent, &run.bytesIn, sizeof run.bytesIn);
      writeAll(toParent, &ok, sizeof ok);
      writeTimes(toParent, run.replyMs);
      writeTimes(toParent, run.turnMs);
    }
  }
  static void writeTimes(int fd, const std::vector<double> &times) {
    const auto count = static_cast<std::uint32_t>(times.size());
    writeAll(fd, &count, sizeof count);
    writeAll(fd, times.data(), times.size() * sizeof(double));
  }
  void readTimes(std::vector<double> &times) {
    std::uint32_t count = 0;
    readAll(child.in, &count, sizeof count);
    times.resize(count);
    readAll(child.in, times.data(), times.size() * sizeof(double));
  }

  ChildProcess child;
};

// Most a transfer may take beyond the minimal client's time.
constexpr double kClientTarget = 1.01;

// Prints the client's line and the program's wall over it; true when within the target.
// `sameExchanges`: whether the program's run made the exchanges the client made.
inline bool reportAgainstClient(double programWall, const ClientRun &client, bool sameExchanges) {
  const double ratio = client.wall > 0 ? programWall / client.wall : 0;
  std::printf("  minimal client    %.3f s for the same %llu steps (%llu bytes in), beside the "
              "program%s\n",
              client.wall, static_cast<unsigned long long>(client.steps),
              static_cast<unsigned long long>(client.bytesIn),
              client.ok ? "" : "; FAILED: a reply did not come whole or with its echo");
  if (!sameExchanges)
    std::printf(
        "  NOT COMPARABLE    the program's exchanges differ from the client's (a retry?)\n");
  std::printf("  program / client  %.4f (target <= %.2f)\n", ratio, kClientTarget);
  return client.ok && sameExchanges && ratio <= kClientTarget;
}

} // namespace bench
