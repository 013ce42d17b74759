// The channel transfers over the shared exchange, against radios that misbehave in time: a
// radio whose answers come just after the time-out must never shift the table, one late answer
// of a radio that echoes at once costs one retry, a radio late every time ends in "Error" with
// every row its own, noise after an answer costs at most that command's retry, a reply with a
// garbled data digit is a failed try, and a cable that hands over every byte on its own is
// served without a wake-up per byte. A late answer is put on the line by the test itself
// (LateAnswerPlayer), so no busy host can make it come in time or slip past the settle.

#include "transfers_support.h"

#include "platform/serial/Exchange.h"
#include "tests/support/LateAnswerPlayer.h"

#include <map>
#include <memory>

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

// ---- A radio that echoes at once and answers late --------------------------------------------

// The radio's image of the records of every row as the window holds them now.
Bytes recordsOfTable(Form1 &f) {
  Bytes bytes(kRecordsBytes, 0x00);
  for (int row = 1; row <= kLastRow; ++row) {
    const MemRecordBytes record = encodeMemRecord(row, f.channelOfRow(row));
    std::copy(record.begin(), record.end(),
              bytes.begin() + (rowAddress(row) - kFirstRecordAddress));
  }
  return bytes;
}

// Rows that were read hold their own record (or are marked not in use); the others are as they
// were before the transfer.
void expectRowsRead(Form1 &f, int firstUnread, const std::map<int, ChannelRow> &before) {
  for (int row = 1; row <= kLastRow; ++row) {
    const ChannelRow now = f.channelOfRow(row);
    if (row >= firstUnread) {
      EXPECT_EQ(now, before.at(row)) << "row " << row << " was not to be read";
      continue;
    }
    if (const auto sample = sampleChannel(row)) {
      EXPECT_EQ(now, *sample) << "row " << row << " holds another record";
    } else {
      EXPECT_EQ(now.memUsed, 0) << "row " << row << " holds another record";
    }
  }
}

class LateAnswerTest : public LinkTransferTest {
protected:
  void SetUp() override {
    LinkTransferTest::SetUp();
    radio.setMemory(kFirstRecordAddress, sampleRecords());
  }
  // Fills the table with the sample channels for a write; returns what the radio must hold
  // after it.
  Bytes loadSampleTable() {
    for (int row = 1; row <= kLastRow; ++row)
      if (const auto sample = sampleChannel(row))
        showInRow(row, *sample);
    radio.fillMemory(0xEE);
    return recordsOfTable(*f);
  }
  std::map<int, ChannelRow> tableNow() const {
    std::map<int, ChannelRow> rows;
    for (int row = 1; row <= kLastRow; ++row)
      rows[row] = f->channelOfRow(row);
    return rows;
  }
  // The answer the radio gives to a read (`write` false) or a write of `row`, after the echo.
  Bytes answerTo(bool write, int row) const {
    return write ? cloneOkAnswer() : cloneReadAnswer(radio.memory(rowAddress(row), kRecordSize));
  }
  // The radio echoes the next `tries` commands for `row` and leaves their answers out; the
  // test puts each answer on the line itself, late: while the window settles after the try.
  std::unique_ptr<LateAnswerPlayer> answerLate(bool write, int row, int tries) {
    const Bytes answer = answerTo(write, row);
    radio.failAddress(rowAddress(row), tries, sim::CloneFault::shortReply(answer.size()));
    return std::make_unique<LateAnswerPlayer>([this, answer] { radio.link().write(answer); });
  }
  // From kLateNear on the radio takes `processing` for every answer; some rows past kLateRow it
  // answers at once again.
  void processingAroundTheLateRow(std::chrono::milliseconds processing) {
    onceWhen([this] { return f->MSFlexGrid1->row() >= kLateNear; },
             [this, processing] { radio.setTiming({.processing = processing}); });
    onceWhen([this] { return f->MSFlexGrid1->row() >= kLateRow + 10; },
             [this] { radio.setTiming({}); });
  }
  static constexpr int kLateNear = 700;
  static constexpr int kLateRow = 702;
  // For a test that counts every try: a time-out of 3 s, which no answer of a radio that takes
  // 300 ms reaches on however busy a host. Only the late row waits it out.
  static void patientTimeOuts() { platform::IntervalTimer::setTimeScale(3.0); }
};

// Near row 700 the radio starts to take `processing` for every answer (far less than the real
// time-out), and the answer to row 702 comes late: after its time-out, while the window settles
// the line. Some rows later the radio answers at once again. The late answer must be left on the
// line, not taken for the retry's or the next row's: every row ends with its own record, and the
// late one cost one retry.
const std::chrono::milliseconds kProcessingTimes[] = {0ms, 50ms, 300ms};

TEST_F(LateAnswerTest, OneLateAnswerCostsOneRetryOfTheRead) {
  for (const auto processing : kProcessingTimes) {
    SCOPED_TRACE(testing::Message() << "processing " << processing.count() << " ms");
    patientTimeOuts();
    for (int row = 1; row <= kLastRow; ++row)
      showInRow(row, ChannelRow{});
    const auto before = tableNow();
    radio.clearLog();
    dialogs->boxes.clear();
    processingAroundTheLateRow(processing);
    const auto late = answerLate(false, kLateRow, 1);

    f->READ_Botton_Click();
    radio.setTiming({});
    expectOneBox("Success", " Finish");
    EXPECT_EQ(late->played(), 1);
    EXPECT_EQ(f->RetryCount, 1);
    EXPECT_EQ(recordsOf(Kind::Read).size(), static_cast<std::size_t>(kLastRow + 1));
    expectRowsRead(*f, kLastRow + 1, before);
  }
}

TEST_F(LateAnswerTest, OneLateAnswerCostsOneRetryOfTheWrite) {
  for (const auto processing : kProcessingTimes) {
    SCOPED_TRACE(testing::Message() << "processing " << processing.count() << " ms");
    patientTimeOuts();
    const Bytes expected = loadSampleTable();
    radio.clearLog();
    dialogs->boxes.clear();
    processingAroundTheLateRow(processing);
    const auto late = answerLate(true, kLateRow, 1);

    f->WRITE_Botton_Click();
    radio.setTiming({});
    expectOneBox("Success", " Finish");
    EXPECT_EQ(late->played(), 1);
    EXPECT_EQ(commandsOf(Kind::Write).size(),
              static_cast<std::size_t>(kLastRow + kPassFrameCount + 1));
    EXPECT_EQ(radio.memory(kFirstRecordAddress, kRecordsBytes), expected);
  }
}

// Every answer late, from the identification on or from row 300 on: the transfer gives up with
// "Error" after its failure limit, and no row holds another row's record. The tries that time
// out run under short time-outs; the rows before them under real ones. Each case has a line of
// its own: the answer of its last try, which nothing waits for, stays owed on it.
struct EveryAnswerLate {
  bool write;
  int lateFromRow; // 0: from the identification on
};

class EveryAnswerLateTest : public LateAnswerTest,
                            public ::testing::WithParamInterface<EveryAnswerLate> {};

TEST_P(EveryAnswerLateTest, EndsInErrorWithNothingShifted) {
  constexpr int kMoreTriesThanAnyLimit = 40;
  const bool write = GetParam().write;
  const int lateFromRow = GetParam().lateFromRow;
  const Bytes expected = write ? loadSampleTable() : Bytes{};
  if (!write)
    for (int row = 1; row <= kLastRow; ++row)
      showInRow(row, ChannelRow{});
  const auto before = tableNow();
  radio.clearLog();
  dialogs->boxes.clear();
  std::unique_ptr<LateAnswerPlayer> late;
  if (lateFromRow == 0) {
    const Bytes answer = cloneOkAnswer();
    radio.failNext(kMoreTriesThanAnyLimit, sim::CloneFault::shortReply(answer.size()));
    late = std::make_unique<LateAnswerPlayer>([this, answer] { radio.link().write(answer); });
    shortTimeOuts();
  } else {
    late = answerLate(write, lateFromRow, kMoreTriesThanAnyLimit);
    // The rows before the late ones asked of the radio: the grid's row can stand anywhere
    // before the transfer moves it.
    onceWhen(
        [this, write, lateFromRow] {
          return recordsOf(write ? Kind::Write : Kind::Read).size() >=
                 static_cast<std::size_t>(lateFromRow - 1);
        },
        [] { shortTimeOuts(); });
  }

  if (write)
    f->WRITE_Botton_Click();
  else
    f->READ_Botton_Click();
  late->stop();
  realTimeOuts();
  radio.clearFaults();
  expectOneBox("Error", " Error");
  EXPECT_EQ(f->TusinState, 0);
  // The radio may take in the last try only after the window has given up on it.
  const int limit = write ? 20 : 30;
  const std::size_t commands = lateFromRow == 0 ? 3 : 1 + (lateFromRow - 1) + limit;
  EXPECT_TRUE(radio.waitForCommands(commands, std::chrono::seconds(10)));
  const std::vector<int> asked = recordsOf(write ? Kind::Write : Kind::Read);
  if (lateFromRow == 0) {
    EXPECT_EQ(radio.counters().idents, 3u);
    EXPECT_GE(late->played(), 1);
    EXPECT_TRUE(asked.empty());
    expectRowsRead(*f, 1, before);
    return;
  }
  // The row is sent until the failure limit, late answers on the line meanwhile, and nothing
  // after it; below row 1,101 a row's record has the row's number.
  EXPECT_GE(late->played(), 1);
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back(), lateFromRow);
  EXPECT_EQ(asked.size(), static_cast<std::size_t>(lateFromRow - 1 + limit));
  if (write) {
    for (int row = 1; row <= kLastRow; ++row) {
      const auto at = rowAddress(row) - kFirstRecordAddress;
      const Bytes own(expected.begin() + at, expected.begin() + at + kRecordSize);
      const Bytes now = radio.memory(rowAddress(row), kRecordSize);
      EXPECT_EQ(now, row <= lateFromRow ? own : Bytes(kRecordSize, 0xEE)) << "row " << row;
    }
  } else {
    expectRowsRead(*f, lateFromRow, before);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EveryAnswerLateTest,
                         ::testing::Values(EveryAnswerLate{false, 0}, EveryAnswerLate{false, 300},
                                           EveryAnswerLate{true, 0}, EveryAnswerLate{true, 300}),
                         [](const ::testing::TestParamInfo<EveryAnswerLate> &info) {
                           return std::string(info.param.write ? "Write" : "Read") +
                                  (info.param.lateFromRow == 0 ? "FromTheIdentification"
                                                               : "FromRow300");
                         });

// Eight bytes of noise on the line right after an answer: at most the command whose reply they
// spoil is sent again, and every row still ends right.
TEST_F(LateAnswerTest, NoiseAfterAnAnswerCostsAtMostThatCommandsRetry) {
  const std::vector<std::uint8_t> noise{'O', 'K', '\r', '\n', '0', '0', '\r', '\n'};
  for (const bool write : {false, true})
    for (const std::uint64_t afterAnswer : {5u, 400u, 1000u}) {
      SCOPED_TRACE(testing::Message()
                   << (write ? "write" : "read") << ", noise after answer " << afterAnswer);
      const Bytes expected = write ? loadSampleTable() : Bytes{};
      if (!write)
        for (int row = 1; row <= kLastRow; ++row)
          showInRow(row, ChannelRow{});
      const auto before = tableNow();
      radio.clearLog();
      dialogs->boxes.clear();
      // The identification is answered first, then the records.
      onceWhen(
          [this, write, afterAnswer] {
            const auto counters = radio.counters();
            return (write ? counters.writes : counters.reads) >= afterAnswer;
          },
          [this, noise] { radio.link().write(noise); });

      if (write)
        f->WRITE_Botton_Click();
      else
        f->READ_Botton_Click();
      expectOneBox("Success", " Finish");
      if (write) {
        EXPECT_LE(commandsOf(Kind::Write).size(),
                  static_cast<std::size_t>(kLastRow + kPassFrameCount + 1));
        EXPECT_EQ(radio.memory(kFirstRecordAddress, kRecordsBytes), expected);
      } else {
        EXPECT_LE(f->RetryCount, 1);
        EXPECT_EQ(recordsOf(Kind::Read).size(), static_cast<std::size_t>(kLastRow + f->RetryCount));
        expectRowsRead(*f, kLastRow + 1, before);
      }
    }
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
// every record, and the wait does not wake once per byte. (How few times it wakes per exchange
// is a figure of speed, which the transfer benchmark prints; a busy host can only make the wait
// see more bytes per wake-up, never more wake-ups than bytes.)
TEST_F(LinkTransferTest, AByteByByteCableIsServedWithoutAWakeUpPerByte) {
  constexpr int kFirst = 101;
  constexpr int kRows = 40;
  radio.setMemory(kFirstRecordAddress, sampleRecords());
  radio.setPacing(sim::kWireBytesPerSecond);
  radio.link().setByteByByte(true);

  selectRows(kFirst, kFirst + kRows - 1);
  const auto wakesBefore = platform::Link::wakeCount();
  const auto bytesBefore = radio.link().bytesToProgram();
  f->MEM_ONE_READ_Click();
  const auto readWakes = platform::Link::wakeCount() - wakesBefore;
  const auto readBytes = radio.link().bytesToProgram() - bytesBefore;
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
  EXPECT_LT(readWakes, readBytes) << readWakes << " wake-ups";

  radio.fillMemory(0xEE);
  radio.clearLog();
  dialogs->boxes.clear();
  for (int row = kFirst; row < kFirst + kRows; ++row)
    if (const auto sample = sampleChannel(row))
      showInRow(row, *sample);
  selectRows(kFirst, kFirst + kRows - 1);
  const auto writeWakesBefore = platform::Link::wakeCount();
  const auto writeBytesBefore = radio.link().bytesToProgram();
  f->MEM_ONE_WRITE_Click();
  const auto writeWakes = platform::Link::wakeCount() - writeWakesBefore;
  const auto writeBytes = radio.link().bytesToProgram() - writeBytesBefore;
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
  EXPECT_LT(writeWakes, writeBytes) << writeWakes << " wake-ups";
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
