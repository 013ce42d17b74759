#pragma once
// The simulated radio served from a child process, so that the CPU time the benchmark's own
// process spends is memedit's alone. The child answers one-byte requests on a pipe: 'P' sets
// the pacing, 'T' returns the line totals, 'L' the exchanges logged since the last 'L' (for the
// minimal client to replay), 'Q' ends it. A benchmark adds requests of its own
// (reading or presetting the radio's memory) through the handler it passes to start().

#include "bench/ChildPipe.h"
#include "bench/MinimalClient.h"
#include "tests/sim/CloneRadio.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

struct LineTotals {
  std::uint64_t toProgram = 0;   // every byte the radio sent: echoes and answers
  std::uint64_t fromProgram = 0; // every byte of the commands
  std::uint64_t exchanges = 0;
};

inline LineTotals operator-(const LineTotals &after, const LineTotals &before) {
  return {after.toProgram - before.toProgram, after.fromProgram - before.fromProgram,
          after.exchanges - before.exchanges};
}

// Times this process gave up the processor to wait (for the radio, mostly).
inline long waits() {
  rusage use{};
  ::getrusage(RUSAGE_SELF, &use);
  return use.ru_nvcsw;
}

// The reply the radio gives a logged command: its echo, then "OK" between CR LF pairs, or for a
// read CR LF, 128 hex digits, CR LF; a command it does not know gets its echo alone.
inline std::size_t cloneReplyBytes(const sim::CloneCommand &cmd) {
  constexpr std::size_t kOkAnswer = 6;
  constexpr std::size_t kReadAnswer = 132;
  switch (cmd.kind) {
  case sim::CloneCommandKind::Read:
    return cmd.text.size() + kReadAnswer;
  case sim::CloneCommandKind::Ident:
  case sim::CloneCommandKind::Write:
    return cmd.text.size() + kOkAnswer;
  case sim::CloneCommandKind::Unknown:
    break;
  }
  return cmd.text.size();
}

class RadioProcess {
public:
  // Presets the radio before it starts answering.
  using Setup = std::function<void(sim::CloneRadio &)>;
  // Answers a request of the benchmark's own.
  using Handler =
      std::function<void(sim::CloneRadio &, char request, int toParent, int fromParent)>;

  // The radio's clock runs at this ratio of its rate (1: exact); set before start().
  double radioClock = 1.0;

  bool start(long releaseUs, bool byteByByte, const Setup &setup, const Handler &more) {
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0)
      return false;
    child = ::fork();
    if (child < 0)
      return false;
    if (child == 0) {
      ::close(up[0]);
      ::close(down[1]);
      serve(up[1], down[0], releaseUs, byteByByte, radioClock, setup, more);
    }
    ::close(up[1]);
    ::close(down[0]);
    in = up[0];
    out = down[1];
    return readString(in, slave);
  }
  void setPacing(std::int32_t bps) {
    writeAll(out, "P", 1);
    writeAll(out, &bps, sizeof bps);
    ack();
  }
  LineTotals totals() {
    LineTotals t;
    writeAll(out, "T", 1);
    readAll(in, &t, sizeof t);
    return t;
  }
  // The exchanges since the last call (or the start), as the minimal client makes them.
  std::vector<ClientStep> exchanges() {
    writeAll(out, "L", 1);
    std::uint32_t count = 0;
    readAll(in, &count, sizeof count);
    std::vector<ClientStep> steps(count);
    for (ClientStep &step : steps) {
      std::uint32_t reply = 0;
      readString(in, step.out);
      readAll(in, &reply, sizeof reply);
      step.reply = reply;
    }
    return steps;
  }
  void stop() {
    writeAll(out, "Q", 1);
    int status = 0;
    ::waitpid(child, &status, 0);
  }

  std::string slave;

protected:
  // A request of the benchmark's own and what goes with it.
  void send(char request, const void *data = nullptr, std::size_t n = 0) {
    writeAll(out, &request, 1);
    if (n > 0)
      writeAll(out, data, n);
  }
  void receive(void *data, std::size_t n) { readAll(in, data, n); }
  void ack() {
    char a = 0;
    readAll(in, &a, 1);
  }

private:
  [[noreturn]] static void serve(int toParent, int fromParent, long releaseUs, bool byteByByte,
                                 double radioClock, const Setup &setup, const Handler &more) {
    sim::CloneRadio radio;
    radio.link().setReleaseInterval(std::chrono::microseconds(releaseUs));
    radio.link().setRadioClock(radioClock);
    if (byteByByte)
      radio.link().setByteByByte(true);
    if (setup)
      setup(radio);
    radio.start();
    writeString(toParent, radio.slavePath());
    std::size_t logged = 0; // commands already handed to the parent
    char request = 0;
    while (readAll(fromParent, &request, 1) && request != 'Q') {
      if (request == 'P') {
        std::int32_t bps = 0;
        readAll(fromParent, &bps, sizeof bps);
        radio.setPacing(bps);
        writeAll(toParent, &request, 1);
      } else if (request == 'T') {
        const LineTotals t{radio.link().bytesToProgram(), radio.link().bytesFromProgram(),
                           radio.counters().exchanges};
        writeAll(toParent, &t, sizeof t);
      } else if (request == 'L') {
        const std::vector<sim::CloneCommand> log = radio.commands();
        const auto count = static_cast<std::uint32_t>(log.size() - logged);
        writeAll(toParent, &count, sizeof count);
        for (; logged < log.size(); ++logged) {
          const auto reply = static_cast<std::uint32_t>(cloneReplyBytes(log[logged]));
          writeString(toParent, log[logged].text);
          writeAll(toParent, &reply, sizeof reply);
        }
      } else if (more) {
        more(radio, request, toParent, fromParent);
      }
    }
    radio.stop();
    std::_Exit(0);
  }

  pid_t child = -1;
  int in = -1, out = -1;
};

} // namespace bench
