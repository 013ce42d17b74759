#pragma once
// The frame every transfer benchmark's main() runs in: the options, the program's simulated radio
// and the client's twin of it in child processes, the minimal client in a third (all before any
// thread runs), the application, and the program's radio linked as COM1 with message boxes
// recorded. The benchmark's own runs go in between, and their verdict is the exit status: 0,
// 1 when a run missed what it should reach, 2 when the benchmark could not start.

#include "bench/BenchWindow.h"
#include "bench/LineOptions.h"
#include "bench/MinimalClient.h"
#include "bench/Targets.h"
#include "bench/Turnaround.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Painting.h"
#include "tests/sim/PtyLink.h"
#include "tests/support/RecordingDialogs.h"

#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

namespace bench {

// What a benchmark's runs are measured with. `Radio` is the child-process radio it serves
// (RadioChild.h), with a start(const LineOptions &) of its own.
template <typename Radio> struct Setting {
  TracingApplication &app;
  const XServerClock &xServer;
  const LineOptions &options;
  ClientProcess &client;
  Radio &radio; // the program's
  Radio &twin;  // the minimal client's, beside it
  platform::RecordingDialogs &dialogs;
};

// Runs the frame around `runs(at)`, which returns whether every run met its targets. `heading`:
// a line printed before the options' own (none when empty).
template <typename Radio, typename Runs>
int runTransferBench(int &argc, char *argv[], const std::string &heading, Runs runs) {
  LineOptions options;
  if (!options.parse(argc, argv))
    return 2;
  // The program's radio, the client's twin of it, and the client, before any thread runs.
  Radio radio, twin;
  ClientProcess client;
  if (!radio.start(options) || !twin.start(options) || !client.start())
    return 2;
  options.choosePlatform();
  platform::chooseEventLoop(); // as the programs do
  TracingApplication app(argc, argv);
  platform::setUpPainting(); // as the programs do
  const XServerClock xServer(options.shown);
  if (!heading.empty())
    std::printf("%s\n", heading.c_str());
  options.describe();
  QTemporaryDir dir;
  if (!linkAsCom1(dir, radio.slave))
    return 2;
  platform::ScopedRecordingDialogs dialogs;
  const bool ok = runs(Setting<Radio>{app, xServer, options, client, radio, twin, *dialogs});
  radio.stop();
  twin.stop();
  client.stop();
  return ok ? 0 : 1;
}

// The exchanges of `handler` (a transfer, or a batch of them), from an unpaced run of it: what
// the minimal client makes beside the paced run that follows. Leaves the radio paced.
template <typename Radio, typename Handler>
std::vector<ClientStep> learnExchanges(Radio &radio, Handler handler) {
  radio.setPacing(0);
  (void)radio.exchanges();
  handler();
  std::vector<ClientStep> steps = radio.exchanges();
  radio.setPacing(sim::kWireBytesPerSecond);
  return steps;
}

} // namespace bench
