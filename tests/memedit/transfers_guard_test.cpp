// While a transfer runs, the other transfer buttons and the port menu do nothing; closing the
// window ends the transfer without a message and the window goes once the handler has returned.

#include "transfers_support.h"

#include "memedit/core/PassTable.h"

#include <QLineEdit>
#include <QPushButton>

namespace memedit::test {
namespace {

class GuardTest : public TransferTest {
protected:
  void SetUp() override {
    TransferTest::SetUp();
    radio.setMemory(kFirstRecordAddress, sampleRecords());
  }

public:
  // A selected-row read of 100 rows, interrupted after 20 of them.
  void readRange(std::function<void()> during) {
    onceWhen([this] { return radio.counters().reads >= 20; }, during);
    selectRows(1, 100);
    f->MEM_ONE_READ_Click();
  }
  // The same read, interrupted while it blanks the rows not in use (it yields for each row).
  void readRangeUntilBlanking(std::function<void()> during) {
    onceWhen([this] { return f->Progress->text() == "100%"; }, during);
    selectRows(1, 100);
    f->MEM_ONE_READ_Click();
  }
  // A write of one PASS row, interrupted while it waits for pass-table frame 3.
  void writeIntoPassTable(std::function<void()> during) {
    radio.failAddress(passFrameAddress(3), 1, sim::CloneFault::silence());
    onceWhen([this] { return writesTo(passFrameAddress(3)) > 0; }, during);
    selectRows(kFirstPassRow, kFirstPassRow);
    f->MEM_ONE_WRITE_Click();
  }
  // A read whose radio does not answer its identification, interrupted in the first wait.
  void readWithSilentRadio(std::function<void()> during) {
    radio.failNext(3, sim::CloneFault::silence());
    onceWhen([this] { return radio.counters().idents >= 1; }, during);
    f->READ_Botton_Click();
  }

protected:
  // Everything a user could press that starts another exchange; the busy code stays.
  void pressEverything() {
    const std::int16_t busy = f->TusinState;
    busyCodes.push_back(busy);
    for (QPushButton *b : {f->READ_Botton, f->WRITE_Botton, f->MEM_ONE_READ, f->MEM_ONE_WRITE})
      b->click();
    f->MenuSetCom_Click(kRadioPort + 1);
    EXPECT_EQ(f->TusinState, busy);
    EXPECT_EQ(shared().ComPortNo, kRadioPort);
  }

  std::vector<std::int16_t> busyCodes;
};

TEST_F(GuardTest, ClicksDuringATransferDoNothing) {
  readRange([this] { pressEverything(); });
  expectOneBox("Success", " Finish");
  EXPECT_EQ(radio.counters().idents, 1u);
  EXPECT_EQ(radio.counters().reads, 100u);
  EXPECT_EQ(radio.counters().writes, 0u);

  radio.clearLog();
  dialogs->boxes.clear();
  writeIntoPassTable([this] { pressEverything(); });
  expectOneBox("Success", " Finish");
  EXPECT_EQ(radio.counters().idents, 1u);
  EXPECT_EQ(radio.counters().reads, 0u);
  EXPECT_EQ(radio.counters().writes, 1u + kPassFrameCount + 1); // frame 3 went twice

  EXPECT_EQ(busyCodes, (std::vector<std::int16_t>{232, 200}));
}

// The same during "Memory Read" and "Memory Write": "Memory Read" pressed while a write runs
// does nothing, and neither does anything else.
TEST_F(GuardTest, ClicksDuringAWholeTableTransferDoNothing) {
  const int kRows = kLastRow;
  onceWhen([this] { return radio.counters().reads >= 20; }, [this] { pressEverything(); });
  f->READ_Botton_Click();
  expectOneBox("Success", " Finish");
  EXPECT_EQ(radio.counters().idents, 1u);
  EXPECT_EQ(radio.counters().reads, static_cast<std::uint64_t>(kRows));
  EXPECT_EQ(radio.counters().writes, 0u);

  radio.clearLog();
  dialogs->boxes.clear();
  onceWhen([this] { return radio.counters().writes >= 20; }, [this] { pressEverything(); });
  f->WRITE_Botton_Click();
  expectOneBox("Success", " Finish");
  EXPECT_EQ(radio.counters().idents, 1u);
  EXPECT_EQ(radio.counters().reads, 0u);
  EXPECT_EQ(radio.counters().writes, static_cast<std::uint64_t>(kRows + kPassFrameCount));

  EXPECT_EQ(busyCodes, (std::vector<std::int16_t>{232, 3}));
}

// The table stays usable during a transfer. A click that moves its current row while a reply
// is awaited must not send the record into the clicked row.
TEST_F(GuardTest, ClickOnTheTableDuringAReadMovesNoRecord) {
  const ChannelRow clicked = *sampleChannel(1);
  showInRow(500, clicked);
  readRange([this] { f->MSFlexGrid1->setRow(500); });
  expectOneBox("Success", " Finish");
  EXPECT_EQ(f->channelOfRow(500), clicked);
  for (int row = 1; row <= 100; ++row) {
    if (const auto sample = sampleChannel(row)) {
      EXPECT_EQ(f->channelOfRow(row), *sample) << row;
    }
  }
}

struct CloseCase {
  const char *name;
  void (GuardTest::*transfer)(std::function<void()>);
};

class CloseDuringTransferTest : public GuardTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(CloseDuringTransferTest, EndsWithoutAMessageAndTheWindowGoes) {
  std::size_t commandsAtClose = 0;
  (this->*GetParam().transfer)([this, &commandsAtClose] {
    commandsAtClose = radio.commands().size();
    f->close();
  });
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(f->AbortFlag, 1);
  EXPECT_EQ(f->TusinState, 0);
  // At most the exchange that was on its way when the close came.
  EXPECT_GT(commandsAtClose, 0u);
  EXPECT_LE(radio.commands().size(), commandsAtClose + 1);
  runDeferredDeletes();
  EXPECT_TRUE(form.isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, CloseDuringTransferTest,
    testing::Values(CloseCase{"RecordLoop", &GuardTest::readRange},
                    CloseCase{"Blanking", &GuardTest::readRangeUntilBlanking},
                    CloseCase{"PassTable", &GuardTest::writeIntoPassTable},
                    CloseCase{"Identification", &GuardTest::readWithSilentRadio}),
    [](const testing::TestParamInfo<CloseCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
