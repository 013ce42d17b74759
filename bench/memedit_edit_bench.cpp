// "All Clear", "Clear" and the Delete key run by the real handlers, headless, on a main window
// whose 1,603 clearable rows all hold channels. Each is timed over several runs (the table is
// filled again before each) and the median and the slowest run are printed in milliseconds.
// Target: each well under 100 ms, so emptying the table feels instant. Exits with 1 when a
// slowest run reaches 100 ms.

#include "memedit/core/Form1.h"
#include "memedit/core/MemRecordCodec.h"
#include "memedit/core/SharedState.h"
#include "platform/serial/CommPort.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/FlexGrid.h"
#include "tests/support/RecordingDialogs.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 9;
constexpr double kTargetMs = 100.0;
constexpr int kKeyDelete = 46;
constexpr int kLastClearableRow = 1603;

memedit::ChannelRow sampleChannel(int row) {
  using namespace memedit;
  ChannelRow ch;
  ch.memUsed = 1;
  ch.stepIdx = static_cast<std::uint8_t>(row % kStepCount);
  ch.carrierIdx = static_cast<std::uint8_t>(row % kCarrierCount);
  ch.txToneIdx = static_cast<std::uint8_t>(row % kToneCount);
  ch.rxToneIdx = static_cast<std::uint8_t>(row * 7 % kToneCount);
  ch.dcsIdx = static_cast<std::uint8_t>(row % kDcsCount);
  ch.memName = "CH①" + std::to_string(row);
  ch.cells[kColFreq] = formatFrequency(144000000 + static_cast<std::uint32_t>(row) * 12500);
  ch.cells[kColMode] = ModeList[static_cast<std::size_t>(row % kModeCount)];
  ch.cells[kColStep] = StepList[ch.stepIdx];
  ch.cells[kColCarrier] = CarrierList[ch.carrierIdx];
  ch.cells[kColToneType] = ToneTypeList[static_cast<std::size_t>(row % kToneTypeCount)];
  ch.cells[kColTxTone] = ToneList[ch.txToneIdx];
  ch.cells[kColRxTone] = ToneList[ch.rxToneIdx];
  ch.cells[kColDcs] = DcsList[ch.dcsIdx];
  ch.cells[kColShift] = ShiftList[static_cast<std::size_t>(row % kShiftCount)];
  ch.cells[kColShiftFreq] = formatOffset(600000);
  ch.cells[kColSkip] = row % 2 == 0 ? "*" : "";
  ch.cells[kColName] = namesToTokens(ch.memName);
  return ch;
}

void fillTable(memedit::Form1 &form) {
  for (int row = 1; row <= kLastClearableRow; ++row)
    if (!memedit::isCallRow(row))
      form.showChannelInRow(row, sampleChannel(row));
}

bool tableEmptied(const memedit::Form1 &form) {
  for (int row = 1; row <= kLastClearableRow; ++row)
    if (!memedit::isCallRow(row) &&
        (memedit::shared().MemUsed[static_cast<std::size_t>(row - 1)] != 0 ||
         !form.MSFlexGrid1->textMatrix(row, memedit::kColFreq).isEmpty()))
      return false;
  return true;
}

// Runs `action` kRuns times on a full table; true when it met the target and emptied the rows.
bool measure(memedit::Form1 &form, const char *what, const std::function<void()> &select,
             const std::function<void()> &action) {
  std::vector<double> ms;
  bool emptied = true;
  for (int run = 0; run < kRuns; ++run) {
    fillTable(form);
    select();
    QApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    action();
    const auto end = std::chrono::steady_clock::now();
    QApplication::processEvents(); // the repaint after the handler, outside the handler's time
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    emptied = emptied && tableEmptied(form);
  }
  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2], slowest = ms.back();
  std::printf("%-34s median %7.2f ms, slowest %7.2f ms (target well under %.0f ms); rows "
              "emptied: %s\n",
              what, median, slowest, kTargetMs, emptied ? "yes" : "NO");
  return emptied && slowest < kTargetMs;
}

} // namespace

int main(int argc, char *argv[]) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::chooseEventLoop(); // as memedit does
  QApplication app(argc, argv);
  QTemporaryDir dir;
  platform::CommPort::setProgramDir(dir.path());
  platform::ScopedRecordingDialogs dialogs;
  auto *form = new memedit::Form1;
  form->show();
  platform::FlexGrid &grid = *form->MSFlexGrid1;
  const auto selectAll = [&grid] {
    grid.setRow(1);
    grid.setRowSel(kLastClearableRow);
  };

  std::printf("rows 1 to %d, %d runs each, the table filled before each run\n", kLastClearableRow,
              kRuns);
  bool ok = measure(
      *form, "\"All Clear\"", [&grid] { grid.setRow(1); }, [form] { form->ALL_Reset_Click(); });
  ok &= measure(*form, "\"Clear\" over rows 1 to 1603", selectAll,
                [form] { form->Clear_Botton_Click(); });
  ok &= measure(*form, "Delete over rows 1 to 1603", selectAll,
                [form] { form->MSFlexGrid1_KeyDown(kKeyDelete, 0); });
  delete form;
  return ok ? 0 : 1;
}
