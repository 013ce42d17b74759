// The memory file reader: lines into a MemoryFileContent, every bad line refusing the whole file,
// and the writer's lines read back as they were written.

#include "memedit/files/MemoryFileReader.h"
#include "memedit/files/MemoryFileWriter.h"
#include "memedit/settings/SettingLines.h"

#include <gtest/gtest.h>

namespace memedit::memfile {
namespace {

std::vector<std::string> fileOf(std::vector<std::string> body) {
  body.insert(body.begin(), "Save Date and Time 2026/01/01 0:00:00");
  return body;
}

const std::string kExampleLine = "CH00120145.5000000428108080002000.6001ABC";

TEST(ChannelLineReaderTest, WorkedExampleGivesTheCellsAndArrays) {
  const auto ch = parseChannelLine(kExampleLine);
  ASSERT_TRUE(ch);
  EXPECT_EQ(ch->index, 12);
  const auto &cells = ch->row.cells;
  EXPECT_EQ(cells[kColFreq], "145.50000MHz");
  EXPECT_EQ(cells[kColMode], "FM");
  EXPECT_EQ(cells[kColStep], "12.5KHz");
  EXPECT_EQ(cells[kColCarrier], "ＪＲ");
  EXPECT_EQ(cells[kColToneType], "Tone");
  EXPECT_EQ(cells[kColTxTone], "88.5Hz");
  EXPECT_EQ(cells[kColDcs], "023");
  EXPECT_EQ(cells[kColShift], "-");
  EXPECT_EQ(cells[kColShiftFreq], "0.600MHz");
  EXPECT_EQ(cells[kColSkip], "*");
  EXPECT_EQ(cells[kColName], "ABC");
  EXPECT_EQ(ch->row.stepIdx, 4);
  EXPECT_EQ(ch->row.carrierIdx, 28);
  EXPECT_EQ(ch->row.memUsed, 1);
  // And the line the writer makes of it is the line it came from.
  EXPECT_EQ(FormatChannelLine(ch->index, ch->row), kExampleLine);
}

TEST(ChannelLineReaderTest, BadLinesAreRefused) {
  const auto with = [](std::size_t pos, std::string_view field) {
    std::string line = kExampleLine;
    line.replace(pos - 1, field.size(), field);
    return line;
  };
  const std::pair<std::string, const char *> bad[] = {
      {with(3, "1623"), "index past the last channel"},
      {with(18, "16"), "step 16"},
      {with(20, "29"), "carrier 29"},
      {with(23, "39"), "Tx tone 39"},
      {with(25, "39"), "Rx tone 39"},
      {with(27, "104"), "DCS 104"},
      {kExampleLine.substr(0, 38) + std::string(33, 'A'), "name of 33 bytes"},
      {kExampleLine.substr(0, 38) + "漢字漢字漢字漢字漢字漢字漢字漢字漢", "name of 34 bytes"},
  };
  for (const auto &[line, what] : bad)
    EXPECT_FALSE(parseChannelLine(line)) << what;
  EXPECT_TRUE(parseChannelLine(kExampleLine.substr(0, 38) + std::string(32, 'A')));
}

TEST(ChannelLineReaderTest, OtherFieldsFallBackAndNamesAreFiltered) {
  std::string line = kExampleLine.substr(0, 38) + ":1~①ア\x01";
  line[16] = '3'; // WFM
  line[21] = '9'; // no tone type: None
  line[29] = '7'; // no shift: Off
  line[37] = '0';
  const auto ch = parseChannelLine(line);
  ASSERT_TRUE(ch);
  EXPECT_EQ(ch->row.cells[kColMode], "WFM");
  EXPECT_EQ(ch->row.cells[kColToneType], "None");
  EXPECT_EQ(ch->row.cells[kColShift], "Off");
  EXPECT_EQ(ch->row.cells[kColSkip], "");
  // The token and a CharTable kana stay, a circled digit goes (names carry glyphs as tokens),
  // and a control character becomes a blank.
  EXPECT_EQ(ch->row.cells[kColName], ":1~ア ");
  EXPECT_EQ(parseChannelLine(kExampleLine.substr(0, 38))->row.cells[kColName], "");
}

// The writer puts every field in front of the name whole; a line that ends before the skip
// field would read its missing fields as zeros, a frequency cell "0.MHz" that a save writes back
// as "0.00000MHz", so it refuses the file as any other bad line does.
TEST(MemoryFileReaderTest, AChannelLineCutShortRefusesTheFile) {
  const std::pair<std::string, bool> cases[] = {
      {"CH12", false},                     // the tag and part of the index
      {"CH", false},                       // the tag alone
      {"CH0012", false},                   // the index, no other field
      {kExampleLine.substr(0, 11), false}, // cut inside the frequency
      {kExampleLine.substr(0, 28), false}, // cut inside the DCS code
      {kExampleLine.substr(0, 37), false}, // all but the skip field
      {kExampleLine.substr(0, 38), true},  // every field, no name
      {kExampleLine, true},
  };
  for (const auto &[line, opens] : cases) {
    const ParseResult r = parseMemoryFile(fileOf({line}));
    EXPECT_EQ(r.content.has_value(), opens) << line;
    EXPECT_EQ(r.badLine, opens ? 0 : 2) << line;
  }
}

MemoryFileContent everyLine() {
  MemoryFileContent c;
  c.channels.push_back(*parseChannelLine(kExampleLine));
  BankSizes sizes{};
  sizes[0] = 1000;
  c.setBankSizes(sizes);
  c.oneTouchBanks = KeyFields{0, 255, 0, 0, 0, 0, 0, 0, 255};
  c.oneTouchChannels = KeyFields{5, 0, 1, 2, 3, 4, 5, 6, 999};
  c.dtmfMemories[0] = "0123";
  c.dtmfMemories[9] = "ABCD*#-";
  c.dtmfTimings = std::array<int, kDtmfTimingCount>{1, 5, 5, 2, 8};
  c.title = ":1~QZ";
  for (int k = 0; k < kGroupCount; ++k) {
    BankFlags f{};
    f[k] = 1;
    c.groups[k] = f;
  }
  BankFlags off{};
  off.fill(1);
  off[0] = 0;
  c.bankOff = off;
  c.settingLines = {"SD04001"};
  c.comPort = 3;
  return c;
}

TEST(MemoryFileReaderTest, WrittenLinesReadBack) {
  const MemoryFileContent c = everyLine();
  const auto lines = memoryFileLines(c, "D", "T");
  EXPECT_EQ(lines[2], "BK0000" + std::string("1000") + std::string(27, '0')); // 37 characters
  EXPECT_EQ(lines[7], "ONETOUCH_BANK000255000000000000000000255");
  EXPECT_EQ(lines[9], "NUM_DTMF0000123");
  EXPECT_EQ(lines[10], "NUM_DTMF009ABCD*#-");
  EXPECT_EQ(lines[11], "SET_DTMF001005005002008");
  EXPECT_EQ(lines[12], "TITLE:1~QZ");
  EXPECT_EQ(lines.back(), "File End");

  const ParseResult r = parseMemoryFile(lines);
  ASSERT_TRUE(r.content);
  const MemoryFileContent &back = *r.content;
  ASSERT_EQ(back.channels.size(), 1u);
  EXPECT_EQ(back.channels[0].row.cells, c.channels[0].row.cells);
  EXPECT_EQ(back.bankLines, c.bankLines);
  EXPECT_EQ(back.oneTouchBanks, c.oneTouchBanks);
  EXPECT_EQ(back.oneTouchChannels, c.oneTouchChannels);
  EXPECT_EQ(back.dtmfMemories, c.dtmfMemories);
  EXPECT_EQ(back.dtmfTimings, c.dtmfTimings);
  EXPECT_EQ(back.title, c.title);
  EXPECT_EQ(back.groups, c.groups);
  EXPECT_EQ(back.bankOff, c.bankOff);
  EXPECT_EQ(back.settingLines, c.settingLines);
  // The port line is the state file's; a load does not take it.
  EXPECT_FALSE(back.comPort);
  // Writing what was read gives the same lines.
  MemoryFileContent again = back;
  again.comPort = 3;
  EXPECT_EQ(memoryFileLines(again, "D", "T"), lines);
}

TEST(MemoryFileReaderTest, SkipsWhatNoReaderTakes) {
  const auto r =
      parseMemoryFile({kExampleLine,               // line 1 is skipped whatever it holds
                       "SET_DTMF00100500500200",   // 22 characters
                       "SET_DTMF0010050050020080", // 24 characters
                       "GRD00" + std::string(49, '0'), "GRI" + std::string(51, '0'),
                       "ONETOUCH_XXXX000000000000000000000000000", "BK0000100", "TITLE", "File End",
                       "NUM_DTMF0031", "NUM_DTMF004" + std::string(17, '1'), "Something else"});
  ASSERT_TRUE(r.content);
  const MemoryFileContent &c = *r.content;
  EXPECT_TRUE(c.channels.empty());
  EXPECT_FALSE(c.dtmfTimings);
  EXPECT_FALSE(c.groups[0]);
  EXPECT_FALSE(c.bankOff);
  EXPECT_FALSE(c.anyBankLine());
  EXPECT_EQ(c.title, "");            // an empty title empties the box
  EXPECT_EQ(c.dtmfMemories[3], "1"); // read past "File End"
  EXPECT_EQ(c.dtmfMemories[4], "");  // 17 digits: ignored
}

TEST(MemoryFileReaderTest, ABadLineRefusesTheWholeFile) {
  const std::string bad[] = {
      "CH00120145.5000000428108080002000.6001" + std::string(33, 'A'),
      "CH00120145.50000004"
      "29"
      "108080002000.6001",
      "GRD00" + std::string(49, '0') + "2",
      "GRD11" + std::string(50, '0'),
      "GRI" + std::string(49, '0') + "x",
      "BK0005" + std::string(30, '0'),
      "BK0000-01" + std::string(27, '0'),
      "NUM_DTMF0101",
      "SET_DTMF011005005002008", // wait has 11 positions
      "SET_DTMF001005005002009", // dial channel has 9
      "ONETOUCH_BANK000000000000000000000000256",
      "SD05003", // "Detect mode" has two positions
  };
  for (const std::string &line : bad) {
    const auto r = parseMemoryFile(fileOf({kExampleLine, line}));
    EXPECT_FALSE(r.content) << line;
    EXPECT_EQ(r.badLine, 3) << line;
  }
  EXPECT_FALSE(parseMemoryFile({}).content);
  EXPECT_TRUE(parseMemoryFile(fileOf({})).content);
}

// Every numeric field of every line the reader takes, as the writer makes it. Positions count
// from 1; `form` is the form of the numbers the writer puts there.
struct NumericField {
  std::string line; // a good line
  std::size_t pos;
  std::size_t width;
  const char *what;
  NumberForm form = NumberForm::Digits;
};

std::vector<NumericField> numericFields() {
  const std::string bank = "BK0001" + std::string(30, '0');
  const std::string keys = "000001002003004005006007255";
  const std::string group = "GRD03" + std::string(50, '0');
  return {
      {kExampleLine, 3, 4, "channel index"},
      {kExampleLine, 7, 10, "frequency", NumberForm::Decimal},
      {kExampleLine, 17, 1, "mode"},
      {kExampleLine, 18, 2, "step"},
      {kExampleLine, 20, 2, "carrier"},
      {kExampleLine, 22, 1, "tone type"},
      {kExampleLine, 23, 2, "Tx tone"},
      {kExampleLine, 25, 2, "Rx tone"},
      {kExampleLine, 27, 3, "DCS"},
      {kExampleLine, 30, 1, "shift"},
      {kExampleLine, 31, 7, "offset", NumberForm::Decimal},
      {kExampleLine, 38, 1, "skip"},
      {bank, 3, 4, "bank line number"},
      {bank, 7, 3, "first bank size"},
      {bank, 34, 3, "last bank size"},
      {"ONETOUCH_BANK" + keys, 14, 3, "first key's bank"},
      {"ONETOUCH_BANK" + keys, 38, 3, "last key's bank"},
      {"ONETOUCH_CHDA" + keys, 14, 3, "first key's channel"},
      {"ONETOUCH_CHDA" + keys, 38, 3, "last key's channel"},
      {"NUM_DTMF0030123", 9, 3, "DTMF memory number"},
      {"SET_DTMF001005005002008", 9, 3, "DTMF wait"},
      {"SET_DTMF001005005002008", 21, 3, "DTMF dial channel"},
      {group, 4, 2, "group number"},
      {"SD09001002003", 3, 2, "set-mode group"},
      {"SD09001002003", 5, 3, "first set-mode field", NumberForm::SignedDigits},
      {"SD09001002003", 11, 3, "last set-mode field", NumberForm::SignedDigits},
      {"COMPORT03", 8, 2, "COM port"},
  };
}

// Numbers as a hand or another program may put them, each in a field's width, that a loose
// reading (blanks dropped, a sign, an exponent, hexadecimal, infinity) would take.
std::vector<std::string> badNumbers(std::size_t width, NumberForm form) {
  if (form == NumberForm::Decimal && width == 7) // "000.600"
    return {"3e4.000", "1e3.000", "0x1.000", " 00.600", "+00.600", "-00.600", "inf.000",
            "nan.000", "000.6  ", "000.6e0", "00.6000", "0000600", "000.-60", "1.     "};
  if (form == NumberForm::Decimal) // "0145.50000"
    return {"01e3.50000", "0x10.50000", " 145.50000", "+145.50000", "-145.50000",
            "inf .50000", "nan .50000", "0145.5e000", "0145.+5000", "145.500000",
            "0145050000", "0145.5    ", ".500000000"};
  switch (width) {
  case 1:
    return {" ", "+", "-", ".", "e", "x"};
  case 2:
    return {" 1", "1 ", "+1", "-1", "1.", ".5", "1e", "0x"};
  case 3: {
    std::vector<std::string> bad = {"1e1", "3e0", "0x1", " 01", "01 ", "+01", "01.",
                                    ".50", "inf", "nan", "1 0", "- 1", "--1", "-.5"};
    if (form != NumberForm::SignedDigits)
      bad.push_back("-00");
    return bad;
  }
  default:
    return {"01e3", "1e+1", "0x10", " 012", "012 ", "+012", "-000", "012.", ".512", "inf ", "nan "};
  }
}

TEST(MemoryFileReaderTest, ANumberInAnotherFormThanTheWritersMakesTheLineBad) {
  for (const NumericField &field : numericFields()) {
    SCOPED_TRACE(field.what);
    ASSERT_TRUE(parseMemoryFile(fileOf({field.line})).content) << field.line;
    for (const std::string &number : badNumbers(field.width, field.form)) {
      ASSERT_EQ(number.size(), field.width) << number;
      std::string line = field.line;
      line.replace(field.pos - 1, field.width, number);
      const ParseResult r = parseMemoryFile(fileOf({kExampleLine, line}));
      EXPECT_FALSE(r.content) << line;
      EXPECT_EQ(r.badLine, 3) << line;
    }
  }
  // The numbers memedit writes still read, a minus where the set-mode lines keep a box.
  EXPECT_TRUE(parseMemoryFile(fileOf({"SD09-01002-01"})).content);
  const auto ch = parseChannelLine("CH16221295.1234500614104000102099.9950");
  ASSERT_TRUE(ch);
  EXPECT_EQ(ch->index, 1622);
  EXPECT_EQ(ch->row.cells[kColFreq], "1295.12345MHz");
  EXPECT_EQ(ch->row.cells[kColShiftFreq], "99.995MHz");
}

// What holds no line memedit writes is not a memory file with nothing in it: the window would
// empty its table for it.
TEST(MemoryFileReaderTest, AFileWithoutALineOfMemeditsIsNoMemoryFile) {
  const std::vector<std::string> foreign[] = {
      {"x"},
      {""},
      {"Dear diary,", "today I wrote nothing."},
      {"x", "SET_DTMF00100500500200"},    // a tag of memedit's, of a length it never writes
      {"x", "TIP: the title line reads"}, // taken by "TI" like the title line, but not its tag
      {"x", "SD00001", "SD"},             // set-mode lines of no group
      {"x", "File End "},
  };
  for (const auto &lines : foreign) {
    const ParseResult r = parseMemoryFile(lines);
    EXPECT_FALSE(r.content) << ::testing::PrintToString(lines);
    EXPECT_EQ(r.badLine, 0);
  }
  const std::vector<std::string> memedits[] = {
      {"Save Date and Time 2026/01/01 0:00:00"},
      {"x", "File End"},
      {"x", "notes", "TITLE"},
      {"x", "COMPORT03"},
      {"x", "SD04001"},
      {"File End", "x"},
  };
  for (const auto &lines : memedits)
    EXPECT_TRUE(parseMemoryFile(lines).content) << ::testing::PrintToString(lines);
  // A title taken from a line of another tag still counts with a line of memedit's.
  const auto r = parseMemoryFile({"x", "TIP: yes", "File End"});
  ASSERT_TRUE(r.content);
  EXPECT_EQ(r.content->title, "yes");
}

TEST(MemoryFileReaderTest, OnlyK3NamesOpen) {
  EXPECT_TRUE(isMemoryFileName("/a/b.K3"));
  EXPECT_TRUE(isMemoryFileName("b.k3"));
  EXPECT_FALSE(isMemoryFileName("b.K3 "));
  EXPECT_FALSE(isMemoryFileName("b.CSV"));
  EXPECT_FALSE(isMemoryFileName("K3"));
}

} // namespace
} // namespace memedit::memfile
