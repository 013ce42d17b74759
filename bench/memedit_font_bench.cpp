// The font editor's "Read ALL" and "Write ALL", each run 60 times in one editor window, against
// the simulated radio on a pseudo-terminal paced at 57,600 baud, with the minimal client making
// the same exchanges on a twin of that line at the same time (MinimalClient.h).
//
// The radio runs in a child process, so the CPU time this process spends is memedit's alone.
// Figures printed for each batch of 60:
//   the targets (Targets.h): wall time over the minimal client's, CPU time / wall time, and for a
//     window shown the X server's CPU time with it.
//   wall time / wire time. The wire time is the least time the line allows: each exchange's
//     reply (the echo of the frame, then the answer) cannot begin before the first byte of the
//     frame has crossed the line, so it needs (reply bytes + 1) byte times.
//
// Usage: memedit_font_bench [--byte-by-byte] [--shown] [--radio-clock ratio] [--events] [grid]
//   (see LineOptions.h)
#include "bench/BenchWindow.h"
#include "bench/LineOptions.h"
#include "bench/RadioChild.h"
#include "bench/Targets.h"
#include "bench/TransferBench.h"
#include "memedit/core/SharedState.h"
#include "memedit/font/Form4.h"
#include "platform/serial/CommPort.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Painting.h"
#include "tests/sim/CloneRadio.h"
#include "tests/sim/FontGlyphs.h"
#include "tests/support/RecordingDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kRuns = 60;

using bench::waits;
using sim::kWireBytesPerSecond;
using sim::UserGlyphs;
using Totals = bench::LineTotals;

// ---- The child process that serves the radio --------------------------------------------------

// The radio's user glyphs: read back ('G') and preset ('S').
class RadioProcess : public bench::RadioProcess {
public:
  bool start(const bench::LineOptions &options) {
    radioClock = options.radioClock;
    return bench::RadioProcess::start(
        options.releaseUs, options.byteByByte, nullptr,
        [](sim::CloneRadio &radio, char request, int toParent, int fromParent) {
          if (request == 'G') {
            const UserGlyphs glyphs = sim::userGlyphs(radio);
            bench::writeAll(toParent, &glyphs, sizeof glyphs);
          } else if (request == 'S') {
            UserGlyphs glyphs{};
            bench::readAll(fromParent, &glyphs, sizeof glyphs);
            sim::presetUserGlyphs(radio, glyphs);
            bench::writeAll(toParent, &request, 1);
          }
        });
  }
  UserGlyphs glyphs() {
    UserGlyphs g{};
    send('G');
    receive(&g, sizeof g);
    return g;
  }
  void preset(const UserGlyphs &glyphs) {
    send('S', &glyphs, sizeof glyphs);
    ack();
  }
};

// ---- Measuring --------------------------------------------------------------------------------

struct Batch {
  bench::Measured m;
  long waits = 0;
  Totals line;
  int successes = 0;
  bool dataOk = true;
};

// Runs one transfer and lets the window's events run until it has ended.
void runTransfer(memedit::Form4 &editor, void (memedit::Form4::*start)()) {
  (editor.*start)();
  while (editor.COM_TYPE != 0)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void runBatch(memedit::Form4 &editor, void (memedit::Form4::*start)()) {
  for (int i = 0; i < kRuns; ++i)
    runTransfer(editor, start);
}

using Setting = bench::Setting<RadioProcess>;

// The batch paced, with the minimal client making `steps` (the batch's exchanges, from an
// unpaced run) beside it.
template <typename Check>
Batch measure(const Setting &at, memedit::Form4 &editor, void (memedit::Form4::*start)(),
              const std::vector<bench::ClientStep> &steps, const char *success, Check check) {
  Batch b;
  at.dialogs.boxes.clear();
  (void)at.radio.exchanges();
  const Totals before = at.radio.totals();
  const long waitsBefore = waits();
  b.m = bench::measureBesideClient(at.app, at.xServer, at.options.events, at.client, at.twin.slave,
                                   steps, [&] { runBatch(editor, start); });
  b.waits = waits() - waitsBefore;
  const Totals after = at.radio.totals();
  b.line = after - before;
  b.m.sameExchanges = bench::sameExchanges(at.radio.exchanges(), steps);
  for (const auto &box : at.dialogs.boxes)
    b.successes += box.text == QString::fromLatin1(success) ? 1 : 0;
  b.dataOk = check();
  return b;
}

bool report(const Setting &at, const char *name, const Batch &b) {
  const double exchanges = static_cast<double>(b.line.exchanges);
  // The first frame byte crosses at the program's rate, the reply at the radio's.
  const double wire =
      exchanges / kWireBytesPerSecond +
      static_cast<double>(b.line.toProgram) / (kWireBytesPerSecond * at.options.radioClock);
  std::printf("%s x %d, paced at %d bytes/s\n", name, kRuns, kWireBytesPerSecond);
  std::printf("  result            %d of %d succeeded; data as expected: %s\n", b.successes, kRuns,
              b.dataOk ? "yes" : "NO");
  std::printf("  exchanges         %llu; bytes to radio %llu, from radio %llu\n",
              static_cast<unsigned long long>(b.line.exchanges),
              static_cast<unsigned long long>(b.line.fromProgram),
              static_cast<unsigned long long>(b.line.toProgram));
  std::printf("  wall time         %.3f s (%.1f ms per transfer)\n", b.m.wall,
              b.m.wall / kRuns * 1e3);
  std::printf("  wire time         %.3f s\n", wire);
  std::printf("  wall / wire       %.4f; %.0f us per exchange over the wire\n", b.m.wall / wire,
              (b.m.wall - wire) / exchanges * 1e6);
  std::printf("  wake-ups          %.1f sleeps and %.0f us of CPU per exchange\n",
              static_cast<double>(b.waits) / exchanges, b.m.cpu / exchanges * 1e6);
  const bool targetsMet = bench::reportRun(at.app, b.m, b.line.exchanges, !at.options.events);
  return b.successes == kRuns && b.dataOk && targetsMet;
}

} // namespace

int main(int argc, char *argv[]) {
  return bench::runTransferBench<RadioProcess>(argc, argv, "", [](const Setting &at) {
    memedit::shared().ComPortNo = 1;

    // The editor as the "FONT" button opens it, shown.
    auto *editor = new memedit::Form4;
    for (int i = 0; i < 16; ++i) {
      editor->MSFlexGrid1->setRowHeight(i, memedit::kFontCellTwips);
      editor->MSFlexGrid1->setColWidth(i, memedit::kFontCellTwips);
    }
    memedit::shared().ShownGlyph = 10;
    editor->FONT_LIST->setCurrentIndex(0);
    editor->show();
    bench::letWindowAppear();

    // Each batch runs unpaced first: what the radio logs there are the exchanges the minimal
    // client makes beside the paced batch.
    const UserGlyphs samples = sim::sampleUserGlyphs();
    at.radio.preset(samples);
    at.twin.setPacing(kWireBytesPerSecond);
    const auto readSteps = bench::learnExchanges(
        at.radio, [&] { runBatch(*editor, &memedit::Form4::READ_ALL_Click); });
    memedit::shared().FontDots = UserGlyphs{};
    const Batch read =
        measure(at, *editor, &memedit::Form4::READ_ALL_Click, readSteps, "All Font Data Read",
                [&] { return memedit::shared().FontDots == samples; });
    const bool readOk = report(at, "Read ALL", read);

    UserGlyphs mine = samples;
    for (auto &glyph : mine)
      for (auto &row : glyph)
        for (auto &dot : row)
          dot = static_cast<std::int16_t>(dot == 1 ? 0 : 1);
    memedit::shared().FontDots = mine;
    const auto writeSteps = bench::learnExchanges(
        at.radio, [&] { runBatch(*editor, &memedit::Form4::WRITE_ALL_Click); });
    at.radio.preset(samples);
    const Batch write = measure(at, *editor, &memedit::Form4::WRITE_ALL_Click, writeSteps,
                                "All Font Data Write", [&] { return at.radio.glyphs() == mine; });
    const bool writeOk = report(at, "Write ALL", write);

    delete editor;
    return readOk && writeOk;
  });
}
