// The channel transfers over the shared exchange, against radios that misbehave in time: a
// radio whose answers come just after the time-out must never shift the table, a reply with a
// garbled data digit is a failed try, and a cable that hands over every byte on its own is
// served without a wake-up per byte.

#include "transfers_support.h"

#include "platform/serial/Exchange.h"

#include <map>

namespace memedit::test {
namespace {

using namespace std::chrono_literals;
using Kind = sim::CloneCommandKind;

using LinkTransferTest = TransferTest;

// Rows 700 to 704 answer twice each 50 ms after their (shortened) time-out: each late answer
// then arrives while the window already waits for a later command. Without the echo check the
// retry of a row takes the late answer of an earlier command and every later row the answer of
// the row before, ending in "Success" with a shifted table.
TEST_F(LinkTransferTest, AnswersJustAfterTheTimeOutNeverShiftTheTable) {
  constexpr int kFirstLate = 700;
  constexpr int kLateRows = 5;
  radio.setMemory(kFirstRecordAddress, sampleRecords());
  const auto late =
      std::chrono::milliseconds(static_cast<int>(kReplyTimeoutMs * kShortTimeScale) + 50);
  for (int row = kFirstLate; row < kFirstLate + kLateRows; ++row)
    radio.failAddress(rowAddress(row), 2, sim::CloneFault::lateReply(late));
  std::map<int, ChannelRow> before;
  for (int row = 1; row <= kLastRow; ++row)
    before[row] = f->channelOfRow(row);
  // Only the exchanges around the late rows wait out time-outs.
  onceWhen([&] { return f->MSFlexGrid1->row() >= kFirstLate - 1; }, [] { shortTimeOuts(); });
  onceWhen([&] { return f->MSFlexGrid1->row() >= kFirstLate + kLateRows + 2; },
           [] { realTimeOuts(); });

  f->READ_Botton_Click();
  realTimeOuts();

  ASSERT_EQ(boxes().size(), 1u);
  const bool success = boxes()[0].text == "Success";
  EXPECT_TRUE(success || boxes()[0].text == "Error") << boxes()[0].text.toStdString();
  EXPECT_GT(radio.counters().faulted, 0u);
  int rowsRead = 0;
  for (int row = 1; row <= kLastRow; ++row) {
    const ChannelRow now = f->channelOfRow(row);
    const auto sample = sampleChannel(row);
    if (sample && now == *sample) {
      ++rowsRead;
      continue;
    }
    if (!sample && now.memUsed == 0)
      continue; // not in use: blanked, or marked so by the read
    // A row that does not hold its own record was never read: it is as it was.
    EXPECT_FALSE(success) << "row " << row << " after Success";
    EXPECT_EQ(now, before[row]) << "row " << row << " holds another record";
  }
  EXPECT_GT(rowsRead, kFirstLate / 2);
}

struct DigitCase {
  const char *name;
  std::size_t digit;
  char replacement;
};

// A channel read whose data digits are not all 0-9 or A-F is a failed try: the row is read
// again and ends with its own record.
TEST_F(LinkTransferTest, AGarbledDataDigitIsAFailedTry) {
  const DigitCase cases[] = {
      {"letter beyond F", 0, 'G'},
      {"lower-case digit", 17, 'a'},
      {"blank as the last digit", 127, ' '},
  };
  constexpr int kRow = 401;
  radio.setMemory(kFirstRecordAddress, sampleRecords());
  for (const DigitCase &c : cases) {
    SCOPED_TRACE(c.name);
    radio.clearLog();
    dialogs->boxes.clear();
    showInRow(kRow, *sampleChannel(kRow + 3)); // something else in the row
    radio.failAddress(rowAddress(kRow), 1, sim::CloneFault::dataChar(c.digit, c.replacement));
    selectRows(kRow - 1, kRow + 1);
    f->MEM_ONE_READ_Click();
    expectOneBox("Success", " Finish");
    EXPECT_EQ(f->RetryCount, 1);
    EXPECT_EQ(recordsOf(Kind::Read), (std::vector<int>{recordOfRow(kRow - 1), recordOfRow(kRow),
                                                       recordOfRow(kRow), recordOfRow(kRow + 1)}));
    EXPECT_EQ(f->channelOfRow(kRow), *sampleChannel(kRow));
  }
}

// At 57,600 baud with every byte handed over on its own, a read and a write of 40 rows carry
// every record, and the wait wakes only a few times per exchange instead of once per byte.
TEST_F(LinkTransferTest, AByteByByteCableIsServedWithoutAWakeUpPerByte) {
  constexpr int kFirst = 101;
  constexpr int kRows = 40;
  radio.setMemory(kFirstRecordAddress, sampleRecords());
  radio.setPacing(sim::kWireBytesPerSecond);
  radio.link().setByteByByte(true);

  selectRows(kFirst, kFirst + kRows - 1);
  const auto wakesBefore = platform::Link::wakeCount();
  f->MEM_ONE_READ_Click();
  const auto readWakes = platform::Link::wakeCount() - wakesBefore;
  expectOneBox("Success", " Finish");
  for (int row = kFirst; row < kFirst + kRows; ++row) {
    const auto sample = sampleChannel(row);
    EXPECT_EQ(f->channelOfRow(row).memUsed, sample ? 1 : 0) << row;
    if (sample) {
      EXPECT_EQ(f->channelOfRow(row), *sample) << row;
    }
  }
  const auto readExchanges = radio.counters().exchanges;
  EXPECT_EQ(readExchanges, static_cast<std::uint64_t>(kRows + 1));
  // One wake-up per byte would be 143 per read exchange.
  EXPECT_LE(readWakes, readExchanges * 12) << readWakes << " wake-ups";

  radio.fillMemory(0xEE);
  radio.clearLog();
  dialogs->boxes.clear();
  for (int row = kFirst; row < kFirst + kRows; ++row)
    if (const auto sample = sampleChannel(row))
      showInRow(row, *sample);
  selectRows(kFirst, kFirst + kRows - 1);
  const auto writeWakesBefore = platform::Link::wakeCount();
  f->MEM_ONE_WRITE_Click();
  const auto writeWakes = platform::Link::wakeCount() - writeWakesBefore;
  expectOneBox("Success", " Finish");
  const Bytes records = sampleRecords();
  for (int row = kFirst; row < kFirst + kRows; ++row) {
    if (!sampleChannel(row))
      continue;
    const auto at = rowAddress(row) - kFirstRecordAddress;
    EXPECT_EQ(radio.memory(rowAddress(row), kRecordSize),
              Bytes(records.begin() + at, records.begin() + at + kRecordSize))
        << row;
  }
  // A write exchange echoes its 139-byte command and answers in 6 more bytes.
  EXPECT_LE(writeWakes, radio.counters().exchanges * 12) << writeWakes << " wake-ups";
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
