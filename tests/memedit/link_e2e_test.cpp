// One channel record end to end: window -> CommPort -> pseudo-terminal -> simulated radio and
// back, on a Dual Sub row whose record lies apart from its table row.

#include "form1_test_support.h"
#include "read_reply_support.h"

#include "memedit/core/MemRecordCodec.h"
#include "platform/ui/FlexGrid.h"
#include "tests/sim/CloneRadio.h"

namespace memedit::test {
namespace {

constexpr int kRadioPort = 4;

class LinkE2eTest : public RadioFormTest {
protected:
  LinkE2eTest() : RadioFormTest(kRadioPort, 0xAA) {}
  void SetUp() override {
    RadioFormTest::SetUp();
    f->MenuSetCom_Click(kRadioPort);
    f->TusinState = 230; // what a transfer holds while it runs
    f->preparePort();
  }
};

// 1295 MHz FM, step 100KHz, carrier "ＪＲ", DCS 134 with tones 88.5, +20.000MHz, a name with
// half-width kana, a user glyph and a kanji.
ChannelRow dualSubChannel() {
  return canonicalRow("1295.00000MHz", 1, 10, 28, 5, 8, 8, 23, 1, "20.000MHz", false, "ﾃｽﾄ⑧局");
}

TEST_F(LinkE2eTest, DualSubRowGoesToItsRecordAndComesBack) {
  const int row = 1102;                                    // Dual0(Sub)
  const std::uint32_t address = 0x01200 + 64 * (1201 - 1); // record 1,201
  const ChannelRow channel = dualSubChannel();
  f->showChannelInRow(row, channel);

  ASSERT_EQ(f->identifyRadio(), Form1::LinkResult::Accepted);
  f->MSFlexGrid1->setRow(row);
  f->SendMemWriteCmd();
  f->WaitReply(static_cast<int>(kMemWriteReplyLength), true);
  ASSERT_TRUE(isAcceptedWriteReply(f->RxBuf, kMemWriteFrameLength));
  const MemRecordBytes written = encodeMemRecord(row, channel);
  EXPECT_EQ(radio.memory(address, 64), Bytes(written.begin(), written.end()));

  f->showChannelInRow(row, ChannelRow{});
  f->MSFlexGrid1->setRow(row);
  f->SendMemReadCmd();
  EXPECT_EQ(f->MSComm1->settings(), "57600,n,8,1");
  f->WaitReply(static_cast<int>(kReadReplyLength), true);
  ASSERT_TRUE(isAcceptedReadReply(f->RxBuf));
  f->DecodeMemRecord();
  EXPECT_EQ(f->channelOfRow(row), channel);
  EXPECT_FALSE(f->MSComm1->portOpen());

  const auto commands = radio.commands();
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0].kind, sim::CloneCommandKind::Ident);
  EXPECT_EQ(commands[1].kind, sim::CloneCommandKind::Write);
  EXPECT_EQ(commands[1].address, address);
  EXPECT_EQ(commands[2].kind, sim::CloneCommandKind::Read);
  EXPECT_EQ(commands[2].address, address);
}

TEST_F(LinkE2eTest, RowNotInUseIsWrittenAsZeroBytes) {
  const int row = 1103; // Dual1(Main): record 1,102
  f->showChannelInRow(row, dualSubChannel());
  shared().MemUsed[row - 1] = 0;
  f->MSFlexGrid1->setRow(row);
  f->SendMemWriteCmd();
  f->WaitReply(static_cast<int>(kMemWriteReplyLength), true);
  ASSERT_TRUE(isAcceptedWriteReply(f->RxBuf, kMemWriteFrameLength));
  EXPECT_EQ(radio.memory(0x01200 + 64 * (1102 - 1), 64), Bytes(64, 0x00));
  EXPECT_EQ(radio.memory(0x01200 + 64 * (1103 - 1), 1), Bytes(1, 0xAA)); // the next record
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
