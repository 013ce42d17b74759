// The "File" menu's commands run by the real handlers, headless, with the recording dialogs
// answering: Save and Open of a full memory file (all 1,623 channels in use, every line type),
// Export and Import of the CSV channel list (1,603 rows read back). Each command is run
// several times; the median and the slowest run are printed. Target: each well under 100 ms.
//
// Usage: memedit_files_bench [runs] (default 15)

#include "memedit/core/Form1.h"
#include "memedit/core/MemRecordCodec.h"
#include "memedit/core/SharedState.h"
#include "memedit/editor/BankPage.h"
#include "memedit/editor/OneTouchLists.h"
#include "memedit/files/CommonSetPage.h"
#include "memedit/settings/DtmfFrame.h"
#include "memedit/settings/SetModePage.h"
#include "platform/serial/CommPort.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/FlexGrid.h"
#include "tests/support/RecordingDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace memedit;

constexpr double kTargetMs = 100.0;

// Every row in use, with a name of up to 16 characters and a token in some.
void fillEverything(Form1 &f) {
  // Five names for the rows to cycle through by row % 5, so neighbouring rows get different names.
  static const char *const names[] = {"ABCDEFGHIJKLMNOP", ":1~ｱｲｳ", "あいう", "CQ:8~", ""};
  // Sets every row from 1 to kLastRow in use, so Save has a full table to write.
  for (int row = 1; row <= kLastRow; ++row) {
    ChannelRow ch;
    ch.memUsed = 1;
    ch.stepIdx = static_cast<std::uint8_t>(row % kStepCount);
    ch.carrierIdx = static_cast<std::uint8_t>(row % kCarrierCount);
    ch.txToneIdx = static_cast<std::uint8_t>(row % kToneCount);
    ch.rxToneIdx = static_cast<std::uint8_t>(row * 7 % kToneCount);
    ch.dcsIdx = static_cast<std::uint8_t>(row % kDcsCount);
    // Row 1 gets 144,012,500 Hz and each later row 12,500 Hz more; at row 1,623 the product is
    // 20,287,500, well inside int before the cast.
    ch.cells[kColFreq] = formatFrequency(static_cast<std::uint32_t>(144000000 + row * 12500));
    ch.cells[kColMode] = ModeList[row % kModeCount];
    ch.cells[kColStep] = StepList[ch.stepIdx];
    ch.cells[kColCarrier] = CarrierList[ch.carrierIdx];
    ch.cells[kColToneType] = ToneTypeList[row % kToneTypeCount];
    ch.cells[kColTxTone] = ToneList[ch.txToneIdx];
    ch.cells[kColRxTone] = ToneList[ch.rxToneIdx];
    ch.cells[kColDcs] = DcsList[ch.dcsIdx];
    ch.cells[kColShift] = ShiftList[row % kShiftCount];
    // The offset steps 100,000 at a time and wraps after 49 rows: row 49 gives 4,900,000, row 50
    // gives 0.
    ch.cells[kColShiftFreq] = formatOffset(static_cast<std::uint32_t>(row % 50) * 100000);
    // Only every seventh row is marked to skip.
    ch.cells[kColSkip] = row % 7 == 0 ? "*" : "";
    ch.cells[kColName] = names[row % 5];
    f.showChannelInRow(row, ch);
  }
  f.BuildNameTable();
  // One-touch key k gets bank k and channel k, and only the even keys are ticked.
  for (int k = 0; k < kOneTouchKeyCount; ++k) {
    f.oneTouchLists->chooseBank(k, k);
    f.oneTouchLists->chooseChannel(k, k);
    f.commonSetPage->NO_SET[k]->setChecked(k % 2 == 0);
  }
  DtmfMemories dtmf;
  for (auto &m : dtmf.memory)
    m = "0123456789ABCD*#";
  f.setModePage->dtmfFrame()->setMemories(dtmf);
  f.commonSetPage->setTitleText(":1~QZ-K3 TITLE");
  // Sets column 3 of every group's row, so that bank is a member of each group.
  for (auto &group : shared().GroupMatrix)
    group[3] = 1;
}

struct Figures {
  double medianMs;
  double slowestMs;
};

// Times `run` `runs` times and sorts the results: the middle element is the median (the upper of
// the two middle ones when `runs` is even) and the last is the slowest. `runs` is at least 1, so
// `ms` is never empty.
Figures timeRuns(int runs, const std::function<void()> &run) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back()};
}

// Prints the text of the last message box beside the figures, so the handler's own result is
// shown.
bool report(const char *what, const Figures &f, const QString &lastBox) {
  const bool ok = f.slowestMs < kTargetMs;
  std::printf("%-34s median %7.2f ms, slowest %7.2f ms (target < %.0f ms) %s; \"%s\"\n", what,
              f.medianMs, f.slowestMs, kTargetMs, ok ? "ok" : "MISSED",
              lastBox.toStdString().c_str());
  return ok;
}

} // namespace

int main(int argc, char **argv) {
  // Sets the offscreen platform even when QT_QPA_PLATFORM is already set.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  platform::chooseEventLoop(); // as memedit does
  QApplication app(argc, argv);
  // An argument that is not a number gives 0 from atoi, which max raises to 1 run.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  QTemporaryDir dir;
  platform::CommPort::setProgramDir(dir.path());
  platform::ScopedRecordingDialogs dialogs;

  auto *form = new Form1;
  fillEverything(*form);
  const QString k3 = dir.filePath(QStringLiteral("full.K3"));
  const QString csvPath = dir.filePath(QStringLiteral("full.CSV"));
  // Returns the text of the most recent recorded message box, or an empty string before any box.
  const auto lastBox = [&] {
    return dialogs->boxes.empty() ? QString() : dialogs->boxes.back().text;
  };

  bool ok = true;
  // Each run first queues `path` as the file dialog's answer, so that every call of the handler
  // gets one answer. A single missed target clears `ok`.
  const auto measure = [&](const char *what, const QString &path, void (Form1::*handler)()) {
    const Figures figures = timeRuns(runs, [&] {
      dialogs->fileAnswers.push_back(path);
      (form->*handler)();
    });
    ok &= report(what, figures, lastBox());
  };
  // Save runs first because Open reads the file it writes; in the same way, Import reads the CSV
  // that Export writes.
  measure("Save (1,623 channels, all lines)", k3, &Form1::TEST_CLICK_Click);
  // Prints the size of the file written by the last Save.
  std::printf("  file: %lld bytes\n", static_cast<long long>(QFile(k3).size()));
  measure("Open (the same file)", k3, &Form1::ReadFile_Click);
  measure("Export CSV (1,624 lines)", csvPath, &Form1::FILE_EXPORT_Click);
  measure("Import CSV (1,603 rows)", csvPath, &Form1::FILE_INPORT_Click);
  delete form;
  return ok ? 0 : 1;
}
