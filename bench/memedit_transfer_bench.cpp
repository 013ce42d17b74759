// "Memory Read" and "Memory Write" (with its pass table) run by the real handlers, headless,
// against the simulated radio on a pseudo-terminal.
//
// The radio runs in a child process, so the CPU time this process spends is memedit's alone.
// Figures printed:
//   Paced at 5,760 bytes per second (57,600 baud, 8N1):
//     wall time / wire time. The wire time is the least time the line allows: an exchange's
//       reply (the radio's echo of the command, then its answer) cannot begin before the first
//       byte of the command has crossed the line, so each exchange needs at least
//       (reply bytes + 1) byte times; the echo overlaps the rest of the command. Target <= 1.03.
//     CPU time / wall time of this process over the transfer. Target <= 0.02. Also the times
//       the process went to sleep (waiting for the radio, mostly) and the times the link's wait
//       woke up, per exchange.
//   Unpaced: exchanges per second and the time per exchange, which is all software (ours, the
//     pseudo-terminal's and the simulated radio's). Target: well under 1 ms.
//
// Usage: memedit_transfer_bench [--byte-by-byte] [--shown] [--radio-clock ratio] [grid]
//   grid            the interval in microseconds on which the simulated line hands paced bytes
//                   over (default 1000)
//   --byte-by-byte  the simulated line hands every paced byte over on its own instead
//   --shown         the window on the display of $DISPLAY (an X server) instead of offscreen;
//                   the X server's CPU time is printed too
//   --radio-clock r the radio's clock runs at r of its rate (0.99: 1 % slow), so its bytes
//                   take longer than the program reckons
#include "bench/BenchWindow.h"
#include "bench/ChannelImage.h"
#include "bench/RadioChild.h"
#include "bench/Turnaround.h"
#include "memedit/core/Form1.h"
#include "memedit/core/MemRecordCodec.h"
#include "memedit/core/SharedState.h"
#include "platform/serial/CommPort.h"
#include "platform/serial/Exchange.h"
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

constexpr double kWallTarget = 1.03;
constexpr double kCpuTarget = 0.02;
constexpr double kExchangeTargetMs = 1.0;
using bench::kRecordsBytes;
using bench::radioRecords;
using bench::tableMatches;

// ---- The child process that serves the radio --------------------------------------------------

// The simulated line hands paced bytes over in batches on this grid (the simulator's default);
// a real port's receive interrupts or USB frames batch them in a similar way.
constexpr long kDefaultReleaseUs = 1000;

using bench::cpuSeconds;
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

// Counts the paint events of every widget: what showing the window costs per exchange.
class PaintCounter : public QObject {
public:
  std::uint64_t paints = 0;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Paint)
      ++paints;
    return QObject::eventFilter(watched, event);
  }
};
PaintCounter *gPaints = nullptr;
bench::TracingApplication *gApp = nullptr;
bench::XServerClock *gXServer = nullptr;

struct Run {
  double wall = 0;
  double cpu = 0;
  double cpuSystem = 0;
  long waits = 0;
  std::uint64_t wakes = 0; // of the link's wait
  std::uint64_t paints = 0;
  double xServerCpu = -1;
  Totals line;
  QString result;
  bench::ClientRun client; // the same exchanges made by the minimal client right after
};

template <typename Handler>
Run measure(RadioProcess &radio, platform::RecordingDialogs &dialogs, Handler handler,
            bool replay = true) {
  dialogs.boxes.clear();
  (void)radio.exchanges(); // the exchanges before this run are not replayed
  const Totals before = radio.totals();
  const double cpuBefore = cpuSeconds();
  const double systemBefore = cpuSeconds(true);
  const long waitsBefore = waits();
  const std::uint64_t wakesBefore = platform::Link::wakeCount();
  const std::uint64_t paintsBefore = gPaints->paints;
  const double xBefore = gXServer->found() ? gXServer->seconds() : -1;
  gApp->startTrace();
  const auto wallBefore = std::chrono::steady_clock::now();
  handler();
  gApp->stopTrace();
  Run run;
  if (xBefore >= 0)
    run.xServerCpu = gXServer->seconds() - xBefore;
  run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  run.cpu = cpuSeconds() - cpuBefore;
  run.cpuSystem = cpuSeconds(true) - systemBefore;
  run.waits = waits() - waitsBefore;
  run.wakes = platform::Link::wakeCount() - wakesBefore;
  run.paints = gPaints->paints - paintsBefore;
  const Totals after = radio.totals();
  run.line = after - before;
  run.result = dialogs.boxes.empty() ? QStringLiteral("(no message)") : dialogs.boxes[0].text;
  if (replay)
    run.client = radio.replayAsClient();
  return run;
}

double gRadioClock = 1.0;

bool reportPaced(const char *name, const Run &run, bool dataOk) {
  // The first command byte crosses at the program's rate, the reply at the radio's.
  const double radioRate = kWireBytesPerSecond * gRadioClock;
  const double wire = static_cast<double>(run.line.exchanges) / kWireBytesPerSecond +
                      static_cast<double>(run.line.toProgram) / radioRate;
  const double replyOnly = static_cast<double>(run.line.toProgram) / radioRate;
  std::printf("%s, paced at %d bytes/s\n", name, kWireBytesPerSecond);
  std::printf("  result            %s; radio data as expected: %s\n",
              run.result.toUtf8().constData(), dataOk ? "yes" : "NO");
  std::printf("  exchanges         %llu; bytes to radio %llu, from radio %llu\n",
              static_cast<unsigned long long>(run.line.exchanges),
              static_cast<unsigned long long>(run.line.fromProgram),
              static_cast<unsigned long long>(run.line.toProgram));
  std::printf("  wall time         %.3f s\n", run.wall);
  std::printf("  wire time         %.3f s ((reply bytes + 1) per exchange / %.0f bytes/s)\n", wire,
              radioRate);
  std::printf("  wall / wire       %.4f (target <= %.2f); reply bytes alone: %.4f\n",
              run.wall / wire, kWallTarget, run.wall / replyOnly);
  std::printf("  overhead          %.0f us per exchange\n",
              (run.wall - wire) / static_cast<double>(run.line.exchanges) * 1e6);
  std::printf("  CPU time          %.3f s (in the kernel %.3f s)\n", run.cpu, run.cpuSystem);
  std::printf("  CPU / wall        %.4f (target <= %.2f)\n", run.cpu / run.wall, kCpuTarget);
  std::printf("  wake-ups          %.1f sleeps per exchange, %.1f wake-ups of the wait; %.0f us "
              "of CPU per exchange\n",
              static_cast<double>(run.waits) / static_cast<double>(run.line.exchanges),
              static_cast<double>(run.wakes) / static_cast<double>(run.line.exchanges),
              run.cpu / static_cast<double>(run.line.exchanges) * 1e6);
  std::printf("  paint events      %llu (%.2f per exchange)%s\n",
              static_cast<unsigned long long>(run.paints),
              static_cast<double>(run.paints) / static_cast<double>(run.line.exchanges),
              bench::paintsByWidget(*gApp).c_str());
  if (run.xServerCpu >= 0)
    std::printf("  X server          CPU %.3f s; CPU / wall %.4f (the program's and the X "
                "server's together %.4f)\n",
                run.xServerCpu, run.xServerCpu / run.wall, (run.cpu + run.xServerCpu) / run.wall);
  bench::printTurnarounds(*gApp, std::chrono::nanoseconds(1'000'000'000LL / kWireBytesPerSecond));
  bench::printBesideClient(*gApp, run.client.replyMs, run.client.turnMs);
  const bool nearClient = bench::reportAgainstClient(run.wall, run.client);
  return run.result == "Success" && dataOk && nearClient && run.cpu / run.wall <= kCpuTarget;
}

bool reportUnpaced(const char *name, const Run &run) {
  const double perExchangeMs = run.wall / static_cast<double>(run.line.exchanges) * 1e3;
  std::printf("%s, unpaced: %llu exchanges in %.3f s = %.0f exchanges/s, %.3f ms each "
              "(target well under %.0f ms); CPU %.3f s; result %s\n",
              name, static_cast<unsigned long long>(run.line.exchanges), run.wall,
              static_cast<double>(run.line.exchanges) / run.wall, perExchangeMs, kExchangeTargetMs,
              run.cpu, run.result.toUtf8().constData());
  return run.result == "Success" && perExchangeMs < kExchangeTargetMs;
}

} // namespace

int main(int argc, char *argv[]) {
  long releaseUs = kDefaultReleaseUs;
  bool byteByByte = false;
  bool shown = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--byte-by-byte")
      byteByByte = true;
    else if (arg == "--shown")
      shown = true;
    else if (arg == "--radio-clock" && i + 1 < argc)
      gRadioClock = std::clamp(std::atof(argv[++i]), 0.5, 1.5);
    else
      releaseUs = std::max(100L, std::atol(argv[i]));
  }
  RadioProcess radio;
  if (!radio.start(releaseUs, byteByByte, gRadioClock))
    return 2;
  if (byteByByte)
    std::printf("simulated line hands every paced byte over on its own\n");
  else
    std::printf("simulated line delivers paced bytes on a %ld us grid\n", releaseUs);
  if (gRadioClock != 1.0)
    std::printf("the radio's clock runs at %.3f of its rate\n", gRadioClock);

  if (shown) {
    if (!std::getenv("DISPLAY")) {
      std::fprintf(stderr, "--shown needs an X server in DISPLAY\n");
      return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  } else {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
  bench::TracingApplication app(argc, argv);
  gApp = &app;
  bench::XServerClock xServer(shown);
  gXServer = &xServer;
  platform::setUpPainting(); // as memedit does
  platform::useTextFontsForApplication();
  std::printf("window shown on the %s platform\n", qPrintable(QApplication::platformName()));
  PaintCounter paints;
  gPaints = &paints;
  app.installEventFilter(&paints);
  QTemporaryDir dir;
  if (!bench::linkAsCom1(dir, radio.slave))
    return 2;
  platform::ScopedRecordingDialogs dialogs;
  auto *form = new memedit::Form1;
  form->show();
  bench::letWindowAppear();
  memedit::shared().ComPortNo = 1;
  const Bytes image = radioRecords();

  radio.setPacing(kWireBytesPerSecond);
  const Run pacedRead = measure(radio, *dialogs, [&] { form->READ_Botton_Click(); });
  const bool readOk = reportPaced("Memory Read", pacedRead, tableMatches(*form, image));
  radio.wipe();
  const Run pacedWrite = measure(radio, *dialogs, [&] { form->WRITE_Botton_Click(); });
  const bool writeOk = reportPaced("Memory Write", pacedWrite, radio.records() == image);

  radio.setPacing(0);
  const Run fastRead = measure(
      radio, *dialogs, [&] { form->READ_Botton_Click(); }, false);
  const Run fastWrite = measure(
      radio, *dialogs, [&] { form->WRITE_Botton_Click(); }, false);
  const bool fastOk =
      reportUnpaced("Memory Read", fastRead) & reportUnpaced("Memory Write", fastWrite);

  delete form;
  radio.stop();
  return readOk && writeOk && fastOk ? 0 : 1;
}
