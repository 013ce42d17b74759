// Control characters in names: never written to a memory or state file, never shown in the
// channel table.

#include "form1_test_support.h"
#include "read_reply_support.h"

#include "memedit/core/MemRecordCodec.h"
#include "memedit/core/FileText.h"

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
