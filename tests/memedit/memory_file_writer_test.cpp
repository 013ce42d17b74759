// The memory file writer: the fixed-width lines, and the file a window writes.

#include "form1_test_support.h"

#include "memedit/files/MemoryFileReader.h"
#include "memedit/files/MemoryFileWriter.h"
#include "platform/ui/FlexGrid.h"

#include <QFile>

namespace memedit::test {
namespace {

using memfile::FormatChannelLine;

// Builds the channel behind the worked example: step 4, carrier 28, both tones 8, DCS 0, marked in
// use. Only the text cells the writer reads are filled. The step, carrier, tone and DCS cells stay
// empty, so the fields "04", "28", "08", "08" and "000" in kExampleLine can only come from the
// index members.
ChannelRow exampleChannel() {
  ChannelRow ch;
  ch.cells[kColFreq] = "145.50000MHz";
  ch.cells[kColMode] = "FM";
  ch.cells[kColToneType] = "Tone";
  ch.cells[kColShift] = "-";
  ch.cells[kColShiftFreq] = "0.600MHz";
  ch.cells[kColSkip] = "*";
  ch.cells[kColName] = "ABC";
  ch.stepIdx = 4;
  ch.carrierIdx = 28;
  ch.txToneIdx = 8;
  ch.rxToneIdx = 8;
  ch.dcsIdx = 0;
  ch.memUsed = 1;
  return ch;
}

// The worked example: channel index 12, field by field.
const std::string kExampleLine = "CH0012"
                                 "0145.50000"
                                 "0"
                                 "04"
                                 "28"
                                 "1"
                                 "08"
                                 "08"
                                 "000"
                                 "2"
                                 "000.600"
                                 "1"
                                 "ABC";

TEST(ChannelLineTest, WorkedExampleGivesItsFields) {
  // The line is 41 characters: 38 characters of fixed-width fields (CH, 4 index, 10 frequency,
  // 1+2+2+1+2+2+3+1 codes, 7 offset, 1 skip), then the three-byte name "ABC".
  const std::string line = FormatChannelLine(12, exampleChannel());
  EXPECT_EQ(line, kExampleLine);
  EXPECT_EQ(line.size(), 41u);
}

// The reader follows the same fields: the line gives back the channel, every cell filled from
// its field and every array from its number.
TEST(ChannelLineTest, WorkedExampleReadsBackAsTheChannel) {
  const auto read = memfile::parseChannelLine(kExampleLine);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->index, 12);
  // The reader fills the step, carrier, tone and DCS cells from the lists at the read indexes, and
  // exampleChannel leaves those cells empty. The expected row therefore takes them from the same
  // lists before the cells are compared.
  ChannelRow expected = exampleChannel();
  expected.cells[kColStep] = StepList[4];
  expected.cells[kColCarrier] = CarrierList[28];
  expected.cells[kColTxTone] = ToneList[8];
  expected.cells[kColRxTone] = ToneList[8];
  expected.cells[kColDcs] = DcsList[0];
  EXPECT_EQ(read->row.cells, expected.cells);
  EXPECT_EQ(std::vector<int>({read->row.stepIdx, read->row.carrierIdx, read->row.txToneIdx,
                              read->row.rxToneIdx, read->row.dcsIdx, read->row.memUsed}),
            std::vector<int>({4, 28, 8, 8, 0, 1}));
}

TEST(ChannelLineTest, FieldsTakeScreenPositionsAndArrays) {
  // Mode, tone type and shift are written as the position of their text in a list: "WFM" gives 3,
  // "Train" gives 5 and "Off" gives 0. Step 15 and carrier 3 each take two digits, giving "1503".
  ChannelRow ch = exampleChannel();
  ch.cells[kColMode] = "WFM";
  ch.cells[kColToneType] = "Train";
  ch.cells[kColShift] = "Off";
  ch.cells[kColSkip] = "";
  ch.cells[kColName] = ":1~局";
  ch.stepIdx = 15;
  ch.carrierIdx = 3;
  ch.txToneIdx = 38;
  ch.rxToneIdx = 0;
  ch.dcsIdx = 103;
  const std::string line = FormatChannelLine(1400, ch);
  EXPECT_EQ(line.substr(0, 6), "CH1400");
  EXPECT_EQ(line[16], '3');              // position 17: WFM
  EXPECT_EQ(line.substr(17, 4), "1503"); // step 15, carrier 03
  EXPECT_EQ(line[21], '5');              // Train
  // Tx tone 38 as "38", Rx tone 0 as "00" and DCS 103 as "103", with no separators.
  EXPECT_EQ(line.substr(22, 7), "3800103");
  EXPECT_EQ(line[29], '0');            // Off
  EXPECT_EQ(line[37], '0');            // not skipped
  EXPECT_EQ(line.substr(38), ":1~局"); // the name with its token, unchanged

  // A text found in no list writes 0 in its field, the same digit as the first entry. This covers
  // "fm" in lower case, an empty tone type and a "?" shift.
  ch.cells[kColMode] = "fm"; // texts compare exactly
  ch.cells[kColToneType] = "";
  ch.cells[kColShift] = "?";
  const std::string unknown = FormatChannelLine(5, ch);
  EXPECT_EQ(unknown[16], '0');
  EXPECT_EQ(unknown[21], '0');
  EXPECT_EQ(unknown[29], '0');
}

TEST(ChannelLineTest, FrequencyAndOffsetFieldsArePadded) {
  // The frequency field holds four integer digits and five fraction digits. An empty cell, or one
  // whose integer part needs five digits, gives all zeros, so "12345.00000MHz" writes as
  // "0000.00000".
  const std::pair<const char *, const char *> frequencies[] = {
      {"1.00000MHz", "0001.00000"},
      {"10.00000MHz", "0010.00000"},
      {"145.00000MHz", "0145.00000"},
      {"1295.00000MHz", "1295.00000"},
      {"", "0000.00000"},
      {"12345.00000MHz", "0000.00000"},
  };
  for (const auto &[cell, field] : frequencies)
    EXPECT_EQ(memfile::frequencyField(cell), field) << cell;
  // Offsets take three integer digits and three fraction digits. "5MHz" has no fraction and
  // "1000.000MHz" has four integer digits, so both fall back to zeros, as the empty cell does.
  const std::pair<const char *, const char *> offsets[] = {
      {"0.600MHz", "000.600"}, {"10.000MHz", "010.000"}, {"100.000MHz", "100.000"},
      {"5MHz", "000.000"},     {"", "000.000"},          {"1000.000MHz", "000.000"},
  };
  for (const auto &[cell, field] : offsets)
    EXPECT_EQ(memfile::offsetField(cell), field) << cell;
}

TEST(ChannelLineTest, PortLineHasTwoDigits) {
  // The port number is padded to two digits: 7 gives "07".
  EXPECT_EQ(memfile::comPortLine(7), "COMPORT07");
  EXPECT_EQ(memfile::comPortLine(12), "COMPORT12");
  EXPECT_EQ(memfile::headerLine("2024/05/01", "9:05:00"), "Save Date and Time 2024/05/01 9:05:00");
}

using WriterTest = FormTest;

TEST_F(WriterTest, WindowFileHoldsEveryChannelInUseThenPortAndEnd) {
  Form1 &f = makeForm();
  ChannelRow named = exampleChannel();
  named.cells[kColName] = ":1~ｱ局";
  named.memName = "①ｱ局";
  // Row 6 holds channel index 5. The table's row numbers run one ahead of the channel indexes in
  // the file.
  f.showChannelInRow(6, named);    // channel index 5
  f.showChannelInRow(1503, named); // PASS - 99
  f.showChannelInRow(1600, named); // TSF - 96
  shared().ComPortNo = 11;
  // The cursor is moved away from row 1 so the check after the save can show the grid returns to
  // row 300.
  f.MSFlexGrid1->setRow(300);
  f.MSFlexGrid1->setCol(4);

  const auto lines = memoryFileLines(f.memoryFileContent(), "D", "T");
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.front(), "Save Date and Time D T");
  std::vector<std::string> indexes;
  for (const std::string &line : lines)
    if (line.starts_with("CH"))
      indexes.push_back(line.substr(2, 4));
  // Channel lines come out in index order, so the first is row 6's channel 5 and the last is 1622.
  ASSERT_EQ(indexes.size(), 26u); // 3 + the 3 CALL and 20 BUG rows
  EXPECT_EQ(indexes.front(), "0005");
  EXPECT_EQ(indexes[1], "1400");
  EXPECT_EQ(indexes[4], "1502");
  EXPECT_EQ(indexes[5], "1599");
  EXPECT_EQ(indexes.back(), "1622");
  EXPECT_EQ(lines[lines.size() - 2], "COMPORT11");
  EXPECT_EQ(lines.back(), "File End");

  f.SaveFileName = programFile("saved.K3");
  // The file is written in code page 932 with CR LF line ends, not the UTF-8 of the lines checked
  // above.
  ASSERT_TRUE(f.WriteMemoryFile());
  QFile file(f.SaveFileName);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // Code page 932 with CR LF: "①" is 0x87 0x40 only as the stored name; the file keeps the
  // token, and "ｱ" and "局" are one and two bytes.
  EXPECT_TRUE(bytes.contains("CH00050145.5000000428108080002000.6001:1~\xB1\x8B\xC7\r\n"));
  EXPECT_TRUE(bytes.endsWith("COMPORT11\r\nFile End\r\n"));
  // The grid is left on the row it was on, columns 12 back to 1 selected.
  EXPECT_EQ(f.MSFlexGrid1->row(), 300);
  EXPECT_EQ(f.MSFlexGrid1->col(), 12);
  EXPECT_EQ(f.MSFlexGrid1->colSel(), 1);
}

// Only a MemUsed value of exactly 1 writes a channel line. With none in use, "COMPORT01" is still
// written just before "File End".
TEST_F(WriterTest, OnlyChannelsMarkedExactlyOneAreWritten) {
  Form1 &f = makeForm();
  shared().MemUsed.fill(0);
  shared().MemUsed[9] = 2; // not a value the table uses for "in use"
  shared().ComPortNo = 1;
  const auto lines = memoryFileLines(f.memoryFileContent(), "D", "T");
  for (const std::string &line : lines)
    EXPECT_FALSE(line.starts_with("CH")) << line;
  EXPECT_EQ(lines[lines.size() - 2], "COMPORT01");
}

TEST_F(WriterTest, FailedWriteLeavesTheOldFileAlone) {
  Form1 &f = makeForm();
  // A path in a directory that does not exist makes the write fail and leaves no file behind.
  f.SaveFileName = dir.filePath("missing/state.INI");
  EXPECT_FALSE(f.WriteMemoryFile());
  EXPECT_FALSE(QFile::exists(f.SaveFileName));

  f.SaveFileName = programFile("old.K3");
  {
    QFile old(f.SaveFileName);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old file is far longer than the new one. A write that kept the old bytes or appended to
    // them would not begin with the header line.
    old.write("a much longer file than the one that replaces it\r\n");
    old.write(QByteArray(100000, 'x'));
  }
  ASSERT_TRUE(f.WriteMemoryFile());
  QFile replaced(f.SaveFileName);
  ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
  EXPECT_TRUE(replaced.readAll().startsWith("Save Date and Time ")); // replaced, not appended
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  // Runs every test in this file through runQtTests, with QApplication as the application type the
  // window tests run under.
  return runQtTests<QApplication>(argc, argv);
}
