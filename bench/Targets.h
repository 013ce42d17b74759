#pragma once
// The targets every transfer benchmark judges a run by, and the lines that print them.
//
//   program wall / minimal client wall   at most 1.01: the same exchanges, on the same line, in
//                                         the same minutes (MinimalClient.h)
//   program CPU / wall                    at most 0.02
//   program and X server CPU / wall       at most 0.03, for a window shown on an X server
//
// The wall / wire figure each benchmark prints beside them is no target: the least time the line
// allows is the same on every machine, but what a machine adds to it (the pseudo-terminal, the
// scheduler) is not, and the minimal client shows what that is on this one.

#include "bench/ChildPipe.h"
#include "bench/MinimalClient.h"
#include "bench/Turnaround.h"
#include "tests/sim/PtyLink.h"

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace bench {

constexpr double kCpuTarget = 0.02;
constexpr double kCpuWithXServerTarget = 0.03;

struct Measured {
  double wall = 0;           // seconds
  double cpu = 0;            // of this process
  double cpuSystem = 0;      // of that, in the kernel
  double xServerCpu = -1;    // of the X server a shown window paints on; negative: none
  ClientRun client;          // the same exchanges by the minimal client, beside the program
  bool sameExchanges = true; // the program made the exchanges the client made
};

// Runs `handler` (the transfer, to its end) and measures it, tracing its exchanges (and with
// `events` every event) on the way.
template <typename Handler>
Measured measureRun(TracingApplication &app, const XServerClock &xServer, bool events,
                    Handler handler) {
  Measured m;
  const double cpuBefore = cpuSeconds();
  const double systemBefore = cpuSeconds(true);
  const double xBefore = xServer.found() ? xServer.seconds() : -1;
  app.startTrace(events);
  const auto wallBefore = std::chrono::steady_clock::now();
  handler();
  m.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  app.stopTrace();
  m.cpu = cpuSeconds() - cpuBefore;
  m.cpuSystem = cpuSeconds(true) - systemBefore;
  if (xBefore >= 0)
    m.xServerCpu = xServer.seconds() - xBefore;
  return m;
}

// The same, with the minimal client making `steps` against `clientDevice` at the same time.
template <typename Handler>
Measured measureBesideClient(TracingApplication &app, const XServerClock &xServer, bool events,
                             ClientProcess &client, const std::string &clientDevice,
                             const std::vector<ClientStep> &steps, Handler handler) {
  client.begin(clientDevice, steps);
  Measured m = measureRun(app, xServer, events, handler);
  m.client = client.finish();
  return m;
}

// Prints the CPU lines, the X server's and the client's, and the ratio to it; true when every
// target is met. With `judged` false (the events traced) the figures are printed but pass.
inline bool reportTargets(const Measured &m, bool judged = true) {
  std::printf("  CPU time          %.3f s (in the kernel %.3f s)\n", m.cpu, m.cpuSystem);
  const double cpuShare = m.wall > 0 ? m.cpu / m.wall : 0;
  std::printf("  CPU / wall        %.4f (target <= %.2f)\n", cpuShare, kCpuTarget);
  bool ok = cpuShare <= kCpuTarget;
  if (m.xServerCpu >= 0) {
    const double together = m.wall > 0 ? (m.cpu + m.xServerCpu) / m.wall : 0;
    std::printf("  X server          CPU %.3f s; CPU / wall %.4f; the program's and the X "
                "server's together %.4f (target <= %.2f)\n",
                m.xServerCpu, m.wall > 0 ? m.xServerCpu / m.wall : 0, together,
                kCpuWithXServerTarget);
    ok = ok && together <= kCpuWithXServerTarget;
  }
  ok = reportAgainstClient(m.wall, m.client, m.sameExchanges) && ok;
  return ok || !judged;
}

// The lines every transfer benchmark prints after its own for a run of `exchanges` exchanges:
// the paints and turnarounds traced, the run beside the minimal client, then the targets as
// reportTargets prints and judges them.
inline bool reportRun(const TracingApplication &app, const Measured &m, std::uint64_t exchanges,
                      bool judged) {
  printPaints(app, exchanges);
  printTurnarounds(app, std::chrono::nanoseconds(1'000'000'000LL / sim::kWireBytesPerSecond));
  printBesideClient(app, m.wall, m.client.replyMs, m.client.turnMs, m.client.wall);
  return reportTargets(m, judged);
}

} // namespace bench
