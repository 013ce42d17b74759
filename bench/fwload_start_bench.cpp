// The Start sequence against the simulated boot loader at the real line rate, headless.
//
// The radio runs in a child process, so the CPU time this process spends is fwload's alone.
// Figures printed:
//   wall time / wire time, where wire time = the bytes that crossed the busier direction of the
//     line (the radio's echo plus its answers, normally) / 5,760 bytes per second: the least
//     time the run could take on a full-duplex line at 57,600 baud, 8N1. Target <= 1.03.
//   CPU time / wall time of this process over the run. Target <= 0.02. Also the wake-ups of
//     the link's wait per frame.
//
// Usage: fwload_start_bench [--byte-by-byte] [--shown] [--radio-clock ratio]
//   --byte-by-byte  the simulated line hands every paced byte over on its own (default: in
//                   batches on a 1 ms grid)
//   --shown         the window on the display of $DISPLAY (an X server) instead of offscreen;
//                   the X server's CPU time is printed too
//   --radio-clock r the boot loader's clock runs at r of its rate (0.99: 1 % slow)
#include "bench/BenchWindow.h"
#include "bench/ChildPipe.h"
#include "bench/Turnaround.h"
#include "fwload/frmMain.h"
#include "platform/serial/CommPort.h"
#include "platform/serial/Exchange.h"
#include "platform/ui/Painting.h"
#include "tests/sim/BootLoaderRadio.h"
#include "tests/sim/PtyLink.h"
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

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr double kWallTarget = 1.03;
constexpr double kCpuTarget = 0.02;

struct RadioTotals {
  std::uint64_t fromProgram = 0;
  std::uint64_t toProgram = 0;
  std::uint32_t programFrames = 0;
  std::uint32_t eraseFrames = 0;
  std::uint32_t endFrames = 0;
};

using bench::cpuSeconds;
using bench::readAll;
using bench::readString;
using bench::writeAll;
using bench::writeString;
using sim::kWireBytesPerSecond;

// The child: the paced boot loader until the parent closes `done`, then its totals and flash.
[[noreturn]] void runRadio(int toParent, int done, bool byteByByte, double radioClock) {
  sim::PtyLink link;
  link.setPacing(kWireBytesPerSecond);
  link.setRadioClock(radioClock);
  link.setByteByByte(byteByByte);
  sim::BootLoaderRadio radio(link);
  writeString(toParent, link.slavePath());
  char ignored;
  while (::read(done, &ignored, 1) > 0) {
  }
  radio.stop(); // the radio's thread has finished every write it started
  RadioTotals totals{link.bytesFromProgram(), link.bytesToProgram(),
                     static_cast<std::uint32_t>(radio.frames("PG").size()),
                     static_cast<std::uint32_t>(radio.frames("BE").size()),
                     static_cast<std::uint32_t>(radio.frames("ED").size())};
  const std::vector<std::uint8_t> flash = radio.flash();
  writeAll(toParent, &totals, sizeof totals);
  writeAll(toParent, flash.data(), flash.size());
  std::_Exit(0);
}

} // namespace

int main(int argc, char *argv[]) {
  bool byteByByte = false;
  bool shown = false;
  double radioClock = 1.0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    byteByByte = byteByByte || arg == "--byte-by-byte";
    shown = shown || arg == "--shown";
    if (arg == "--radio-clock" && i + 1 < argc)
      radioClock = std::clamp(std::atof(argv[++i]), 0.5, 1.5);
  }
  if (shown && !std::getenv("DISPLAY")) {
    std::fprintf(stderr, "--shown needs an X server in DISPLAY\n");
    return 2;
  }
  int up[2], down[2];
  if (::pipe(up) != 0 || ::pipe(down) != 0)
    return 2;
  const pid_t child = ::fork();
  if (child < 0)
    return 2;
  if (child == 0) {
    ::close(up[0]);
    ::close(down[1]);
    runRadio(up[1], down[0], byteByByte, radioClock);
  }
  ::close(up[1]);
  ::close(down[0]);

  std::string slave;
  if (!readString(up[0], slave))
    return 2;

  ::setenv("QT_QPA_PLATFORM", shown ? "xcb" : "offscreen", shown ? 1 : 0);
  bench::TracingApplication app(argc, argv);
  platform::setUpPainting(); // as the programs do
  const bench::XServerClock xServer(shown);
  QTemporaryDir dir;
  if (!bench::linkAsCom1(dir, slave))
    return 2;
  platform::ScopedRecordingDialogs dialogs;
  fwload::frmMain window;
  window.show();
  bench::letWindowAppear();

  const double cpuBefore = cpuSeconds();
  const std::uint64_t wakesBefore = platform::Link::wakeCount();
  const double xBefore = xServer.found() ? xServer.seconds() : -1;
  app.startTrace();
  const auto wallBefore = std::chrono::steady_clock::now();
  window.cmdXalit_Click();
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  app.stopTrace();
  const double xCpu = xBefore >= 0 ? xServer.seconds() - xBefore : -1;
  const double cpu = cpuSeconds() - cpuBefore;
  const std::uint64_t wakes = platform::Link::wakeCount() - wakesBefore;

  ::close(down[1]);
  RadioTotals totals;
  std::vector<std::uint8_t> flash(sim::BootLoaderRadio::kFlashSize);
  const bool gotTotals =
      readAll(up[0], &totals, sizeof totals) && readAll(up[0], flash.data(), flash.size());
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!gotTotals)
    return 2;

  const QString result = dialogs->boxes.empty() ? QString("(no message)") : dialogs->boxes[0].text;
  bool flashMatches = true;
  for (std::uint32_t a = fwload::kFirstAddress;
       a < fwload::kBootBlockFirstLine * fwload::kLineBytes; ++a)
    flashMatches = flashMatches && flash[a - fwload::kFirstAddress] == window.flashImage().at(a);

  // The radio's bytes cross at its own clock's rate.
  const double wire = std::max(static_cast<double>(totals.fromProgram),
                               static_cast<double>(totals.toProgram) / radioClock) /
                      kWireBytesPerSecond;
  std::printf("fwload Start, built-in image, boot loader paced at %d bytes/s%s, window on %s\n",
              kWireBytesPerSecond, byteByByte ? ", every byte on its own" : "",
              qPrintable(QApplication::platformName()));
  if (radioClock != 1.0)
    std::printf("  the radio's clock runs at %.3f of its rate\n", radioClock);
  std::printf("  result            %s\n", result.toUtf8().constData());
  std::printf("  frames            BE %u, PG %u, ED %u; flash matches image: %s\n",
              totals.eraseFrames, totals.programFrames, totals.endFrames,
              flashMatches ? "yes" : "NO");
  std::printf("  bytes             to radio %llu, from radio %llu\n",
              static_cast<unsigned long long>(totals.fromProgram),
              static_cast<unsigned long long>(totals.toProgram));
  std::printf("  wall time         %.3f s\n", wall);
  std::printf("  wire time         %.3f s (busier direction / %d bytes/s)\n", wire,
              kWireBytesPerSecond);
  std::printf("  wall / wire       %.4f (target <= %.2f)\n", wall / wire, kWallTarget);
  std::printf("  CPU time          %.3f s\n", cpu);
  std::printf("  CPU / wall        %.4f (target <= %.2f)\n", cpu / wall, kCpuTarget);
  const unsigned frames = totals.eraseFrames + totals.programFrames + totals.endFrames;
  std::printf("  wake-ups          %.1f of the wait per frame\n",
              frames ? static_cast<double>(wakes) / frames : 0.0);
  if (xCpu >= 0)
    std::printf("  X server          CPU %.3f s; CPU / wall %.4f (the program's and the X "
                "server's together %.4f)\n",
                xCpu, xCpu / wall, (cpu + xCpu) / wall);
  bench::printTurnarounds(app, std::chrono::nanoseconds(1'000'000'000LL / kWireBytesPerSecond));
  const bool ok = result == "Completed." && flashMatches && wall / wire <= kWallTarget &&
                  cpu / wall <= kCpuTarget;
  return ok ? 0 : 1;
}
