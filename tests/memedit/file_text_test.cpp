// The texts of memedit's files: control characters in names never written to a memory or state
// file nor shown in the channel table; only characters of memedit's own written; and the rule
// by which the readers tell a file of memedit's from UTF-8.

#include "file_text_support.h"
#include "form1_test_support.h"
#include "read_reply_support.h"

#include "memedit/core/FileText.h"
#include "memedit/core/MemRecordCodec.h"

#include <QAction>
#include <QFile>

namespace memedit::test {
namespace {

TEST(FileText, ControlCharactersBecomeBlanks) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"ABC ｱ局:1~", "ABC ｱ局:1~"},
      {std::string("A\0B", 3), "A B"},
      {"AB\r\nCOMPORT05", "AB  COMPORT05"},
      {"\t\x1F\x7F", "  \x7F"}, // DEL is no line break
  };
  for (const auto &[text, expected] : cases)
    EXPECT_EQ(blankControlChars(text), expected);
}

using platform::text::fromShiftJis;
using platform::text::toShiftJis;

TEST(OwnFileText, TakesTheReadingThatGivesOnlyCharactersMemeditWrites) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string line = "CH00050145.5000000428108080002000.6001";
  struct Case {
    std::string bytes;
    bool own;
    const char *what;
  };
  const Case cases[] = {
      {"", true, "empty"},
      {line + "ABC\r\n", true, "ASCII"},
      {toShiftJis(line + "ｱあア局ＪＲ≪≠\r\n"), true, "code page 932 of file characters"},
      {toShiftJis(line + "ﾂ≪≠\r\n"), true, "C2 81 E1 81 82: UTF-8 as well"},
      {toShiftJis(line + "ﾂ≪≠縺\r\n"), true, "a kanji the radio cannot show, not UTF-8"},
      {toShiftJis(line + "漢字①\r\n"), true, "from another program: its names are filtered"},
      {line + "ア\r\n", false, "UTF-8 katakana: reads as a kanji of the second level"},
      {line + "アイウエオ\r\n", false, "UTF-8 katakana"},
      {line + "あ\r\n", false, "UTF-8 hiragana"},
      {line + "ＪＲ\r\n", false, "UTF-8 full-width letters: no code page 932 pair"},
      {line + "局\r\n", false, "UTF-8 kanji"},
      {toShiftJis("縺ゅ≠"), false, "UTF-8 \"ああ\", which reads as 縺ゅ≠"},
      {bom + line + "ABC\r\n", false, "a byte-order mark"},
      {bom + line + "ア\r\n", false, "a byte-order mark and katakana"},
      {std::string("A\0B", 3), false, "a NUL"},
      {"\x85\x40", false, "no character of the code page"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(isOwnFileText(c.bytes), c.own) << c.what;
}

// Each character goes into a line as its one code and comes back; no control character and
// nothing that no writer puts in a file goes in.
TEST(OwnFileText, ALineHoldsFileCharactersOnly) {
  std::vector<std::string> chars = halfWidthKana();
  for (const TableChar &c : tableChars()) {
    EXPECT_EQ(fileLineBytes(c.utf8),
              std::string({static_cast<char>(c.code >> 8), static_cast<char>(c.code & 0xFF)}))
        << c.code;
    chars.push_back(c.utf8);
  }
  for (char c = 0x20; c < 0x7F; ++c)
    chars.emplace_back(1, c);
  for (const std::string &c : chars) {
    EXPECT_TRUE(isFileTextChar(platform::text::toCodePoints(c).front())) << c;
    EXPECT_EQ(fromShiftJis(fileLineBytes(c)), c);
    EXPECT_TRUE(isOwnFileText(fileLineBytes(c))) << c;
  }
  EXPECT_EQ(fromShiftJis(fileLineBytes("A\r\n縺ゅ≠①漢μ\U0001F600B")), "A  ゅ≠B");
  EXPECT_TRUE(isOwnFileText(fileLineBytes("縺ゅ≠")));
}

// The fault this rule mends: code page 932 text of file characters that is UTF-8 with a
// character of three bytes as well. A half-width kana leads a two-byte UTF-8 character whose
// second byte is the lead of a table code; that code's trail byte 0xE0..0xEF leads a three-byte
// one, which the next table code completes. Every table code that can stand in either place is
// tried.
TEST(OwnFileText, FileTextThatIsUtf8TooIsRead) {
  std::vector<std::string> leading;   // trail byte 0xE0..0xEF
  std::vector<std::string> following; // both bytes 0x80..0xBF
  for (const TableChar &c : tableChars()) {
    const int lead = c.code >> 8, trail = c.code & 0xFF;
    if (trail >= 0xE0 && trail <= 0xEF)
      leading.push_back(c.utf8);
    if (lead <= 0xBF && trail >= 0x80 && trail <= 0xBF)
      following.push_back(c.utf8);
  }
  const std::vector<std::string> kana = halfWidthKana();
  int utf8Too = 0;
  std::size_t k = 0;
  for (const std::string &a : leading)
    for (const std::string &b : following) {
      const std::string name = kana[k++ % kana.size()] + a + b;
      const std::string bytes = fileLineBytes(name);
      utf8Too += platform::text::isWideUtf8(bytes) ? 1 : 0;
      EXPECT_TRUE(isOwnFileText(bytes)) << name;
    }
  EXPECT_GT(utf8Too, 1000) << "texts that are UTF-8 as well are among them";
}

// A radio name "AB" CR LF "COMPORT05".
const std::string kInjectingName = "AB\r\nCOMPORT05";

TEST(FileText, TableShowsANameFromTheRadioWithoutItsLineBreak) {
  ChannelRow sent = canonicalRow("145.00000MHz", 1, 0, 28, 0, 8, 8, 0, 0, "0.000MHz", false, "");
  sent.memName = kInjectingName;
  const Bytes reply = readReplyWithDigits(memReadFrame(1), hexDigitsOf(encodeMemRecord(1, sent)));
  ChannelRow decoded;
  ASSERT_TRUE(decodeMemRecord(reply, decoded));
  EXPECT_EQ(decoded.cells[kColName], "AB  COMPORT05");
  EXPECT_EQ(decoded.memName, kInjectingName); // written back to the radio as it came
}

using StateFileNameTest = FormTest;

TEST_F(StateFileNameTest, NameWithLineBreakDoesNotChangeTheStateFilesLines) {
  Form1 &f = makeForm();
  ChannelRow named = f.channelOfRow(6);
  named.cells[kColFreq] = "145.00000MHz";
  named.cells[kColName] = kInjectingName;
  named.memName = kInjectingName;
  named.memUsed = 1;
  f.showChannelInRow(6, named);
  shared().MemUsed[5] = 1;
  f.MenuSetCom_Click(1);

  QFile file(programFile("QZK3Writer.INI"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const QList<QByteArray> lines = bytes.split('\n');
  int portLines = 0;
  for (const QByteArray &line : lines) {
    EXPECT_TRUE(line.isEmpty() || line.endsWith('\r')) << line.toStdString(); // CR LF only
    if (line.startsWith("CO"))
      ++portLines;
  }
  EXPECT_EQ(portLines, 1);
  EXPECT_TRUE(bytes.contains("CH0005"));
  EXPECT_TRUE(bytes.contains("AB  COMPORT05\r\n"));
  EXPECT_TRUE(bytes.contains("\r\nCOMPORT01\r\n"));

  // The next start-up takes the port the user picked.
  delete form.data();
  Form1 &again = makeForm();
  EXPECT_EQ(shared().ComPortNo, 1);
  EXPECT_TRUE(again.MenuSetCom[1]->isChecked());
  EXPECT_FALSE(again.MenuSetCom[5]->isChecked());
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
