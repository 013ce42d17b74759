// "One Memory Read" and "One Memory Write" end to end: the selected range whichever way it was
// dragged, the percentage, the blanking after a read, the pass-table trigger, the failure limit
// and the success message rules.

#include "transfers_support.h"

#include "memedit/core/PassTable.h"

#include <numeric>

namespace memedit::test {
namespace {

using Kind = sim::CloneCommandKind;

std::vector<int> recordsOfRows(int first, int last) {
  std::vector<int> records;
  for (int row = first; row <= last; ++row)
    records.push_back(recordOfRow(row));
  return records;
}

class SelectedRowsTest : public TransferTest {
protected:
  void SetUp() override {
    TransferTest::SetUp();
    radio.setMemory(kFirstRecordAddress, sampleRecords());
  }
  void restart() {
    radio.clearLog();
    dialogs->boxes.clear();
    progress.clear();
  }
};

TEST_F(SelectedRowsTest, RangeIsTransferredTopToBottomWhicheverWayItWasDragged) {
  const struct { int from, to; } drags[] = {{10, 20}, {20, 10}, {1101, 1104}, {1104, 1101}};
  for (const auto &d : drags) {
    SCOPED_TRACE(testing::Message() << d.from << " to " << d.to);
    const int first = std::min(d.from, d.to), last = std::max(d.from, d.to);
    restart();
    selectRows(d.from, d.to);
    f->MEM_ONE_READ_Click();
    expectOneBox("Success", " Finish");
    EXPECT_EQ(recordsOf(Kind::Read), recordsOfRows(first, last));
    EXPECT_EQ(f->SelCount, last - first + 1);
    EXPECT_EQ(f->ProgressBar1->maximum(), last - first + 1);
    for (int row = first; row <= last; ++row) {
      if (const auto sample = sampleChannel(row)) {
        EXPECT_EQ(f->channelOfRow(row), *sample) << row;
      }
    }

    restart();
    selectRows(d.from, d.to);
    f->MEM_ONE_WRITE_Click();
    expectOneBox("Success", " Finish");
    EXPECT_EQ(recordsOf(Kind::Write), recordsOfRows(first, last));
  }
}

TEST_F(SelectedRowsTest, PercentageCountsTheRowsDone) {
  const struct {
    int rows;
    std::vector<QString> texts;
  } cases[] = {{1, {"100%", "0%"}}, {3, {"33%", "66%", "100%", "0%"}}};
  for (const auto &c : cases) {
    for (bool write : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.rows << (write ? " written" : " read"));
      restart();
      watchProgress();
      selectRows(40, 40 + c.rows - 1);
      if (write)
        f->MEM_ONE_WRITE_Click();
      else
        f->MEM_ONE_READ_Click();
      EXPECT_EQ(progressTexts(), c.texts);
      EXPECT_EQ(progress.front().barMaximum, c.rows);
      QObject::disconnect(f->Progress, nullptr, f, nullptr);
    }
  }
}

// After the read every row of the table whose channel is not in use is blanked, not only the
// selected ones; CALL and BUG rows keep their texts.
TEST_F(SelectedRowsTest, ReadBlanksEveryRowNotInUse) {
  const ChannelRow shown = *sampleChannel(1);
  showInRow(3, shown); // selected; its record is not in use
  ChannelRow notInUse = shown;
  notInUse.memUsed = 0;
  showInRow(900, notInUse); // not selected
  showInRow(901, shown);    // not selected, in use
  const ChannelRow call = f->channelOfRow(1401);
  const ChannelRow bug = f->channelOfRow(1604);
  shared().MemUsed[1400] = 0;
  shared().MemUsed[1603] = 0;

  selectRows(2, 4);
  f->MEM_ONE_READ_Click();
  expectOneBox("Success", " Finish");
  for (int row : {3, 900}) {
    SCOPED_TRACE(row);
    ChannelRow blank;
    blank.memUsed = 0;
    const ChannelRow now = f->channelOfRow(row);
    EXPECT_EQ(now.cells, blank.cells);
    EXPECT_EQ(now.memName, "");
    EXPECT_EQ(now.carrierIdx, shown.carrierIdx); // the index arrays keep their values
  }
  EXPECT_EQ(f->channelOfRow(901), shown);
  EXPECT_EQ(f->channelOfRow(1401).cells, call.cells);
  EXPECT_EQ(f->channelOfRow(1604).cells, bug.cells);
}

// The pass table goes out only when the first or the last selected row is a PASS row.
TEST_F(SelectedRowsTest, PassTableFollowsWhenTheSelectionEndsOnAPassRow) {
  const struct {
    int from, to;
    bool passTable;
  } cases[] = {
      {1404, 1404, true}, {1400, 1404, true},  {1503, 1510, true},
      {1510, 1503, true}, {1400, 1510, false}, {1403, 1504, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    restart();
    selectRows(c.from, c.to);
    f->MEM_ONE_WRITE_Click();
    expectOneBox("Success", " Finish");
    const auto writes = commandsOf(Kind::Write);
    const std::size_t rows = static_cast<std::size_t>(std::abs(c.to - c.from) + 1);
    ASSERT_EQ(writes.size(), rows + (c.passTable ? kPassFrameCount : 0));
    if (c.passTable) {
      EXPECT_EQ(writes[rows].address, kPassListAddress);
    }
  }
}

TEST_F(SelectedRowsTest, FailureLimitsCountOverTheRange) {
  const struct {
    const char *name;
    bool write;
    int failures;
    bool succeeds;
  } cases[] = {
      {"read: 29", false, 29, true},
      {"read: 30", false, 30, false},
      {"write: 19", true, 19, true},
      {"write: 20", true, 20, false},
  };
  quickSettle();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    f->AllMode = 0;
    // Spread over the rows of the range, ending on a PASS row.
    for (int i = 0; i < c.failures; ++i)
      radio.failAddress(rowAddress(1470 + i), 1, sim::CloneFault::wrongByte(0));
    selectRows(1470, 1503);
    if (c.write)
      f->MEM_ONE_WRITE_Click();
    else
      f->MEM_ONE_READ_Click();
    radio.clearFaults();
    expectOneBox(c.succeeds ? "Success" : "Error", c.succeeds ? " Finish" : " Error");
    EXPECT_EQ(f->AllMode, c.succeeds ? 0 : 2);
    EXPECT_EQ(f->TusinState, 0);
    const std::size_t asked =
        c.write ? commandsOf(Kind::Write).size() : commandsOf(Kind::Read).size();
    // A failed range stops on its last failing row; a failed write sends no pass table.
    const std::size_t expected = c.succeeds ? 34 + c.failures + (c.write ? 12 : 0)
                                            : static_cast<std::size_t>(2 * c.failures - 1);
    EXPECT_EQ(asked, expected);
    if (c.write && !c.succeeds) {
      EXPECT_EQ(f->RetryCount, 0);
    }
  }
}

// On its own a transfer that succeeds always says so, also after a failure; as a step of
// read-all or write-all it says nothing. Either way AllMode is 0 afterwards.
TEST_F(SelectedRowsTest, SuccessMessageUnlessRunAsAStep) {
  for (bool write : {false, true})
    for (std::uint8_t allMode : {Form1::kAllModeDone, Form1::kAllModeStep, Form1::kAllModeFailed}) {
      SCOPED_TRACE(testing::Message() << (write ? "write" : "read") << " AllMode " << +allMode);
      restart();
      f->AllMode = allMode;
      selectRows(5, 6);
      if (write)
        f->MEM_ONE_WRITE_Click();
      else
        f->MEM_ONE_READ_Click();
      if (allMode == Form1::kAllModeStep)
        EXPECT_TRUE(boxes().empty());
      else
        expectOneBox("Success", " Finish");
      EXPECT_EQ(f->AllMode, 0);
    }
}

// After a selected-row transfer the table is back to its resting state.
TEST_F(SelectedRowsTest, TransferEndsWithRowOneSelectedAndPaintingOn) {
  selectRows(30, 35);
  f->MEM_ONE_READ_Click();
  EXPECT_EQ(f->MSFlexGrid1->row(), 1);
  EXPECT_EQ(f->MSFlexGrid1->col(), kColName);
  EXPECT_EQ(f->MSFlexGrid1->colSel(), kColFreq);
  EXPECT_TRUE(f->MSFlexGrid1->redraw());
  EXPECT_EQ(f->MSFlexGrid1->highLight(), 1);
  EXPECT_EQ(f->Progress->text(), "0%");
  for (int c = 0; c < kColumnCount; ++c)
    EXPECT_EQ(f->MSFlexGrid1->colAlignment(c), 0) << c;
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
