#pragma once
// What the transfer tests share: a main window talking to the simulated radio through its real
// serial port on a pseudo-terminal, sample channels that the record codec moves unchanged, and
// small observers of what the window shows while a transfer runs.

#include "form1_test_support.h"

#include "memedit/core/MemRecordCodec.h"
#include "platform/serial/Exchange.h"
#include "platform/ui/FlexGrid.h"
#include "tests/sim/CloneRadio.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace memedit::test {

inline constexpr int kRadioPort = 5;
inline constexpr std::uint32_t kRecordsBytes = kRecordSize * kChannelCount;

// Record number (1..1,623) of a read or write address.
inline int recordAt(std::uint32_t address) {
  return static_cast<int>((address - kFirstRecordAddress) / kRecordSize) + 1;
}

// A channel in use for most rows, with every field varied from the row number; every third row
// is not in use. Texts are the ones the decoder writes, so a read shows exactly this channel.
inline std::optional<ChannelRow> sampleChannel(int row) {
  if (row % 3 == 0)
    return std::nullopt;
  static const std::uint32_t bases[] = {144000000, 430000000, 1240000000, 50000000, 522000};
  static const char *const names[] = {"ABC", "", "ﾃｽﾄ①局", "CQ ⑧", "①②③④⑤⑥⑦⑧ABCDEFGH"};
  ChannelRow ch;
  ch.memUsed = 1;
  ch.stepIdx = static_cast<std::uint8_t>(row % kStepCount);
  ch.carrierIdx = static_cast<std::uint8_t>(row % kCarrierCount);
  ch.txToneIdx = static_cast<std::uint8_t>(row % kToneCount);
  ch.rxToneIdx = static_cast<std::uint8_t>(row * 7 % kToneCount);
  ch.dcsIdx = static_cast<std::uint8_t>(row % kDcsCount);
  ch.memName = names[row % 5];
  ch.cells[kColFreq] = formatFrequency(bases[row % 5] + static_cast<std::uint32_t>(row) * 12500);
  ch.cells[kColMode] = MemModeCode[row % 4];
  ch.cells[kColStep] = StepList[ch.stepIdx];
  ch.cells[kColCarrier] = CarrierList[ch.carrierIdx];
  ch.cells[kColToneType] = MemToneTypeCode[row % 6];
  ch.cells[kColTxTone] = ToneList[ch.txToneIdx];
  ch.cells[kColRxTone] = ToneList[ch.rxToneIdx];
  ch.cells[kColDcs] = DcsList[ch.dcsIdx];
  ch.cells[kColShift] = ShiftList[row % kShiftCount];
  ch.cells[kColShiftFreq] = formatOffset(static_cast<std::uint32_t>(row % 50) * 100000);
  ch.cells[kColSkip] = row % 7 == 0 ? "*" : "";
  ch.cells[kColName] = namesToTokens(ch.memName);
  return ch;
}

// A PASS channel in use at a given frequency text.
inline ChannelRow passChannel(const std::string &frequency) {
  ChannelRow ch = *sampleChannel(kFirstPassRow + 1);
  ch.cells[kColFreq] = frequency;
  return ch;
}

// The radio's image of every channel record for the sample channels.
inline Bytes sampleRecords() {
  Bytes bytes(kRecordsBytes, 0x00);
  for (int row = 1; row <= kLastRow; ++row)
    if (const auto ch = sampleChannel(row)) {
      const MemRecordBytes record = encodeMemRecord(row, *ch);
      std::copy(record.begin(), record.end(),
                bytes.begin() + (rowAddress(row) - kFirstRecordAddress));
    }
  return bytes;
}

// One text the percentage box showed, with the bar as it stood then.
struct ProgressShown {
  QString text;
  int barValue;
  int barMaximum;
};

class TransferTest : public RadioFormTest {
protected:
  TransferTest() : RadioFormTest(kRadioPort) {}

  void showInRow(int row, const ChannelRow &ch) { f->showChannelInRow(row, ch); }
  void selectRows(int from, int to) {
    f->MSFlexGrid1->setRow(from);
    f->MSFlexGrid1->setRowSel(to);
  }

  // Records every text of the percentage box from now on.
  void watchProgress() {
    QObject::connect(f->Progress, &QLineEdit::textChanged, f, [this](const QString &text) {
      progress.push_back({text, f->ProgressBar1->value(), f->ProgressBar1->maximum()});
    });
  }
  std::vector<QString> progressTexts() const {
    std::vector<QString> texts;
    for (const auto &p : progress)
      texts.push_back(p.text);
    return texts;
  }

  // Runs `action` once on the window thread, as soon as `when` holds while a transfer yields.
  void onceWhen(std::function<bool()> when, std::function<void()> action) {
    auto *timer = new QTimer(f);
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, when, action] {
      if (!when())
        return;
      timer->stop();
      action();
    });
    timer->start();
  }

  // For a test whose faults all answer in time (a wrong byte): nothing late is on its way, so
  // the settle after each failed try need not wait out a whole time-out. Tests of late answers
  // keep the settle at its real length.
  void quickSettle() { f->link().setSettleTime(std::chrono::milliseconds(20)); }

  std::vector<platform::RecordingDialogs::Box> boxes() { return dialogs->boxes; }
  void expectOneBox(const char *text, const char *title) {
    ASSERT_EQ(dialogs->boxes.size(), 1u);
    EXPECT_EQ(dialogs->boxes[0].text, QString::fromUtf8(text));
    EXPECT_EQ(dialogs->boxes[0].title, QString::fromUtf8(title));
  }

  // Commands of one kind in the radio's log.
  std::vector<sim::CloneCommand> commandsOf(sim::CloneCommandKind kind) const {
    std::vector<sim::CloneCommand> out;
    for (auto &c : radio.commands())
      if (c.kind == kind)
        out.push_back(c);
    return out;
  }
  std::vector<int> recordsOf(sim::CloneCommandKind kind) const {
    std::vector<int> out;
    for (const auto &c : commandsOf(kind))
      out.push_back(recordAt(c.address));
    return out;
  }
  // How often the radio was written at `address`.
  int writesTo(std::uint32_t address) const {
    int n = 0;
    for (const auto &c : radio.commands())
      n += c.kind == sim::CloneCommandKind::Write && c.address == address ? 1 : 0;
    return n;
  }

  std::vector<ProgressShown> progress;
};

} // namespace memedit::test
