// The font editor's "Read ALL" and "Write ALL", each run 20 times in one editor window, headless,
// against the simulated radio on a pseudo-terminal paced at 57,600 baud.
//
// The radio runs in a child process, so the CPU time this process spends is memedit's alone.
// Figures printed for each batch of 20:
//   wall time / wire time. The wire time is the least time the line allows: each exchange's
//     reply (the echo of the frame, then the answer) cannot begin before the first byte of the
//     frame has crossed the line, so it needs (reply bytes + 1) byte times. Target <= 1.03.
//   CPU time / wall time of this process. Target <= 0.02.
//
// Usage: memedit_font_bench [grid]; grid is the interval in microseconds on which the simulated
// line hands paced bytes over (default 1000).
#include "bench/BenchWindow.h"
#include "bench/RadioChild.h"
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

constexpr double kWallTarget = 1.03;
constexpr double kCpuTarget = 0.02;
constexpr int kRuns = 20;
constexpr long kDefaultReleaseUs = 1000;

using bench::cpuSeconds;
using bench::waits;
using sim::kWireBytesPerSecond;
using sim::UserGlyphs;
using Totals = bench::LineTotals;

// ---- The child process that serves the radio --------------------------------------------------

// The radio's user glyphs: read back ('G') and preset ('S').
class RadioProcess : public bench::RadioProcess {
public:
  bool start(long releaseUs) {
    return bench::RadioProcess::start(
        releaseUs, false, nullptr,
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
  double wall = 0;
  double cpu = 0;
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

template <typename Check>
Batch measure(RadioProcess &radio, platform::RecordingDialogs &dialogs, memedit::Form4 &editor,
              void (memedit::Form4::*start)(), const char *success, Check check) {
  Batch b;
  dialogs.boxes.clear();
  const Totals before = radio.totals();
  const double cpuBefore = cpuSeconds();
  const long waitsBefore = waits();
  const auto wallBefore = std::chrono::steady_clock::now();
  for (int i = 0; i < kRuns; ++i)
    runTransfer(editor, start);
  b.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  b.cpu = cpuSeconds() - cpuBefore;
  b.waits = waits() - waitsBefore;
  const Totals after = radio.totals();
  b.line = after - before;
  for (const auto &box : dialogs.boxes)
    b.successes += box.text == QString::fromLatin1(success) ? 1 : 0;
  b.dataOk = check();
  return b;
}

bool report(const char *name, const Batch &b) {
  const double wire =
      static_cast<double>(b.line.toProgram + b.line.exchanges) / kWireBytesPerSecond;
  std::printf("%s x %d, paced at %d bytes/s\n", name, kRuns, kWireBytesPerSecond);
  std::printf("  result            %d of %d succeeded; data as expected: %s\n", b.successes, kRuns,
              b.dataOk ? "yes" : "NO");
  std::printf("  exchanges         %llu; bytes to radio %llu, from radio %llu\n",
              static_cast<unsigned long long>(b.line.exchanges),
              static_cast<unsigned long long>(b.line.fromProgram),
              static_cast<unsigned long long>(b.line.toProgram));
  std::printf("  wall time         %.3f s (%.1f ms per transfer)\n", b.wall, b.wall / kRuns * 1e3);
  std::printf("  wire time         %.3f s\n", wire);
  std::printf("  wall / wire       %.4f (target <= %.2f); overhead %.0f us per exchange\n",
              b.wall / wire, kWallTarget,
              (b.wall - wire) / static_cast<double>(b.line.exchanges) * 1e6);
  std::printf("  CPU time          %.3f s; CPU / wall %.4f (target <= %.2f)\n", b.cpu,
              b.cpu / b.wall, kCpuTarget);
  std::printf("  wake-ups          %.1f sleeps and %.0f us of CPU per exchange\n",
              static_cast<double>(b.waits) / static_cast<double>(b.line.exchanges),
              b.cpu / static_cast<double>(b.line.exchanges) * 1e6);
  return b.successes == kRuns && b.dataOk && b.wall / wire <= kWallTarget &&
         b.cpu / b.wall <= kCpuTarget;
}

} // namespace

int main(int argc, char *argv[]) {
  const long releaseUs = argc > 1 ? std::max(100L, std::atol(argv[1])) : kDefaultReleaseUs;
  RadioProcess radio;
  if (!radio.start(releaseUs))
    return 2;
  std::printf("simulated line delivers paced bytes on a %ld us grid\n", releaseUs);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  platform::setUpPainting(); // as the programs do
  QTemporaryDir dir;
  if (!bench::linkAsCom1(dir, radio.slave))
    return 2;
  platform::ScopedRecordingDialogs dialogs;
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

  const UserGlyphs samples = sim::sampleUserGlyphs();
  radio.preset(samples);
  radio.setPacing(kWireBytesPerSecond);
  const Batch read =
      measure(radio, *dialogs, *editor, &memedit::Form4::READ_ALL_Click, "All Font Data Read",
              [&] { return memedit::shared().FontDots == samples; });
  const bool readOk = report("Read ALL", read);

  UserGlyphs mine = samples;
  for (auto &glyph : mine)
    for (auto &row : glyph)
      for (auto &dot : row)
        dot = static_cast<std::int16_t>(dot == 1 ? 0 : 1);
  memedit::shared().FontDots = mine;
  const Batch write = measure(radio, *dialogs, *editor, &memedit::Form4::WRITE_ALL_Click,
                              "All Font Data Write", [&] { return radio.glyphs() == mine; });
  const bool writeOk = report("Write ALL", write);

  delete editor;
  radio.stop();
  return readOk && writeOk ? 0 : 1;
}
