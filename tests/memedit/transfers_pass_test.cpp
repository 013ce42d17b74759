// The pass table as the radio receives it after a write that ends on a PASS row: the sorted,
// linked records of the worked examples, the empty table, the tries and limits of its twelve
// frames and the busy codes of the phase.

#include "transfers_support.h"

#include "memedit/core/PassTable.h"

#include <array>
#include <map>

namespace memedit::test {
namespace {

using Record = std::array<std::uint8_t, kPassRecordSize>;
constexpr std::uint8_t X = 0xFF;

class PassTableTest : public TransferTest {
protected:
  void SetUp() override {
    TransferTest::SetUp();
    for (int p = 0; p < kPassCount; ++p)
      showInRow(kFirstPassRow + p, ChannelRow{});
  }

  void usePass(int p, const std::string &frequency) {
    showInRow(kFirstPassRow + p, passChannel(frequency));
  }

  // "One Memory Write" of PASS row 0, which brings the pass table with it.
  void writeFirstPassRow() {
    selectRows(kFirstPassRow, kFirstPassRow);
    f->MEM_ONE_WRITE_Click();
  }
};

struct PassExample {
  const char *name;
  std::map<int, std::string> inUse; // PASS channel -> frequency text
  std::map<int, Record> records;    // records that are not seven 0xFF; 100 = the head
};

TEST_F(PassTableTest, RadioReceivesTheSortedLinkedTable) {
  const PassExample examples[] = {
      {"no PASS channel in use", {}, {}},
      {"PASS 5 alone",
       {{5, "145.50000MHz"}},
       {{5, {0x60, 0x27, 0xAC, 0x08, X, X, 5}}, {100, {0x60, 0x27, 0xAC, 0x08, X, 5, X}}}},
      {"PASS 2, 7 and 9",
       {{2, "433.00000MHz"}, {7, "145.00000MHz"}, {9, "1295.00000MHz"}},
       {{7, {0x40, 0x86, 0xA4, 0x08, X, 2, 7}},
        {2, {0x40, 0x0E, 0xCF, 0x19, X, 9, 7}},
        {9, {0xC0, 0x21, 0x30, 0x4D, X, X, 2}},
        {100, {0x40, 0x86, 0xA4, 0x08, X, 7, X}}}},
      {"equal frequencies: the lower number first",
       {{8, "145.00000MHz"}, {1, "145.00000MHz"}},
       {{1, {0x40, 0x86, 0xA4, 0x08, X, 8, 1}},
        {8, {0x40, 0x86, 0xA4, 0x08, X, X, 1}},
        {100, {0x40, 0x86, 0xA4, 0x08, X, 1, X}}}},
      // 255 MHz is an ordinary frequency, not a mark of an unused entry.
      {"a channel at 255.5 MHz stays in the chain",
       {{3, "255.50000MHz"}, {4, "145.00000MHz"}},
       {{4, {0x40, 0x86, 0xA4, 0x08, X, 3, 4}},
        {3, {0xE0, 0x9E, 0x3A, 0x0F, X, X, 4}},
        {100, {0x40, 0x86, 0xA4, 0x08, X, 4, X}}}},
  };
  for (const PassExample &e : examples) {
    SCOPED_TRACE(e.name);
    for (int p = 0; p < kPassCount; ++p)
      showInRow(kFirstPassRow + p, ChannelRow{});
    for (const auto &[p, frequency] : e.inUse)
      usePass(p, frequency);
    radio.fillMemory(0x00);
    radio.clearLog();
    dialogs->boxes.clear();

    writeFirstPassRow();
    expectOneBox("Success", " Finish");
    Bytes expected(kPassListBytes, X);
    for (const auto &[i, record] : e.records)
      std::copy(record.begin(), record.end(), expected.begin() + kPassRecordSize * i);
    EXPECT_EQ(radio.memory(kPassListAddress, kPassListBytes), expected);
    EXPECT_EQ(radio.memory(kPassListAddress + kPassListBytes, 1), Bytes{0x00});

    // The row itself, then the twelve frames in order.
    const auto writes = commandsOf(sim::CloneCommandKind::Write);
    ASSERT_EQ(writes.size(), 13u);
    EXPECT_EQ(writes[0].address, rowAddress(kFirstPassRow));
    for (int k = 1; k <= kPassFrameCount; ++k) {
      EXPECT_EQ(writes[k].address, passFrameAddress(k)) << k;
      EXPECT_EQ(writes[k].data.size(), k < kPassFrameCount ? 63u : 14u) << k;
    }
  }
}

struct PassFaultCase {
  const char *name;
  std::map<int, int> failures; // frame -> failed replies
  bool succeeds;
  std::map<int, int> sends; // frame -> times sent
};

// Frame 1 has 3 tries, frames 2 to 11 share 10 failures, frame 12 has 2 tries.
TEST_F(PassTableTest, FramesAreRepeatedWithinTheirLimits) {
  usePass(0, "145.00000MHz");
  const PassFaultCase cases[] = {
      {"frame 1 fails twice", {{1, 2}}, true, {{1, 3}, {2, 1}}},
      {"frame 1 fails three times", {{1, 3}}, false, {{1, 3}, {2, 0}}},
      {"frame 5 fails twice", {{5, 2}}, true, {{5, 3}, {6, 1}, {12, 1}}},
      {"nine failures over frames 2 to 11", {{3, 5}, {9, 4}}, true, {{3, 6}, {9, 5}, {12, 1}}},
      {"ten failures over frames 2 to 11", {{3, 5}, {9, 5}}, false, {{9, 5}, {10, 0}, {12, 0}}},
      {"frame 12 fails once", {{12, 1}}, true, {{12, 2}}},
      {"frame 12 fails twice", {{12, 2}}, false, {{12, 2}}},
  };
  for (const PassFaultCase &c : cases) {
    SCOPED_TRACE(c.name);
    radio.clearLog();
    dialogs->boxes.clear();
    f->AllMode = 0;
    for (const auto &[k, n] : c.failures)
      radio.failAddress(passFrameAddress(k), n, sim::CloneFault::wrongByte(0));
    writeFirstPassRow();
    radio.clearFaults();

    expectOneBox(c.succeeds ? "Success" : "Error", c.succeeds ? " Finish" : " Error");
    EXPECT_EQ(f->AllMode, c.succeeds ? 0 : 2);
    EXPECT_EQ(f->TusinState, 0);
    for (const auto &[k, n] : c.sends)
      EXPECT_EQ(writesTo(passFrameAddress(k)), n) << "frame " << k;
  }
}

// The write's own busy code holds during frame 1, 200 from frame 2 on and 201 once frame 12 has
// gone out. Each of those frames is answered late once, so the window can be watched waiting.
TEST_F(PassTableTest, PhaseHoldsItsBusyCodes) {
  usePass(0, "145.00000MHz");
  std::map<int, std::int16_t> busyWhileWaiting;
  std::map<int, int> passFrameWhileWaiting;
  for (int k : {1, 2, 12}) {
    radio.failAddress(passFrameAddress(k), 1, sim::CloneFault::silence());
    onceWhen([this, k] { return writesTo(passFrameAddress(k)) > 0; },
             [this, k, &busyWhileWaiting, &passFrameWhileWaiting] {
               busyWhileWaiting[k] = f->TusinState;
               passFrameWhileWaiting[k] = f->PassFrame;
             });
  }
  writeFirstPassRow();
  expectOneBox("Success", " Finish");
  EXPECT_EQ(busyWhileWaiting, (std::map<int, std::int16_t>{{1, 230}, {2, 200}, {12, 201}}));
  EXPECT_EQ(passFrameWhileWaiting[2], 2);
  EXPECT_EQ(f->TusinState, 0);
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
