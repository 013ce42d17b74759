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
#include "bench/ChildPipe.h"
#include "memedit/core/SharedState.h"
#include "memedit/font/Form4.h"
#include "platform/serial/CommPort.h"
#include "platform/ui/FlexGrid.h"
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

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr double kWallTarget = 1.03;
constexpr double kCpuTarget = 0.02;
constexpr int kRuns = 20;
constexpr long kDefaultReleaseUs = 1000;

using bench::cpuSeconds;
using bench::readAll;
using bench::readString;
using bench::writeAll;
using bench::writeString;
using sim::kWireBytesPerSecond;
using sim::UserGlyphs;

// ---- The child process that serves the radio --------------------------------------------------

enum Request : char { kSetPacing = 'P', kTotals = 'T', kGlyphs = 'G', kPreset = 'S', kQuit = 'Q' };

struct Totals {
  std::uint64_t toProgram = 0;   // every byte the radio sent: echoes and answers
  std::uint64_t fromProgram = 0; // every byte of the frames
  std::uint64_t exchanges = 0;
};

[[noreturn]] void serveRadio(int toParent, int fromParent, long releaseUs) {
  sim::CloneRadio radio;
  radio.link().setReleaseInterval(std::chrono::microseconds(releaseUs));
  radio.start();
  writeString(toParent, radio.slavePath());
  char request = 0;
  while (readAll(fromParent, &request, 1) && request != kQuit) {
    if (request == kSetPacing) {
      std::int32_t bps = 0;
      readAll(fromParent, &bps, sizeof bps);
      radio.setPacing(bps);
      writeAll(toParent, &request, 1);
    } else if (request == kTotals) {
      const Totals t{radio.link().bytesToProgram(), radio.link().bytesFromProgram(),
                     radio.counters().exchanges};
      writeAll(toParent, &t, sizeof t);
    } else if (request == kGlyphs) {
      const UserGlyphs glyphs = sim::userGlyphs(radio);
      writeAll(toParent, &glyphs, sizeof glyphs);
    } else if (request == kPreset) {
      UserGlyphs glyphs{};
      readAll(fromParent, &glyphs, sizeof glyphs);
      sim::presetUserGlyphs(radio, glyphs);
      writeAll(toParent, &request, 1);
    }
  }
  radio.stop();
  std::_Exit(0);
}

class RadioProcess {
public:
  bool start(long releaseUs) {
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0)
      return false;
    child = ::fork();
    if (child < 0)
      return false;
    if (child == 0) {
      ::close(up[0]);
      ::close(down[1]);
      serveRadio(up[1], down[0], releaseUs);
    }
    ::close(up[1]);
    ::close(down[0]);
    in = up[0];
    out = down[1];
    return readString(in, slave);
  }
  void setPacing(std::int32_t bps) {
    char ack = 0;
    writeAll(out, "P", 1);
    writeAll(out, &bps, sizeof bps);
    readAll(in, &ack, 1);
  }
  Totals totals() {
    Totals t;
    writeAll(out, "T", 1);
    readAll(in, &t, sizeof t);
    return t;
  }
  UserGlyphs glyphs() {
    UserGlyphs g{};
    writeAll(out, "G", 1);
    readAll(in, &g, sizeof g);
    return g;
  }
  void preset(const UserGlyphs &glyphs) {
    char ack = 0;
    writeAll(out, "S", 1);
    writeAll(out, &glyphs, sizeof glyphs);
    readAll(in, &ack, 1);
  }
  void stop() {
    writeAll(out, "Q", 1);
    int status = 0;
    ::waitpid(child, &status, 0);
  }

  std::string slave;

private:
  pid_t child = -1;
  int in = -1, out = -1;
};

// ---- Measuring --------------------------------------------------------------------------------

// Times this process gave up the processor to wait (for the radio, mostly).
long waits() {
  rusage use{};
  ::getrusage(RUSAGE_SELF, &use);
  return use.ru_nvcsw;
}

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
  b.line = {after.toProgram - before.toProgram, after.fromProgram - before.fromProgram,
            after.exchanges - before.exchanges};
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
  QTemporaryDir dir;
  if (!QFile::link(QString::fromStdString(radio.slave), QDir(dir.path()).filePath("COM1")))
    return 2;
  platform::CommPort::setProgramDir(dir.path());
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
  const auto shownAt = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - shownAt < std::chrono::milliseconds(300))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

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
