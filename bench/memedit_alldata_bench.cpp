// "Read All Data" and "Write All Data" run by the real handlers, headless, against the simulated
// radio preset with every region (channels, bank sizes, one-touch keys, title, settings with
// write protection and DTMF memories, the eight user glyphs, the groups), paced at 57,600 baud.
// Read-all opens the font editor and the group dialog as it does for the user; message boxes are
// recorded.
//
// The radio runs in a child process, so the CPU time this process spends is memedit's alone.
// Figures printed, for each run:
//   wall time / wire time. The wire time is counted as memedit_transfer_bench counts it: each
//     exchange needs at least its reply bytes plus one byte time. Target <= 1.03.
//   CPU time / wall time of this process over the run. Target <= 0.02.
//
// Usage: memedit_alldata_bench [grid]
//   grid  the interval in microseconds on which the simulated line hands paced bytes over
//         (default 1000)
#include "bench/BenchWindow.h"
#include "bench/ChannelImage.h"
#include "bench/RadioChild.h"
#include "memedit/core/Form1.h"
#include "memedit/core/MemRecordCodec.h"
#include "memedit/core/SharedState.h"
#include "platform/serial/CommPort.h"
#include "platform/ui/Painting.h"
#include "tests/sim/BankGroupRegions.h"
#include "tests/sim/CloneRadio.h"
#include "tests/sim/FontGlyphs.h"
#include "tests/sim/KeyTitleRegions.h"
#include "tests/sim/SettingsRegion.h"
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

namespace {

using memedit::Bytes;
using sim::kWireBytesPerSecond;

constexpr double kWallTarget = 1.03;
constexpr double kCpuTarget = 0.02;
constexpr long kDefaultReleaseUs = 1000;
using bench::kRecordsBytes;
using bench::radioRecords;

// ---- The radio's image ------------------------------------------------------------------------

sim::RadioBankWords bankWords() {
  sim::RadioBankWords sizes{};
  for (int b = 0; b < 10; ++b)
    sizes[b] = 100;
  return sizes;
}

sim::RadioKeys keys() {
  sim::RadioKeys k = sim::factoryKeys();
  k[0] = {2, 17};
  k[4] = {9, 99};
  return k;
}

sim::RadioTitle title() {
  sim::RadioTitle t;
  for (int i = 0; i < 8; ++i)
    t.codes[i] = static_cast<std::uint16_t>('A' + i);
  t.slideOn = true;
  return t;
}

sim::RadioGroups groups() {
  sim::RadioGroups g{};
  for (int i = 0; i < sim::kRadioGroupCount; ++i)
    for (int b = 0; b < sim::kRadioBankCount; ++b)
      g[i][b] = (b + i) % 4 == 0;
  return g;
}

void presetEveryRegion(sim::CloneRadio &radio) {
  radio.setMemory(memedit::kFirstRecordAddress, radioRecords());
  sim::putBankSizes(radio, bankWords());
  sim::putKeys(radio, keys());
  sim::putTitle(radio, title());
  sim::presetFactorySettingsRegions(radio);
  sim::presetUserGlyphs(radio, sim::sampleUserGlyphs());
  sim::putGroups(radio, groups());
}

bool regionsAsPreset(const sim::CloneRadio &radio) {
  return radio.memory(memedit::kFirstRecordAddress, kRecordsBytes) == radioRecords() &&
         sim::bankWordsIn(radio) == bankWords() && sim::keysIn(radio) == keys() &&
         sim::titleIn(radio) == title() && sim::groupsIn(radio) == groups() &&
         sim::userGlyphs(radio) == sim::sampleUserGlyphs();
}

// ---- The child process that serves the radio --------------------------------------------------

using Totals = bench::LineTotals;

// The radio preset with every region: wiped ('W') and compared with the preset ('C').
class RadioProcess : public bench::RadioProcess {
public:
  bool start(long releaseUs) {
    return bench::RadioProcess::start(releaseUs, false, presetEveryRegion,
                                      [](sim::CloneRadio &radio, char request, int toParent, int) {
                                        if (request == 'W') { // wipe every region
                                          radio.fillMemory(0x00);
                                          bench::writeAll(toParent, &request, 1);
                                        } else if (request == 'C') { // compare with the preset
                                          const char same = regionsAsPreset(radio) ? 1 : 0;
                                          bench::writeAll(toParent, &same, 1);
                                        }
                                      });
  }
  void wipe() {
    send('W');
    ack();
  }
  bool asPreset() {
    send('C');
    char same = 0;
    receive(&same, 1);
    return same == 1;
  }
};

// ---- Measuring --------------------------------------------------------------------------------

struct Run {
  double wall = 0;
  double cpu = 0;
  Totals line;
  QString result;
  int messages = 0;
};

template <typename Handler>
Run measure(RadioProcess &radio, platform::RecordingDialogs &dialogs, Handler handler) {
  dialogs.boxes.clear();
  const Totals before = radio.totals();
  const double cpuBefore = bench::cpuSeconds();
  const auto wallBefore = std::chrono::steady_clock::now();
  handler();
  Run run;
  run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  run.cpu = bench::cpuSeconds() - cpuBefore;
  const Totals after = radio.totals();
  run.line = after - before;
  run.messages = static_cast<int>(dialogs.boxes.size());
  run.result = dialogs.boxes.empty() ? QStringLiteral("(no message)") : dialogs.boxes[0].text;
  return run;
}

bool report(const char *name, const Run &run, const char *expected, bool dataOk) {
  const double wire =
      static_cast<double>(run.line.toProgram + run.line.exchanges) / kWireBytesPerSecond;
  std::printf("%s, paced at %d bytes/s\n", name, kWireBytesPerSecond);
  std::printf("  result            %s (%d message); data as expected: %s\n",
              run.result.toUtf8().constData(), run.messages, dataOk ? "yes" : "NO");
  std::printf("  exchanges         %llu; bytes to radio %llu, from radio %llu\n",
              static_cast<unsigned long long>(run.line.exchanges),
              static_cast<unsigned long long>(run.line.fromProgram),
              static_cast<unsigned long long>(run.line.toProgram));
  std::printf("  wall time         %.3f s\n", run.wall);
  std::printf("  wire time         %.3f s ((reply bytes + 1) per exchange / %d bytes/s)\n", wire,
              kWireBytesPerSecond);
  std::printf("  wall / wire       %.4f (target <= %.2f)\n", run.wall / wire, kWallTarget);
  std::printf("  CPU time          %.3f s\n", run.cpu);
  std::printf("  CPU / wall        %.4f (target <= %.2f)\n", run.cpu / run.wall, kCpuTarget);
  return run.result == QString::fromLatin1(expected) && run.messages == 1 && dataOk &&
         run.wall / wire <= kWallTarget && run.cpu / run.wall <= kCpuTarget;
}

// What read-all put into the window: the channel table, the glyphs and the groups.
bool windowHoldsThePreset(memedit::Form1 &form) {
  using namespace memedit;
  if (!bench::tableMatches(form, radioRecords()))
    return false;
  const sim::UserGlyphs glyphs = sim::sampleUserGlyphs();
  for (int g = 0; g < kFontGlyphCount; ++g)
    if (shared().FontDots[g] != glyphs[g])
      return false;
  const sim::RadioGroups g = groups();
  for (int i = 0; i < kGroupCount; ++i)
    for (int b = 0; b < kBankCount; ++b)
      if ((shared().GroupMatrix[i][b] == 1) != g[i][b])
        return false;
  return true;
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
  auto *form = new memedit::Form1;
  form->show();
  bench::letWindowAppear();
  memedit::shared().ComPortNo = 1;

  radio.setPacing(kWireBytesPerSecond);
  const Run read = measure(radio, *dialogs, [&] { form->ALL_READ_Click(); });
  const bool readOk =
      report("Read All Data", read, "Success ALL DATA READ", windowHoldsThePreset(*form));
  radio.wipe();
  const Run write = measure(radio, *dialogs, [&] { form->ALL_WRITE_Click(); });
  const bool writeOk = report("Write All Data", write, "Success", radio.asPreset());

  delete form;
  radio.stop();
  return readOk && writeOk ? 0 : 1;
}
