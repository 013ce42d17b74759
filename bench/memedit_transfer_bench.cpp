// "Memory Read" and "Memory Write" (with its pass table) run by the real handlers against the
// simulated radio on a pseudo-terminal, each followed by the minimal client making the same
// exchanges on the same line (MinimalClient.h).
//
// The radio runs in a child process, so the CPU time this process spends is memedit's alone.
// Figures printed:
//   Paced at 5,760 bytes per second (57,600 baud, 8N1):
//     the targets (Targets.h): wall time over the minimal client's, CPU time / wall time, and for
//       a window shown the X server's CPU time with it.
//     wall time / wire time. The wire time is the least time the line allows: an exchange's
//       reply (the radio's echo of the command, then its answer) cannot begin before the first
//       byte of the command has crossed the line, so each exchange needs at least
//       (reply bytes + 1) byte times; the echo overlaps the rest of the command.
//     the times the process went to sleep (waiting for the radio, mostly), the wake-ups of the
//       link's wait and of its blocked waits for a reply's last bytes, per exchange; the time
//       from a command to its reply seen whole and from there to the next command (medians,
//       the program's beside the client's) and their histograms (Turnaround.h).
//   Unpaced: exchanges per second and the time per exchange, which is all software (ours, the
//     pseudo-terminal's and the simulated radio's). Target: well under 1 ms.
//
// Usage: memedit_transfer_bench [--byte-by-byte] [--shown] [--radio-clock ratio] [--events]
//                               [grid]   (see LineOptions.h)
#include "bench/BenchWindow.h"
#include "bench/ChannelImage.h"
#include "bench/LineOptions.h"
#include "bench/RadioChild.h"
#include "bench/Targets.h"
#include "bench/Turnaround.h"
#include "memedit/core/Form1.h"
#include "memedit/core/MemRecordCodec.h"
#include "memedit/core/SharedState.h"
#include "platform/serial/CommPort.h"
#include "platform/serial/Exchange.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Timer.h"
#include "tests/sim/CloneRadio.h"
#include "tests/support/RecordingDialogs.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using memedit::Bytes;

constexpr double kExchangeTargetMs = 1.0;
using bench::kRecordsBytes;
using bench::radioRecords;
using bench::tableMatches;

// ---- The child process that serves the radio --------------------------------------------------

using bench::waits;
using sim::kWireBytesPerSecond;
using Totals = bench::LineTotals;

// The radio's channel records: read back ('M') and wiped ('F').
class RadioProcess : public bench::RadioProcess {
public:
  bool start(long releaseUs, bool byteByByte, double clock) {
    radioClock = clock;
    return bench::RadioProcess::start(
        releaseUs, byteByByte,
        [](sim::CloneRadio &radio) {
          radio.setMemory(memedit::kFirstRecordAddress, radioRecords());
        },
        [](sim::CloneRadio &radio, char request, int toParent, int) {
          if (request == 'M') {
            const Bytes mem = radio.memory(memedit::kFirstRecordAddress, kRecordsBytes);
            bench::writeAll(toParent, mem.data(), mem.size());
          } else if (request == 'F') {
            radio.fillMemory(0xEE);
            bench::writeAll(toParent, &request, 1);
          }
        });
  }
  Bytes records() {
    Bytes mem(kRecordsBytes);
    send('M');
    receive(mem.data(), mem.size());
    return mem;
  }
  void wipe() {
    send('F');
    ack();
  }
};

// ---- Measuring --------------------------------------------------------------------------------

bench::TracingApplication *gApp = nullptr;
bench::XServerClock *gXServer = nullptr;
bench::ClientProcess *gClient = nullptr;
bool gTraceEvents = false;
double gRadioClock = 1.0;

struct Run {
  bench::Measured m;
  long waits = 0;
  std::uint64_t wakes = 0;        // of the link's wait
  std::uint64_t blockedWakes = 0; // of the blocked waits for a reply's last bytes
  Totals line;
  QString result;
  std::vector<bench::ClientStep> exchanges; // as the radio logged them
};

// Runs a handler against `radio`; with `steps`, the minimal client makes them against `twin`
// meanwhile.
template <typename Handler>
Run measure(RadioProcess &radio, platform::RecordingDialogs &dialogs, Handler handler,
            const std::vector<bench::ClientStep> *steps = nullptr, RadioProcess *twin = nullptr) {
  dialogs.boxes.clear();
  (void)radio.exchanges(); // from here on
  const Totals before = radio.totals();
  const long waitsBefore = waits();
  const std::uint64_t wakesBefore = platform::Link::wakeCount();
  const std::uint64_t blockedBefore = platform::ArrivalWatch::blockedWakeCount();
  Run run;
  run.m = steps ? bench::measureBesideClient(*gApp, *gXServer, gTraceEvents, *gClient, twin->slave,
                                             *steps, handler)
                : bench::measureRun(*gApp, *gXServer, gTraceEvents, handler);
  run.waits = waits() - waitsBefore;
  run.wakes = platform::Link::wakeCount() - wakesBefore;
  run.blockedWakes = platform::ArrivalWatch::blockedWakeCount() - blockedBefore;
  run.line = radio.totals() - before;
  run.result = dialogs.boxes.empty() ? QStringLiteral("(no message)") : dialogs.boxes[0].text;
  run.exchanges = radio.exchanges();
  if (steps)
    run.m.sameExchanges = bench::sameExchanges(run.exchanges, *steps);
  return run;
}

// Empties the table, so that only the measured read can fill it again.
void blankTable(memedit::Form1 &form) {
  for (int row = 1; row <= memedit::kLastRow; ++row)
    form.showChannelInRow(row, memedit::ChannelRow{});
}

bool reportPaced(const char *name, const Run &run, bool dataOk) {
  const double wall = run.m.wall;
  const double exchanges = static_cast<double>(run.line.exchanges);
  // The first command byte crosses at the program's rate, the reply at the radio's.
  const double radioRate = kWireBytesPerSecond * gRadioClock;
  const double wire =
      exchanges / kWireBytesPerSecond + static_cast<double>(run.line.toProgram) / radioRate;
  const double replyOnly = static_cast<double>(run.line.toProgram) / radioRate;
  std::printf("%s, paced at %d bytes/s\n", name, kWireBytesPerSecond);
  std::printf("  result            %s; radio data as expected: %s\n",
              run.result.toUtf8().constData(), dataOk ? "yes" : "NO");
  std::printf("  exchanges         %llu; bytes to radio %llu, from radio %llu\n",
              static_cast<unsigned long long>(run.line.exchanges),
              static_cast<unsigned long long>(run.line.fromProgram),
              static_cast<unsigned long long>(run.line.toProgram));
  std::printf("  wall time         %.3f s\n", wall);
  std::printf("  wire time         %.3f s ((reply bytes + 1) per exchange / %.0f bytes/s)\n", wire,
              radioRate);
  std::printf("  wall / wire       %.4f; reply bytes alone: %.4f; %.0f us per exchange over the "
              "wire\n",
              wall / wire, wall / replyOnly, (wall - wire) / exchanges * 1e6);
  std::printf("  wake-ups          %.1f sleeps per exchange, %.1f wake-ups of the wait and %.1f of "
              "its blocked waits; %.0f us of CPU per exchange\n",
              static_cast<double>(run.waits) / exchanges,
              static_cast<double>(run.wakes) / exchanges,
              static_cast<double>(run.blockedWakes) / exchanges, run.m.cpu / exchanges * 1e6);
  const bool targetsMet = bench::reportRun(*gApp, run.m, run.line.exchanges, !gTraceEvents);
  return run.result == "Success" && dataOk && targetsMet;
}

bool reportUnpaced(const char *name, const Run &run) {
  const double perExchangeMs = run.m.wall / static_cast<double>(run.line.exchanges) * 1e3;
  std::printf("%s, unpaced: %llu exchanges in %.3f s = %.0f exchanges/s, %.3f ms each (target "
              "well under %.0f ms); CPU %.3f s; result %s\n",
              name, static_cast<unsigned long long>(run.line.exchanges), run.m.wall,
              static_cast<double>(run.line.exchanges) / run.m.wall, perExchangeMs,
              kExchangeTargetMs, run.m.cpu, run.result.toUtf8().constData());
  return run.result == "Success" && perExchangeMs < kExchangeTargetMs;
}

} // namespace

int main(int argc, char *argv[]) {
  bench::LineOptions options;
  if (!options.parse(argc, argv))
    return 2;
  gRadioClock = options.radioClock;
  gTraceEvents = options.events;
  // The program's radio, the client's twin of it, and the client, before any thread runs.
  RadioProcess radio, twin;
  bench::ClientProcess client;
  if (!radio.start(options.releaseUs, options.byteByByte, options.radioClock) ||
      !twin.start(options.releaseUs, options.byteByByte, options.radioClock) || !client.start())
    return 2;
  gClient = &client;
  options.choosePlatform();
  platform::chooseEventLoop(); // as memedit does
  bench::TracingApplication app(argc, argv);
  gApp = &app;
  bench::XServerClock xServer(options.shown);
  gXServer = &xServer;
  platform::setUpPainting(); // as memedit does
  platform::useTextFontsForApplication();
  options.describe();
  QTemporaryDir dir;
  if (!bench::linkAsCom1(dir, radio.slave))
    return 2;
  platform::ScopedRecordingDialogs dialogs;
  auto *form = new memedit::Form1;
  form->show();
  bench::letWindowAppear();
  memedit::shared().ComPortNo = 1;
  const Bytes image = radioRecords();

  // Each transfer runs unpaced first: what the radio logs there are the exchanges the minimal
  // client makes beside the paced run.
  twin.setPacing(kWireBytesPerSecond);
  radio.setPacing(0);
  const Run fastRead = measure(radio, *dialogs, [&] { form->READ_Botton_Click(); });
  blankTable(*form);
  radio.setPacing(kWireBytesPerSecond);
  const Run pacedRead = measure(
      radio, *dialogs, [&] { form->READ_Botton_Click(); }, &fastRead.exchanges, &twin);
  const bool readOk = reportPaced("Memory Read", pacedRead, tableMatches(*form, image));

  radio.wipe();
  radio.setPacing(0);
  const Run fastWrite = measure(radio, *dialogs, [&] { form->WRITE_Botton_Click(); });
  radio.wipe();
  radio.setPacing(kWireBytesPerSecond);
  const Run pacedWrite = measure(
      radio, *dialogs, [&] { form->WRITE_Botton_Click(); }, &fastWrite.exchanges, &twin);
  const bool writeOk = reportPaced("Memory Write", pacedWrite, radio.records() == image);

  const bool fastOk =
      reportUnpaced("Memory Read", fastRead) & reportUnpaced("Memory Write", fastWrite);

  delete form;
  radio.stop();
  twin.stop();
  client.stop();
  return readOk && writeOk && fastOk ? 0 : 1;
}
