// The Start sequence against the simulated boot loader at the real line rate, followed by the
// minimal client making the same exchanges on a twin of that line at the same time
// (MinimalClient.h).
//
// The radio runs in a child process, so the CPU time this process spends is fwload's alone.
// Figures printed:
//   the targets (Targets.h): wall time over the minimal client's, CPU time / wall time, and for a
//     window shown the X server's CPU time with it.
//   wall time / wire time, where wire time = the bytes that crossed the busier direction of the
//     line (the radio's echo plus its answers, normally) / 5,760 bytes per second: the least
//     time the run could take on a full-duplex line at 57,600 baud, 8N1.
//   the wake-ups of the link's wait per frame, and the times from a command to its reply and from
//     there to the next command (Turnaround.h).
//
// Usage: fwload_start_bench [--byte-by-byte] [--shown] [--radio-clock ratio] [--events] [grid]
//   (see LineOptions.h)
#include "bench/BenchWindow.h"
#include "bench/ChildPipe.h"
#include "bench/LineOptions.h"
#include "bench/MinimalClient.h"
#include "bench/Targets.h"
#include "bench/Turnaround.h"
#include "fwload/BootFrame.h"
#include "fwload/frmMain.h"
#include "platform/serial/ArrivalWatch.h"
#include "platform/serial/CommPort.h"
#include "platform/serial/Exchange.h"
#include "platform/ui/Painting.h"
#include "tests/sim/BootLoaderRadio.h"
#include "tests/sim/PtyLink.h"
#include "tests/support/RecordingDialogs.h"

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using bench::readAll;
using bench::readString;
using bench::writeAll;
using bench::writeString;
using sim::kWireBytesPerSecond;

struct RadioTotals {
  std::uint64_t fromProgram = 0;
  std::uint64_t toProgram = 0;
  std::uint32_t programFrames = 0;
  std::uint32_t eraseFrames = 0;
  std::uint32_t endFrames = 0;
};

RadioTotals operator-(const RadioTotals &a, const RadioTotals &b) {
  return {a.fromProgram - b.fromProgram, a.toProgram - b.toProgram,
          a.programFrames - b.programFrames, a.eraseFrames - b.eraseFrames,
          a.endFrames - b.endFrames};
}

// The exchanges of a logged command or frame as fwload makes them: a binary frame goes out in
// two pieces, the second once the echo of the first is in; anything else whole. The reply is the
// echo of every byte, then the answer.
void appendSteps(const sim::BootLoaderRadio::Received &r, std::vector<bench::ClientStep> &steps) {
  const std::string bytes(r.bytes.begin(), r.bytes.end());
  if (r.kind == sim::BootLoaderRadio::Kind::Frame && bytes.size() == fwload::kBootFrameSize) {
    steps.push_back({bytes.substr(0, fwload::kFrameFirstPiece), fwload::kFrameFirstTake});
    steps.push_back({bytes.substr(fwload::kFrameFirstPiece),
                     bytes.size() - fwload::kFrameFirstTake + r.answer.size()});
    return;
  }
  steps.push_back({bytes, bytes.size() + r.answer.size()});
}

// The boot loader in a child process. It answers one-byte requests on a pipe: 'P' sets the
// pacing, 'T' returns the totals, 'L' the exchanges logged since the last 'L', 'F' the flash,
// 'E' erases it, 'Q' ends it.
class LoaderProcess {
public:
  bool start(const bench::LineOptions &options) {
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0)
      return false;
    child = ::fork();
    if (child < 0)
      return false;
    if (child == 0) {
      ::close(up[0]);
      ::close(down[1]);
      serve(up[1], down[0], options);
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
  RadioTotals totals() {
    RadioTotals t;
    writeAll(out, "T", 1);
    readAll(in, &t, sizeof t);
    return t;
  }
  std::vector<bench::ClientStep> exchanges() {
    writeAll(out, "L", 1);
    std::uint32_t count = 0;
    readAll(in, &count, sizeof count);
    std::vector<bench::ClientStep> steps(count);
    for (bench::ClientStep &step : steps) {
      std::uint32_t reply = 0;
      readString(in, step.out);
      readAll(in, &reply, sizeof reply);
      step.reply = reply;
    }
    return steps;
  }
  std::vector<std::uint8_t> flash() {
    std::vector<std::uint8_t> mem(sim::BootLoaderRadio::kFlashSize);
    writeAll(out, "F", 1);
    readAll(in, mem.data(), mem.size());
    return mem;
  }
  void erase() {
    writeAll(out, "E", 1);
    ack();
  }
  void stop() {
    writeAll(out, "Q", 1);
    int status = 0;
    ::waitpid(child, &status, 0);
  }

  std::string slave;

private:
  void ack() {
    char a = 0;
    readAll(in, &a, 1);
  }

  [[noreturn]] static void serve(int toParent, int fromParent, const bench::LineOptions &options) {
    sim::PtyLink link;
    link.setPacing(kWireBytesPerSecond);
    link.setReleaseInterval(std::chrono::microseconds(options.releaseUs));
    link.setRadioClock(options.radioClock);
    link.setByteByByte(options.byteByByte);
    sim::BootLoaderRadio radio(link);
    writeString(toParent, link.slavePath());
    std::size_t logged = 0;
    char request = 0;
    while (readAll(fromParent, &request, 1) && request != 'Q') {
      if (request == 'P') {
        std::int32_t bps = 0;
        readAll(fromParent, &bps, sizeof bps);
        link.setPacing(bps);
        writeAll(toParent, &request, 1);
      } else if (request == 'T') {
        const RadioTotals t{link.bytesFromProgram(), link.bytesToProgram(),
                            static_cast<std::uint32_t>(radio.frames("PG").size()),
                            static_cast<std::uint32_t>(radio.frames("BE").size()),
                            static_cast<std::uint32_t>(radio.frames("ED").size())};
        writeAll(toParent, &t, sizeof t);
      } else if (request == 'L') {
        const std::vector<sim::BootLoaderRadio::Received> log = radio.received();
        std::vector<bench::ClientStep> steps;
        for (; logged < log.size(); ++logged)
          appendSteps(log[logged], steps);
        const auto count = static_cast<std::uint32_t>(steps.size());
        writeAll(toParent, &count, sizeof count);
        for (const bench::ClientStep &step : steps) {
          const auto reply = static_cast<std::uint32_t>(step.reply);
          writeString(toParent, step.out);
          writeAll(toParent, &reply, sizeof reply);
        }
      } else if (request == 'F') {
        const std::vector<std::uint8_t> flash = radio.flash();
        writeAll(toParent, flash.data(), flash.size());
      } else if (request == 'E') {
        radio.setFlash(std::vector<std::uint8_t>(sim::BootLoaderRadio::kFlashSize, 0xFF));
        writeAll(toParent, &request, 1);
      }
    }
    radio.stop();
    std::_Exit(0);
  }

  pid_t child = -1;
  int in = -1, out = -1;
};

} // namespace

int main(int argc, char *argv[]) {
  bench::LineOptions options;
  if (!options.parse(argc, argv))
    return 2;
  // The program's boot loader, the client's twin of it, and the client, before any thread runs.
  LoaderProcess radio, twin;
  bench::ClientProcess client;
  if (!radio.start(options) || !twin.start(options) || !client.start())
    return 2;

  options.choosePlatform();
  bench::TracingApplication app(argc, argv);
  platform::setUpPainting(); // as the programs do
  const bench::XServerClock xServer(options.shown);
  QTemporaryDir dir;
  if (!bench::linkAsCom1(dir, radio.slave))
    return 2;
  platform::ScopedRecordingDialogs dialogs;
  fwload::frmMain window;
  window.show();
  bench::letWindowAppear();
  std::printf("fwload Start, built-in image, boot loader paced at %d bytes/s\n",
              kWireBytesPerSecond);
  options.describe();

  // Unpaced first: what the loader logs there are the exchanges the minimal client makes beside
  // the paced run.
  radio.setPacing(0);
  window.cmdXalit_Click();
  const QString dryResult =
      dialogs->boxes.empty() ? QString("(no message)") : dialogs->boxes[0].text;
  const std::vector<bench::ClientStep> steps = radio.exchanges();
  radio.erase();
  radio.setPacing(kWireBytesPerSecond);
  dialogs->boxes.clear();

  const RadioTotals before = radio.totals();
  const std::uint64_t wakesBefore = platform::Link::wakeCount();
  const std::uint64_t blockedBefore = platform::ArrivalWatch::blockedWakeCount();
  bench::Measured m = bench::measureBesideClient(app, xServer, options.events, client, twin.slave,
                                                 steps, [&] { window.cmdXalit_Click(); });
  const std::uint64_t wakes = platform::Link::wakeCount() - wakesBefore;
  const std::uint64_t blocked = platform::ArrivalWatch::blockedWakeCount() - blockedBefore;
  const RadioTotals totals = radio.totals() - before;
  m.sameExchanges = bench::sameExchanges(radio.exchanges(), steps);
  const std::vector<std::uint8_t> flash = radio.flash();

  const QString result = dialogs->boxes.empty() ? QString("(no message)") : dialogs->boxes[0].text;
  bool flashMatches = true;
  for (std::uint32_t a = fwload::kFirstAddress;
       a < fwload::kBootBlockFirstLine * fwload::kLineBytes; ++a)
    flashMatches = flashMatches && flash[a - fwload::kFirstAddress] == window.flashImage().at(a);

  // The radio's bytes cross at its own clock's rate.
  const double wire = std::max(static_cast<double>(totals.fromProgram),
                               static_cast<double>(totals.toProgram) / options.radioClock) /
                      kWireBytesPerSecond;
  std::printf("  result            %s (unpaced before: %s)\n", result.toUtf8().constData(),
              dryResult.toUtf8().constData());
  std::printf("  frames            BE %u, PG %u, ED %u; flash matches image: %s\n",
              totals.eraseFrames, totals.programFrames, totals.endFrames,
              flashMatches ? "yes" : "NO");
  std::printf("  bytes             to radio %llu, from radio %llu\n",
              static_cast<unsigned long long>(totals.fromProgram),
              static_cast<unsigned long long>(totals.toProgram));
  std::printf("  wall time         %.3f s\n", m.wall);
  std::printf("  wire time         %.3f s (busier direction / %d bytes/s)\n", wire,
              kWireBytesPerSecond);
  std::printf("  wall / wire       %.4f\n", m.wall / wire);
  const unsigned frames = totals.eraseFrames + totals.programFrames + totals.endFrames;
  std::printf("  wake-ups          %.1f of the wait and %.1f of its blocked waits per frame\n",
              frames ? static_cast<double>(wakes) / frames : 0.0,
              frames ? static_cast<double>(blocked) / frames : 0.0);
  bench::printPaints(app, steps.size());
  bench::printTurnarounds(app, std::chrono::nanoseconds(1'000'000'000LL / kWireBytesPerSecond));
  bench::printBesideClient(app, m.wall, m.client.replyMs, m.client.turnMs, m.client.wall);
  const bool targetsMet = bench::reportTargets(m, !options.events);

  radio.stop();
  twin.stop();
  client.stop();
  return result == "Completed." && flashMatches && targetsMet ? 0 : 1;
}
