// The CSV channel list: the export's lines, the import's tests of each field, and an exported
// table imported back.

#include "memedit/core/MemRecordCodec.h"
#include "memedit/files/CsvChannelList.h"

#include <gtest/gtest.h>

namespace memedit::csv {
namespace {

// A used row whose name cell and stored name are both ABC; the tests put it in rows that a line
// must or must not overwrite.
ChannelRow sampleRow() {
  ChannelRow r;
  r.cells = {"CH-1",   "145.50000MHz", "FM", "12.5KHz",  "ＪＲ", "Tone", "88.5Hz",
             "88.5Hz", "023",          "-",  "0.600MHz", "*",    "ABC"};
  r.stepIdx = 4;
  r.carrierIdx = 28;
  r.txToneIdx = r.rxToneIdx = 8;
  r.memUsed = 1;
  r.memName = "ABC";
  return r;
}

// Builds a data line with the label x, the given frequency and the fields that follow it.
std::string dataLine(std::string_view freq, std::string_view rest) {
  return "\"x\",\"" + std::string(freq) + "\"," + std::string(rest);
}
// The DCS field is 23, which the import pads to 023. The name token :1~ becomes ① in the stored
// name.
const std::string kRest = "\"FM\",\"5KHz\",\"JR\",\"None\",\"88.5Hz\",\"88.5Hz\",\"23\",\"Off\","
                          "\"0.000MHz\",\"\",\"AB:1~\",\"1\"";

TEST(CsvExportTest, LinesQuoteEveryFieldAndTakeTheStoredName) {
  // Index 0, the label heading, stays empty.
  std::array<std::string, kColumnCount> heading;
  for (int c = 1; c < kColumnCount; ++c)
    heading[c] = kColumnHeadings[c];
  const std::string top = csvLine(0, heading, "");
  EXPECT_EQ(top, "\"\",\"Freqency\",\"mode\",\"step\",\"Carrier\",\"Tone/DCS\",\"Tx-tone\","
                 "\"Rx-tone\",\"DCS\",\"Shift\",\"Shift-Freq\",\"Skip\",\"Name\",\"0\"");
  EXPECT_TRUE(isHeadingLine(top));

  const ChannelRow r = sampleRow();
  // The name field comes from the stored-name argument, not the ABC cell. Here 漢, 字, 漢 and ① each
  // come out as one blank while A and B pass. The frequency loses its MHz, and the row number is
  // the last field.
  EXPECT_EQ(csvLine(13, r.cells, "漢字漢AB①"),
            "\"CH-1\",\"145.50000\",\"FM\",\"12.5KHz\",\"ＪＲ\",\"Tone\",\"88.5Hz\",\"88.5Hz\","
            "\"023\",\"-\",\"0.600MHz\",\"*\",\"   AB \",\"13\"");
  EXPECT_EQ(exportFrequency("1295.00000MHz"), "1295.00000");
  // Only a trailing MHz is dropped; a text that is nothing but MHz is left as it is.
  EXPECT_EQ(exportFrequency("MHz"), "MHz");
  EXPECT_EQ(exportName("ｱｲ"), "ｱｲ"); // half-width kana are single-byte
}

TEST(CsvImportTest, HeadingAndNameRules) {
  EXPECT_TRUE(isHeadingLine("FreqencymodestepCarrierTone/DCSTx-toneRx-toneDCSShiftShift-"
                            "FreqSkipName0"));
  // The heading is recognised with or without commas, but only with the program's own spelling,
  // Freqency.
  EXPECT_TRUE(isHeadingLine(",Freqency,mode,step,Carrier,Tone/DCS,Tx-tone,Rx-tone,DCS,Shift,"
                            "Shift-Freq,Skip,Name,0"));
  EXPECT_FALSE(isHeadingLine(",Frequency,mode,step,Carrier,Tone/DCS,Tx-tone,Rx-tone,DCS,Shift,"
                             "Shift-Freq,Skip,Name,0"));
  EXPECT_TRUE(isCsvFileName("/a/list.csv"));
  EXPECT_FALSE(isCsvFileName("/a/list.txt"));
}

TEST(CsvImportTest, FrequencyTestAsWritten) {
  // 824 to 849.99999 and 869 to 894.99999 are refused, while 823.99999, 868.9 and 895 pass. A
  // plain number also needs at most four digits before the point, at most five after it, and
  // digits on both sides of any point.
  const std::pair<const char *, bool> cases[] = {
      {"823.99999", true}, {"824", false},        {"849.99999", false}, {"894.99999", false},
      {"895", true},       {"145.5", true},       {"145", true},        {"145.", false},
      {"12345.1", false},  {"145.123456", false}, {"", false},          {".5", false},
      {"1295", true},      {"869", false},        {"868.9", true},
  };
  for (const auto &[field, passes] : cases)
    EXPECT_EQ(passesFrequencyTest(field), passes) << field;
  // The cell keeps only the digits and the point: only a plain number is the one it shows.
  for (const char *field :
       {"1e3", "3e4", "0x10", " 145", "145 ", "+145", "-145", "inf", "nan", "145.5e0"})
    EXPECT_FALSE(passesFrequencyTest(field)) << field;
}

TEST(CsvImportTest, OffsetTest) {
  // The cell must have exactly three decimals followed by MHz, or be empty. Between 5 and 20,
  // 5.001 and 9.999 are refused, while 5.000, 20.000 and 100.000 pass; 1000.000 fails.
  const std::pair<const char *, bool> cases[] = {
      {"5.000MHz", true},     {"5.001MHz", false},  {"9.999MHz", false}, {"20.000MHz", true},
      {"x.000MHz", false},    {"", true},           {"0.600MHz", true},  {"100.000MHz", true},
      {"1000.000MHz", false}, {"0.6MHz", false},    {"0.600", false},    {"0.60xMHz", false},
      {"+.600MHz", false},    {" 0.600MHz", false}, {"0.6e0MHz", false},
  };
  for (const auto &[cell, passes] : cases)
    EXPECT_EQ(passesOffsetTest(cell), passes) << cell;
}

// Rows after importing one data line into row 1 of an otherwise empty table.
ChannelRow importOne(const std::string &line) {
  // The first line is skipped as the heading, so the single data line lands in row 1, index 0.
  ImportRows rows(kImportRows);
  importCsvLines({"heading", line}, rows);
  return rows[0];
}

TEST(CsvImportTest, RowsAreTestedAndFormatted) {
  const ChannelRow r = importOne(dataLine("145.5", kRest));
  EXPECT_EQ(r.memUsed, 1);
  EXPECT_EQ(r.cells[kColFreq], "145.50000MHz");
  EXPECT_EQ(r.cells[kColCarrier], "JR"); // half-width kept
  EXPECT_EQ(r.carrierIdx, 28);
  // DCS 23 is padded to 023, which is index 0.
  EXPECT_EQ(r.cells[kColDcs], "023");
  EXPECT_EQ(r.dcsIdx, 0);
  EXPECT_EQ(r.cells[kColName], "AB:1~");
  EXPECT_EQ(r.memName, "AB①");
  EXPECT_EQ(importOne(dataLine("145", kRest)).cells[kColFreq], "145.00000MHz");

  // Each of these lines must leave its row empty: memUsed 0, no frequency and no name.
  // kRest.substr(4) cuts the quoted FM from kRest, so that fm takes its place.
  const std::pair<std::string, const char *> emptied[] = {
      {dataLine("824", kRest), "blocked band"},
      {dataLine("145.", kRest), "point last"},
      {"\"x\",\"145\",\"fm\"" + kRest.substr(4), "lower-case mode"},
      {dataLine("145", "\"FM\",\"5KHz\",\"JR\",\"None\",\"88.5Hz\",\"88.5Hz\",\"0\",\"Off\","
                       "\"\",\"\",\"\",\"1\""),
       "DCS 0"},
      {dataLine("145", "\"FM\",\"5KHz\",\"JR\",\"None\",\"88.5Hz\",\"88.5Hz\",\"23\",\"Off\","
                       "\"5.001MHz\",\"\",\"\",\"1\""),
       "offset above 5 MHz"},
      {dataLine("1.4.5", kRest), "two points"},
      {dataLine("1e3", kRest), "frequency with an exponent"},
      {dataLine("145", "\"FM\",\"5KHz\",\"JR\",\"None\",\"88.5Hz\",\"88.5Hz\",\"2.3e1\","
                       "\"Off\",\"\",\"\",\"\",\"1\""),
       "DCS 2.3e1"},
      {dataLine("145", "\"FM\",\"5KHz\",\"JR\",\"None\",\"88.5Hz\",\"88.5Hz\",\"+23\","
                       "\"Off\",\"\",\"\",\"\",\"1\""),
       "DCS +23"},
  };
  for (const auto &[line, what] : emptied) {
    const ChannelRow e = importOne(line);
    EXPECT_EQ(e.memUsed, 0) << what;
    EXPECT_EQ(e.cells[kColFreq], "") << what;
    EXPECT_EQ(e.memName, "") << what;
  }
}

TEST(CsvImportTest, LinesByPositionAndShortLinesLeaveTheirRow) {
  ImportRows rows(kImportRows);
  rows[0] = sampleRow();
  rows[2] = sampleRow();
  rows[3] = sampleRow();
  rows[3].cells[kColName] = "ABCDEFGHIJKLMNO:8~XYZ";
  // Lines fill rows by position. An 11-comma line is too short, so row 1 keeps its channel. The
  // empty line leaves row 3 as it was. The unquoted 12-comma line fills row 4 with an empty name.
  const std::vector<std::string> lines = {
      "heading",
      "a,b,c,d,e,f,g,h,i,j,k,l", // 11 commas: row 1 stays
      dataLine("430", kRest),
      "", // empty: row 3 stays
      // 12 commas ending in a comma: the name is empty
      "x,431,FM,5KHz,JR,None,88.5Hz,88.5Hz,23,Off,,,",
  };
  importCsvLines(lines, rows);
  EXPECT_EQ(rows[0].cells[kColFreq], "145.50000MHz");
  EXPECT_EQ(rows[0].memName, "ABC");
  EXPECT_EQ(rows[1].cells[kColFreq], "430.00000MHz");
  EXPECT_EQ(rows[2].cells[kColName], "ABC");
  EXPECT_EQ(rows[3].cells[kColFreq], "431.00000MHz");
  EXPECT_EQ(rows[3].cells[kColName], "");
  EXPECT_EQ(rows[3].memUsed, 1);
  // A row no line reaches is still tested: a long name is cut to 16 characters, a token one.
  rows[4] = sampleRow();
  rows[4].cells[kColName] = "ABCDEFGHIJKLMNO:8~XYZ";
  importCsvLines({"heading"}, rows);
  EXPECT_EQ(rows[4].cells[kColName], "ABCDEFGHIJKLMNO:8~");
  EXPECT_EQ(rows[4].memName, "ABCDEFGHIJKLMNO⑧");
}

TEST(CsvImportTest, ExportThenImportKeepsAsciiRows) {
  ImportRows rows(kImportRows);
  std::vector<std::string> lines = {"heading"};
  for (int r = 1; r <= kImportRows; ++r) {
    ChannelRow row = sampleRow();
    // Frequencies step by 12.5 kHz from 144 MHz, so r = 1 gives 144012500 Hz. Every fifth row is
    // an empty ChannelRow, whose line must come back as unused.
    row.cells[kColFreq] = formatFrequency(static_cast<std::uint32_t>(144000000 + r * 12500));
    row.cells[kColName] = "N" + std::to_string(r);
    row.memName = row.cells[kColName];
    if (r % 5 == 0)
      row = ChannelRow{};
    rows[r - 1] = row;
    lines.push_back(csvLine(r, row.cells, row.memName));
  }
  ImportRows fresh(kImportRows);
  importCsvLines(lines, fresh);
  for (int r = 0; r < kImportRows; ++r) {
    ASSERT_EQ(fresh[r].memUsed, rows[r].memUsed) << r;
    // Only used rows are compared cell by cell; column 0 is left out because the table, not the
    // file, supplies the label.
    if (rows[r].memUsed == 1) {
      for (int c = kColFreq; c <= kColName; ++c) // the label is the table's, not the file's
        EXPECT_EQ(fresh[r].cells[c], rows[r].cells[c]) << r;
      EXPECT_EQ(fresh[r].memName, rows[r].memName) << r;
    }
  }
}

} // namespace
} // namespace memedit::csv
