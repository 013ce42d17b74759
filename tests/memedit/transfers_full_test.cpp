// "Memory Read" and "Memory Write" end to end against the simulated radio: the round trip of
// every record, the order of the Dual records, the progress display, the failure counter over
// the whole loop, the identification, the error path and the success message rules.

#include "transfers_support.h"

#include "memedit/core/PassTable.h"

#include <QFile>

#include <map>

namespace memedit::test {
namespace {

using Kind = sim::CloneCommandKind;

// Records in table-row order: 1..1,100, then 1,101, 1,201, 1,102, 1,202, ..., then 1,301 on.
std::vector<int> recordsInRowOrder() {
  std::vector<int> records;
  for (int row = 1; row <= kLastRow; ++row)
    records.push_back(recordOfRow(row));
  return records;
}

// The percentage box during a whole-table loop: row / 17, then 100 once the last row is done.
std::vector<QString> rowLoopTexts() {
  std::vector<QString> texts;
  for (int p = 1; p <= kLastRow / 17; ++p)
    texts.push_back(QString::number(p) + "%");
  texts.push_back("100%");
  return texts;
}

bool rowIsBlank(Form1 &f, int row) {
  for (int c = kColFreq; c <= kColName; ++c)
    if (!f.MSFlexGrid1->textMatrix(row, c).isEmpty())
      return false;
  return shared().MemName[row - 1].empty();
}

using FullTransferTest = TransferTest;

TEST_F(FullTransferTest, ReadIntoAnEmptyTableAndWriteBackLeaveTheRadioAsItWas) {
  const Bytes records = sampleRecords();
  radio.setMemory(kFirstRecordAddress, records);
  const ChannelRow callDefault = f->channelOfRow(1401); // its record is not in use
  const ChannelRow bugDefault = f->channelOfRow(1605);
  watchProgress();

  f->READ_Botton_Click();
  expectOneBox("Success", " Finish");
  EXPECT_EQ(f->TusinState, 0);
  EXPECT_EQ(f->AllMode, 0);
  EXPECT_EQ(f->Progress->text(), "0%");
  EXPECT_EQ(radio.commands().front().kind, Kind::Ident);
  EXPECT_EQ(recordsOf(Kind::Read), recordsInRowOrder());
  for (int row : {1, 2, 3, 1000, 1101, 1102, 1103, 1299, 1300, 1402, 1404, 1405, 1503, 1622}) {
    SCOPED_TRACE(row);
    if (const auto sample = sampleChannel(row))
      EXPECT_EQ(f->channelOfRow(row), *sample);
    else
      EXPECT_TRUE(rowIsBlank(*f, row));
  }
  // CALL and BUG rows keep their texts, only the flag says not in use.
  ChannelRow callNow = f->channelOfRow(1401), bugNow = f->channelOfRow(1605);
  EXPECT_EQ(callNow.cells, callDefault.cells);
  EXPECT_EQ(bugNow.cells, bugDefault.cells);
  EXPECT_EQ(callNow.memUsed, 0);

  // The box shows row / 17 while the bar follows the row on a maximum of 1,704.
  std::vector<QString> expected = rowLoopTexts();
  expected.push_back("0%");
  EXPECT_EQ(progressTexts(), expected);
  EXPECT_EQ(progress[0].barValue, 17);
  EXPECT_EQ(progress[94].barValue, 17 * 95);
  EXPECT_EQ(progress[0].barMaximum, 1704);

  radio.fillMemory(0xEE);
  radio.clearLog();
  dialogs->boxes.clear();
  progress.clear();
  f->WRITE_Botton_Click();
  expectOneBox("Success", " Finish");
  EXPECT_EQ(radio.memory(kFirstRecordAddress, kRecordsBytes), records);

  const auto writes = commandsOf(Kind::Write);
  ASSERT_EQ(writes.size(), static_cast<std::size_t>(kLastRow + kPassFrameCount));
  std::vector<int> recordWrites;
  for (int i = 0; i < kLastRow; ++i)
    recordWrites.push_back(recordAt(writes[i].address));
  EXPECT_EQ(recordWrites, recordsInRowOrder());
  for (int k = 1; k <= kPassFrameCount; ++k)
    EXPECT_EQ(writes[kLastRow + k - 1].address, passFrameAddress(k)) << k;

  // The pass table follows the records, with its own progress from 20 to 75.
  expected = rowLoopTexts();
  for (int p = 20; p <= 75; p += p == 20 ? 10 : 5)
    expected.push_back(QString::number(p) + "%");
  expected.push_back("100%");
  expected.push_back("0%");
  EXPECT_EQ(progressTexts(), expected);
  EXPECT_EQ(progress[96].barMaximum, 100);
}

struct CounterCase {
  const char *name;
  bool write;
  std::vector<int> failingRows; // rows whose record fails, once per entry
  bool succeeds;
};

// One failure counter spans the whole row loop: 30 failed replies end a read, 20 a write,
// wherever they fall.
TEST_F(FullTransferTest, FailedRepliesAreCountedOverTheWholeLoop) {
  const auto rowsFrom = [](int first, int count) {
    std::vector<int> rows;
    for (int i = 0; i < count; ++i)
      rows.push_back(first + 10 * i);
    return rows;
  };
  const CounterCase cases[] = {
      {"read: one record fails twice", false, {700, 700}, true},
      {"read: 29 failures", false, rowsFrom(100, 29), true},
      {"read: 30 failures", false, rowsFrom(100, 30), false},
      {"write: 19 failures", true, rowsFrom(100, 19), true},
      {"write: 20 failures", true, rowsFrom(100, 20), false},
  };
  radio.setMemory(kFirstRecordAddress, sampleRecords());
  quickSettle();
  for (const CounterCase &c : cases) {
    SCOPED_TRACE(c.name);
    radio.clearLog();
    dialogs->boxes.clear();
    std::map<int, int> failuresOfRow;
    for (int row : c.failingRows)
      ++failuresOfRow[row];
    for (const auto &[row, n] : failuresOfRow)
      radio.failAddress(rowAddress(row), n, sim::CloneFault::wrongByte(0));
    if (c.write)
      f->WRITE_Botton_Click();
    else
      f->READ_Botton_Click();
    radio.clearFaults();

    expectOneBox(c.succeeds ? "Success" : "Error", c.succeeds ? " Finish" : " Error");
    EXPECT_EQ(f->AllMode, c.succeeds ? 0 : 2);
    EXPECT_EQ(f->TusinState, 0);
    const auto kind = c.write ? Kind::Write : Kind::Read;
    const std::vector<int> asked = recordsOf(kind);
    const int failures = static_cast<int>(c.failingRows.size());
    if (c.succeeds) {
      EXPECT_EQ(f->RetryCount, c.write ? 0 : failures);
      EXPECT_EQ(std::count(asked.begin(), asked.end(), c.failingRows.back()),
                std::count(c.failingRows.begin(), c.failingRows.end(), c.failingRows.back()) + 1);
    } else {
      // The loop stops at the failing row; nothing after it, and no pass table.
      const int lastRow = c.failingRows.back();
      EXPECT_EQ(asked.size(), static_cast<std::size_t>(lastRow + failures - 1));
      EXPECT_EQ(asked.back(), lastRow);
    }
  }
}

TEST_F(FullTransferTest, RadioThatStopsAnsweringKeepsWhatWasReadAndBlanksNothing) {
  radio.setMemory(kFirstRecordAddress, sampleRecords());
  const ChannelRow old = *sampleChannel(1);
  showInRow(3, old); // its record is not in use
  showInRow(600, old);
  radio.stopAnsweringAfter(1 + 500);
  // Thirty time-outs follow; the first one runs at full length, the others are shortened.
  onceWhen([this] { return radio.counters().exchanges > 1 + 500; },
           [] { platform::IntervalTimer::setTimeScale(0.05); });

  f->READ_Botton_Click();
  expectOneBox("Error", " Error");
  EXPECT_EQ(f->AllMode, 2);
  EXPECT_EQ(f->TusinState, 0);
  const std::vector<int> asked = recordsOf(Kind::Read);
  ASSERT_EQ(asked.size(), 530u);
  EXPECT_EQ(std::count(asked.begin(), asked.end(), 501), 30);
  for (int row : {1, 2, 250, 499, 500})
    EXPECT_EQ(f->channelOfRow(row), *sampleChannel(row)) << row;
  ChannelRow row3 = f->channelOfRow(3);
  EXPECT_EQ(row3.cells, old.cells); // not blanked
  EXPECT_EQ(row3.memUsed, 0);
  EXPECT_EQ(f->channelOfRow(600), old);
}

// A wrong answer or none at all (each try then ends on the reply time-out).
TEST_F(FullTransferTest, IdentificationThatFailsThreeTimesTouchesNoRow) {
  for (const bool silent : {false, true})
    for (bool write : {false, true}) {
      SCOPED_TRACE(testing::Message() << (write ? "write" : "read") << (silent ? ", silent" : ""));
      radio.clearLog();
      dialogs->boxes.clear();
      const ChannelRow call = f->channelOfRow(1401);
      radio.failNext(3, silent ? sim::CloneFault::silence() : sim::CloneFault::wrongByte(0));
      shortTimeOuts(); // every exchange here fails
      if (write)
        f->WRITE_Botton_Click();
      else
        f->READ_Botton_Click();
      expectOneBox("Error", " Error");
      // A try that heard nothing back is retried at once: a radio held up by a loaded machine
      // may take the third one only after the window has given up.
      ASSERT_TRUE(radio.waitForCommands(3, std::chrono::seconds(5)));
      EXPECT_EQ(radio.counters().idents, 3u);
      EXPECT_EQ(radio.counters().exchanges, 3u);
      EXPECT_EQ(f->channelOfRow(1401), call);
      EXPECT_EQ(f->AllMode, 2);
      EXPECT_EQ(f->TusinState, 0);
    }
}

// A port that cannot be opened ends on the error path; only the write marks it as a failure.
TEST_F(FullTransferTest, PortThatCannotBeOpenedShowsPortError) {
  QFile notADevice(programFile("COM9"));
  ASSERT_TRUE(notADevice.open(QIODevice::WriteOnly));
  notADevice.close();
  shared().ComPortNo = 9;
  const struct {
    std::function<void(Form1 &)> handler;
    int allModeAfter;
  } cases[] = {
      {[](Form1 &w) { w.READ_Botton_Click(); }, 0},
      {[](Form1 &w) { w.WRITE_Botton_Click(); }, 2},
      {[](Form1 &w) { w.MEM_ONE_READ_Click(); }, 0},
      {[](Form1 &w) { w.MEM_ONE_WRITE_Click(); }, 0},
  };
  for (const auto &c : cases) {
    dialogs->boxes.clear();
    f->AllMode = 0;
    c.handler(*f);
    expectOneBox("Port Error", " Error");
    EXPECT_EQ(f->TusinState, 0);
    EXPECT_EQ(f->AllMode, c.allModeAfter);
    EXPECT_FALSE(f->MSComm1->portOpen());
    EXPECT_TRUE(f->MSFlexGrid1->redraw());
    EXPECT_EQ(f->MSFlexGrid1->highLight(), 1);
  }
  EXPECT_EQ(radio.counters().exchanges, 0u);
}

// On its own a transfer that succeeds always says so, also after a failure; as a step of
// read-all or write-all it says nothing. Either way AllMode is 0 afterwards.
TEST_F(FullTransferTest, SuccessMessageUnlessRunAsAStep) {
  for (bool write : {false, true})
    for (std::uint8_t allMode : {Form1::kAllModeStep, Form1::kAllModeFailed}) {
      SCOPED_TRACE(testing::Message() << (write ? "write" : "read") << " AllMode " << +allMode);
      dialogs->boxes.clear();
      f->AllMode = allMode;
      if (write)
        f->WRITE_Botton_Click();
      else
        f->READ_Botton_Click();
      if (allMode == Form1::kAllModeStep)
        EXPECT_TRUE(boxes().empty());
      else
        expectOneBox("Success", " Finish");
      EXPECT_EQ(f->AllMode, 0);
    }
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
