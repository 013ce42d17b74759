// The channel record on real rows of the main window: DecodeMemRecord writes the row's cells
// and the per-channel arrays of its channel index, whatever record the row maps to.

#include "form1_test_support.h"
#include "read_reply_support.h"

#include "memedit/core/MemRecordCodec.h"
#include "platform/ui/FlexGrid.h"

#include <stdexcept>

namespace memedit::test {
namespace {

using CodecTest = FormTest;

// The radio's answer to a read of `record`: echo, two bytes, 128 digits, CR LF.
Bytes readReply(int row, const MemRecordBytes &record) {
  return readReplyWithDigits(memReadFrame(row), hexDigitsOf(record));
}

// 433.125 MHz NFM, step 12.5KHz, carrier 1500Hz, TSQ, tones 100.0/250.3, DCS 754, -5.000MHz,
// skipped, a user glyph in the name.
ChannelRow sampleChannel() {
  return canonicalRow("433.12500MHz", 0, 4, 12, 3, 12, 38, 103, 2, "5.000MHz", true, "①Sub");
}

TEST_F(CodecTest, DecodeFillsTheCurrentRowOfADualSubRow) {
  Form1 &f = makeForm();
  const int row = 1102; // Dual0(Sub): record 1,201, channel index 1,101
  const ChannelRow expected = sampleChannel();
  f.RxBuf = readReply(row, encodeMemRecord(row, expected));
  f.MSFlexGrid1->setRow(row);
  f.DecodeMemRecord();

  EXPECT_EQ(f.channelOfRow(row), expected);
  EXPECT_EQ(shared().MemName[1101], "①Sub");
  EXPECT_EQ(f.MSFlexGrid1->textMatrix(row, kColName), ":1~Sub");
  // Neighbours of the pair are untouched.
  EXPECT_EQ(shared().MemUsed[1100], 0);
  EXPECT_TRUE(f.MSFlexGrid1->textMatrix(1101, kColFreq).isEmpty());
  EXPECT_EQ(f.MSFlexGrid1->row(), row);
  EXPECT_EQ(f.MSFlexGrid1->col(), 12);
  EXPECT_EQ(f.MSFlexGrid1->colSel(), 1);
}

// Decoding a reply the transfer has not accepted is a fault of the program, not of the port: it
// must not pass for a port failure ("Port Error") and is thrown as a logic error.
TEST_F(CodecTest, DecodingAReplyThatWasNotAcceptedIsAProgrammingError) {
  Form1 &f = makeForm();
  const int row = 5;
  f.RxBuf = readReply(row, encodeMemRecord(row, sampleChannel()));
  f.RxBuf.pop_back();
  f.MSFlexGrid1->setRow(row);
  EXPECT_THROW(f.DecodeMemRecord(), std::logic_error);
}

TEST_F(CodecTest, RecordNotInUseOnlyClearsTheInUseFlag) {
  Form1 &f = makeForm();
  const int row = 1401; // CALL-VHF, a default row in use
  const ChannelRow before = f.channelOfRow(row);
  MemRecordBytes empty{};
  f.RxBuf = readReply(row, empty);
  f.MSFlexGrid1->setRow(row);
  f.DecodeMemRecord();
  ChannelRow after = f.channelOfRow(row);
  EXPECT_EQ(after.memUsed, 0);
  after.memUsed = before.memUsed;
  EXPECT_EQ(after, before);
}

TEST_F(CodecTest, BlankRadioMemoryDecodesToACompleteRow) {
  // Erased memory reads as 0xFF: every out-of-range field takes its start value and the row is
  // written completely.
  Form1 &f = makeForm();
  const int row = 7;
  MemRecordBytes erased;
  erased.fill(0xFF);
  f.RxBuf = readReply(row, erased);
  f.MSFlexGrid1->setRow(row);
  f.DecodeMemRecord();
  const ChannelRow ch = f.channelOfRow(row);
  EXPECT_EQ(ch.memUsed, 1);
  EXPECT_EQ(ch.txToneIdx, 8);
  EXPECT_EQ(ch.rxToneIdx, 8);
  EXPECT_EQ(ch.dcsIdx, 0);
  EXPECT_EQ(ch.carrierIdx, 28);
  EXPECT_EQ(ch.cells[kColTxTone], "88.5Hz");
  EXPECT_EQ(ch.cells[kColCarrier], CarrierList[28]);
  EXPECT_FALSE(ch.cells[kColFreq].empty());
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
