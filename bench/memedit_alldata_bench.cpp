// "Read All Data" and "Write All Data" run by the real handlers against the simulated radio
// preset with every region (channels, bank sizes, one-touch keys, title, settings with write
// protection and DTMF memories, the eight user glyphs, the groups), paced at 57,600 baud, with
// the minimal client making the same exchanges on a twin of that line at the same time
// (MinimalClient.h). Read-all opens the font editor and the group dialog as it does for the
// user; message boxes are recorded.
//
// The radio runs in a child process, so the CPU time this process spends is memedit's alone.
// Figures printed, for each run:
//   the targets (Targets.h): wall time over the minimal client's, CPU time / wall time, and for a
//     window shown the X server's CPU time with it.
//   wall time / wire time. The wire time is counted as memedit_transfer_bench counts it: each
//     exchange needs at least its reply bytes plus one byte time.
//
// Usage: memedit_alldata_bench [--byte-by-byte] [--shown] [--radio-clock ratio] [--events] [grid]
//   (see LineOptions.h)
#include "bench/BenchWindow.h"
#include "bench/ChannelImage.h"
#include "bench/LineOptions.h"
#include "bench/RadioChild.h"
#include "bench/Targets.h"
#include "bench/TransferBench.h"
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
  bool start(const bench::LineOptions &options) {
    radioClock = options.radioClock;
    return bench::RadioProcess::start(options.releaseUs, options.byteByByte, presetEveryRegion,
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
  bench::Measured m;
  Totals line;
  QString result;
  int messages = 0;
};

using Setting = bench::Setting<RadioProcess>;

// The handler paced, with the minimal client making `steps` beside it.
template <typename Handler>
Run measure(const Setting &at, const std::vector<bench::ClientStep> &steps, Handler handler) {
  at.dialogs.boxes.clear();
  (void)at.radio.exchanges();
  const Totals before = at.radio.totals();
  Run run;
  run.m = bench::measureBesideClient(at.app, at.xServer, at.options.events, at.client,
                                     at.twin.slave, steps, handler);
  run.line = at.radio.totals() - before;
  run.m.sameExchanges = bench::sameExchanges(at.radio.exchanges(), steps);
  run.messages = static_cast<int>(at.dialogs.boxes.size());
  run.result = at.dialogs.boxes.empty() ? QStringLiteral("(no message)") : at.dialogs.boxes[0].text;
  return run;
}

bool report(const Setting &at, const char *name, const Run &run, const char *expected,
            bool dataOk) {
  const double exchanges = static_cast<double>(run.line.exchanges);
  // The first frame byte crosses at the program's rate, the reply at the radio's.
  const double wire =
      exchanges / kWireBytesPerSecond +
      static_cast<double>(run.line.toProgram) / (kWireBytesPerSecond * at.options.radioClock);
  std::printf("%s, paced at %d bytes/s\n", name, kWireBytesPerSecond);
  std::printf("  result            %s (%d message); data as expected: %s\n",
              run.result.toUtf8().constData(), run.messages, dataOk ? "yes" : "NO");
  std::printf("  exchanges         %llu; bytes to radio %llu, from radio %llu\n",
              static_cast<unsigned long long>(run.line.exchanges),
              static_cast<unsigned long long>(run.line.fromProgram),
              static_cast<unsigned long long>(run.line.toProgram));
  std::printf("  wall time         %.3f s\n", run.m.wall);
  std::printf("  wire time         %.3f s ((reply bytes + 1) per exchange / %d bytes/s)\n", wire,
              kWireBytesPerSecond);
  std::printf("  wall / wire       %.4f; %.0f us per exchange over the wire\n", run.m.wall / wire,
              (run.m.wall - wire) / exchanges * 1e6);
  const bool targetsMet = bench::reportRun(at.app, run.m, run.line.exchanges, !at.options.events);
  return run.result == QString::fromLatin1(expected) && run.messages == 1 && dataOk && targetsMet;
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

// Forgets what a read-all put into the window, so that only the measured read can show it.
void forgetThePreset(memedit::Form1 &form) {
  using namespace memedit;
  for (int row = 1; row <= kLastRow; ++row)
    form.showChannelInRow(row, ChannelRow{});
  shared().FontDots = {};
  for (auto &group : shared().GroupMatrix)
    for (auto &bank : group)
      bank = 0;
}

} // namespace

int main(int argc, char *argv[]) {
  return bench::runTransferBench<RadioProcess>(argc, argv, "", [](const Setting &at) {
    auto *form = new memedit::Form1;
    form->show();
    bench::letWindowAppear();
    memedit::shared().ComPortNo = 1;

    // Each transfer runs unpaced first: what the radio logs there are the exchanges the minimal
    // client makes beside the paced run.
    at.twin.setPacing(kWireBytesPerSecond);
    const auto readSteps = bench::learnExchanges(at.radio, [&] { form->ALL_READ_Click(); });
    forgetThePreset(*form);
    const Run read = measure(at, readSteps, [&] { form->ALL_READ_Click(); });
    const bool readOk =
        report(at, "Read All Data", read, "Success ALL DATA READ", windowHoldsThePreset(*form));

    at.radio.wipe();
    const auto writeSteps = bench::learnExchanges(at.radio, [&] { form->ALL_WRITE_Click(); });
    at.radio.wipe();
    const Run write = measure(at, writeSteps, [&] { form->ALL_WRITE_Click(); });
    const bool writeOk = report(at, "Write All Data", write, "Success", at.radio.asPreset());

    delete form;
    return readOk && writeOk;
  });
}
