#pragma once
// The simulated radio served from a child process, so that the CPU time the benchmark's own
// process spends is the program's alone. The child answers one-byte requests on a pipe: 'P' sets
// the pacing, 'T' returns the line totals, 'L' the exchanges logged since the last 'L' (for the
// minimal client to replay), 'Q' ends it. RadioChild and serveRadio are that protocol for any
// kind of simulated radio; RadioProcess serves the clone radio with it. A benchmark adds requests
// of its own (reading or presetting the radio's memory) through the handler it passes to start().

#include "bench/ChildPipe.h"
#include "bench/MinimalClient.h"
#include "tests/sim/CloneRadio.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>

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

// What the child's side needs of the radio it serves, with `Totals` what the radio counts of the
// line ('T').
template <typename Totals> struct ServedRadio {
  std::string slavePath;
  std::function<void(std::int32_t bytesPerSecond)> setPacing;
  std::function<Totals()> totals;
  std::function<std::vector<ClientStep>()> newExchanges; // logged since the last call
  // Answers a request of the benchmark's own.
  std::function<void(char request, int toParent, int fromParent)> more;
};

// The child's side: names the radio's pseudo-terminal, then answers requests until 'Q' (or the
// parent's end).
template <typename Totals>
void serveRadio(int toParent, int fromParent, const ServedRadio<Totals> &radio) {
  writeString(toParent, radio.slavePath);
  char request = 0;
  while (readAll(fromParent, &request, 1) && request != 'Q') {
    if (request == 'P') {
      std::int32_t bps = 0;
      readAll(fromParent, &bps, sizeof bps);
      radio.setPacing(bps);
      writeAll(toParent, &request, 1);
    } else if (request == 'T') {
      const Totals t = radio.totals();
      writeAll(toParent, &t, sizeof t);
    } else if (request == 'L') {
      writeSteps(toParent, radio.newExchanges());
    } else if (radio.more) {
      radio.more(request, toParent, fromParent);
    }
  }
}

// The parent's side.
template <typename Totals> class RadioChild {
public:
  // Starts the child, which runs `serve(toParent, fromParent)`: it makes the radio and hands it
  // to serveRadio. True once the child has named the radio's pseudo-terminal.
  template <typename Serve> bool startChild(Serve serve) {
    return child.start(serve) && readString(child.in, slave);
  }
  void setPacing(std::int32_t bps) {
    writeAll(child.out, "P", 1);
    writeAll(child.out, &bps, sizeof bps);
    ack();
  }
  Totals totals() {
    Totals t;
    writeAll(child.out, "T", 1);
    readAll(child.in, &t, sizeof t);
    return t;
  }
  // The exchanges since the last call (or the start), as the minimal client makes them.
  std::vector<ClientStep> exchanges() {
    writeAll(child.out, "L", 1);
    return readSteps(child.in);
  }
  void stop() {
    writeAll(child.out, "Q", 1);
    child.wait();
  }

  std::string slave;

protected:
  // A request of the benchmark's own and what goes with it.
  void send(char request, const void *data = nullptr, std::size_t n = 0) {
    writeAll(child.out, &request, 1);
    if (n > 0)
      writeAll(child.out, data, n);
  }
  void receive(void *data, std::size_t n) { readAll(child.in, data, n); }
  void ack() {
    char a = 0;
    readAll(child.in, &a, 1);
  }

private:
  ChildProcess child;
};

// The clone radio in a child process.
class RadioProcess : public RadioChild<LineTotals> {
public:
  // Presets the radio before it starts answering.
  using Setup = std::function<void(sim::CloneRadio &)>;
  // Answers a request of the benchmark's own.
  using Handler =
      std::function<void(sim::CloneRadio &, char request, int toParent, int fromParent)>;

  // The radio's clock runs at this ratio of its rate (1: exact); set before start().
  double radioClock = 1.0;

  bool start(long releaseUs, bool byteByByte, const Setup &setup, const Handler &more) {
    return startChild([&](int toParent, int fromParent) {
      serve(toParent, fromParent, releaseUs, byteByByte, radioClock, setup, more);
    });
  }

private:
  static void serve(int toParent, int fromParent, long releaseUs, bool byteByByte,
                    double radioClock, const Setup &setup, const Handler &more) {
    sim::CloneRadio radio;
    radio.link().setReleaseInterval(std::chrono::microseconds(releaseUs));
    radio.link().setRadioClock(radioClock);
    if (byteByByte)
      radio.link().setByteByByte(true);
    if (setup)
      setup(radio);
    radio.start();
    std::size_t logged = 0; // commands already handed to the parent
    serveRadio<LineTotals>(
        toParent, fromParent,
        {.slavePath = radio.slavePath(),
         .setPacing = [&](std::int32_t bps) { radio.setPacing(bps); },
         .totals =
             [&] {
               return LineTotals{radio.link().bytesToProgram(), radio.link().bytesFromProgram(),
                                 radio.counters().exchanges};
             },
         .newExchanges =
             [&] {
               const std::vector<sim::CloneCommand> log = radio.commands();
               std::vector<ClientStep> steps;
               for (; logged < log.size(); ++logged)
                 steps.push_back({log[logged].text, cloneReplyBytes(log[logged])});
               return steps;
             },
         .more =
             [&](char request, int up, int down) {
               if (more)
                 more(radio, request, up, down);
             }});
    radio.stop();
  }
};

} // namespace bench
