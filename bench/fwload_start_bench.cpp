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
#include "bench/RadioChild.h"
#include "bench/Targets.h"
#include "bench/TransferBench.h"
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

namespace {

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

// The boot loader in a child process (RadioChild.h). Its own requests: 'F' returns the flash,
// 'E' erases it.
class LoaderProcess : public bench::RadioChild<RadioTotals> {
public:
  bool start(const bench::LineOptions &options) {
    return startChild([&](int toParent, int fromParent) { serve(toParent, fromParent, options); });
  }
  std::vector<std::uint8_t> flash() {
    std::vector<std::uint8_t> mem(sim::BootLoaderRadio::kFlashSize);
    send('F');
    receive(mem.data(), mem.size());
    return mem;
  }
  void erase() {
    send('E');
    ack();
  }

private:
  static void serve(int toParent, int fromParent, const bench::LineOptions &options) {
    sim::PtyLink link;
    link.setPacing(kWireBytesPerSecond);
    link.setReleaseInterval(std::chrono::microseconds(options.releaseUs));
    link.setRadioClock(options.radioClock);
    link.setByteByByte(options.byteByByte);
    sim::BootLoaderRadio radio(link);
    std::size_t logged = 0;
    bench::serveRadio<RadioTotals>(
        toParent, fromParent,
        {.slavePath = link.slavePath(),
         .setPacing = [&](std::int32_t bps) { link.setPacing(bps); },
         .totals =
             [&] {
               return RadioTotals{link.bytesFromProgram(), link.bytesToProgram(),
                                  static_cast<std::uint32_t>(radio.frames("PG").size()),
                                  static_cast<std::uint32_t>(radio.frames("BE").size()),
                                  static_cast<std::uint32_t>(radio.frames("ED").size())};
             },
         .newExchanges =
             [&] {
               const std::vector<sim::BootLoaderRadio::Received> log = radio.received();
               std::vector<bench::ClientStep> steps;
               for (; logged < log.size(); ++logged)
                 appendSteps(log[logged], steps);
               return steps;
             },
         .more =
             [&](char request, int up, int) {
               if (request == 'F') {
                 const std::vector<std::uint8_t> flash = radio.flash();
                 bench::writeAll(up, flash.data(), flash.size());
               } else if (request == 'E') {
                 radio.setFlash(std::vector<std::uint8_t>(sim::BootLoaderRadio::kFlashSize, 0xFF));
                 bench::writeAll(up, &request, 1);
               }
             }});
    radio.stop();
  }
};

} // namespace

int main(int argc, char *argv[]) {
  const std::string heading = "fwload Start, built-in image, boot loader paced at " +
                              std::to_string(kWireBytesPerSecond) + " bytes/s";
  return bench::runTransferBench<LoaderProcess>(
      argc, argv, heading, [](const bench::Setting<LoaderProcess> &at) {
        LoaderProcess &radio = at.radio;
        platform::RecordingDialogs &dialogs = at.dialogs;
        fwload::frmMain window;
        window.show();
        bench::letWindowAppear();

        // Unpaced first: what the loader logs there are the exchanges the minimal client makes
        // beside the paced run.
        radio.setPacing(0);
        window.cmdXalit_Click();
        const QString dryResult =
            dialogs.boxes.empty() ? QString("(no message)") : dialogs.boxes[0].text;
        const std::vector<bench::ClientStep> steps = radio.exchanges();
        radio.erase();
        radio.setPacing(kWireBytesPerSecond);
        dialogs.boxes.clear();

        const RadioTotals before = radio.totals();
        const std::uint64_t wakesBefore = platform::Link::wakeCount();
        const std::uint64_t blockedBefore = platform::ArrivalWatch::blockedWakeCount();
        bench::Measured m =
            bench::measureBesideClient(at.app, at.xServer, at.options.events, at.client,
                                       at.twin.slave, steps, [&] { window.cmdXalit_Click(); });
        const std::uint64_t wakes = platform::Link::wakeCount() - wakesBefore;
        const std::uint64_t blocked = platform::ArrivalWatch::blockedWakeCount() - blockedBefore;
        const RadioTotals totals = radio.totals() - before;
        m.sameExchanges = bench::sameExchanges(radio.exchanges(), steps);
        const std::vector<std::uint8_t> flash = radio.flash();

        const QString result =
            dialogs.boxes.empty() ? QString("(no message)") : dialogs.boxes[0].text;
        bool flashMatches = true;
        for (std::uint32_t a = fwload::kFirstAddress;
             a < fwload::kBootBlockFirstLine * fwload::kLineBytes; ++a)
          flashMatches =
              flashMatches && flash[a - fwload::kFirstAddress] == window.flashImage().at(a);

        // The radio's bytes cross at its own clock's rate.
        const double wire =
            std::max(static_cast<double>(totals.fromProgram),
                     static_cast<double>(totals.toProgram) / at.options.radioClock) /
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
        std::printf(
            "  wake-ups          %.1f of the wait and %.1f of its blocked waits per frame\n",
            frames ? static_cast<double>(wakes) / frames : 0.0,
            frames ? static_cast<double>(blocked) / frames : 0.0);
        const bool targetsMet = bench::reportRun(at.app, m, steps.size(), !at.options.events);
        return result == "Completed." && flashMatches && targetsMet;
      });
}
