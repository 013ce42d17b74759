// The COM port: the state file's port line at start-up, and the port menu that rewrites it.

#include "form1_test_support.h"

#include "memedit/files/MemoryFileWriter.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <unistd.h>

namespace memedit::test {
namespace {

using ComPortTest = FormTest;

// One start-up case: the state file's bytes (or none), the port taken, the single menu item
// expected to be ticked and what LoadComPort returns.
struct LoadCase {
  const char *name;
  const char *content; // nullptr: no state file
  int comPortNo;
  int checked; // 0 = no item
  int result;
};

// Going by the table, only the first line that starts with "CO" is looked at, and it counts only
// as "COMPORT" plus exactly two characters. A port of 1 to 16 is taken and ticked. A malformed
// line falls back to COM1, ticked, with result 1. A number above 16 or a missing file gives COM1,
// unticked, with result 0. A file with no such line gives COM1, unticked, with result 1.
TEST_F(ComPortTest, StartUpTakesThePortFromTheStateFile) {
  const LoadCase cases[] = {
      {"no file", nullptr, 1, 0, 0},
      {"port 5", "Save Date and Time x\r\nCOMPORT05\r\nFile End\r\n", 5, 5, 1},
      {"port 16", "COMPORT16\r\n", 16, 16, 1},
      {"port 0", "COMPORT00\r\n", 1, 1, 1},
      {"8 characters", "COMPORT5\r\n", 1, 1, 1},
      {"10 characters", "COMPORT055\r\n", 1, 1, 1},
      {"no number", "COMPORTx3\r\n", 1, 1, 1},
      {"leading digit counts", "COMPORT1A\r\n", 1, 1, 1},
      {"above 16", "COMPORT17\r\n", 1, 0, 0},
      {"first CO line only", "COMPORT04\r\nCOMPORT09\r\n", 4, 4, 1},
      {"other CO line first", "COLOUR\r\nCOMPORT09\r\n", 1, 1, 1},
      {"no port line", "Save Date and Time x\r\nFile End\r\n", 1, 0, 1},
      {"LF line ends", "CH0001\nCOMPORT07\nFile End\n", 7, 7, 1},
      {"empty file", "", 1, 0, 1},
  };
  // Each case starts from no state file, so a case without content really has none, whatever the
  // previous case wrote.
  for (const LoadCase &c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(programFile("QZK3Writer.INI"));
    if (c.content) {
      QFile file(programFile("QZK3Writer.INI"));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.content);
    }
    // The window reads the state file while it is built, so its port and ticks can be checked at
    // once.
    Form1 &f = makeForm();
    EXPECT_EQ(shared().ComPortNo, c.comPortNo);
    for (int n = 1; n <= 16; ++n)
      EXPECT_EQ(f.MenuSetCom[n]->isChecked(), n == c.checked) << "item " << n;
    // A second reading of the same file must agree with what start-up did.
    EXPECT_EQ(f.LoadComPort(), c.result);
    // Deleting the window also clears the QPointer, so the next makeForm and TearDown never meet a
    // dead window.
    delete form.data();
  }
}

// A folder with the state file's name exists but cannot be opened as a file, so the result is as
// if no file were there.
TEST_F(ComPortTest, UnreadableStateFileMeansComOneUnticked) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("QZK3Writer.INI")); // a folder cannot be read as a file
  Form1 &f = makeForm();
  EXPECT_EQ(shared().ComPortNo, 1);
  EXPECT_FALSE(f.MenuSetCom[1]->isChecked());
  EXPECT_EQ(f.LoadComPort(), 0);
}

TEST_F(ComPortTest, HugeStateFileMeansComOneUnticked) {
  // 100 MB of nothing (a sparse file): start-up does not read it, and takes COM1.
  {
    QFile file(programFile("QZK3Writer.INI"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is made 100 × 1024 × 1024 = 104,857,600 bytes long, all zero, without writing them.
    ASSERT_TRUE(file.resize(qint64(100) * 1024 * 1024));
  }
  Form1 &f = makeForm();
  EXPECT_EQ(shared().ComPortNo, 1);
  for (int n = 1; n <= 16; ++n)
    EXPECT_FALSE(f.MenuSetCom[n]->isChecked()) << n;
  EXPECT_EQ(f.LoadComPort(), 0);
}

// Splits the file on CR LF after a Latin-1 decoding, which turns each byte into one character. A
// file that cannot be opened gives an empty list, and a final CR LF gives an empty last element.
QStringList stateFileLines(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return QString::fromLatin1(file.readAll()).split("\r\n");
}

// Choosing COM15 and then COM3 checks that the second choice unticks the first.
TEST_F(ComPortTest, PickingAPortTicksOnlyItAndRewritesTheStateFile) {
  Form1 &f = makeForm();
  f.MenuSetCom_Click(15);
  f.MenuSetCom_Click(3);
  for (int n = 1; n <= 16; ++n)
    EXPECT_EQ(f.MenuSetCom[n]->isChecked(), n == 3) << n;
  EXPECT_EQ(shared().ComPortNo, 3);
  // The save goes to the state file in the program folder.
  EXPECT_EQ(f.SaveFileName, programFile("QZK3Writer.INI"));
  EXPECT_TRUE(dialogs->boxes.empty());

  // For a file ending "...COMPORT03\r\nFile End\r\n", the split ends with "COMPORT03", "File End",
  // "", so the port line is third from last.
  const QStringList lines = stateFileLines(programFile("QZK3Writer.INI"));
  ASSERT_GE(lines.size(), 4);
  EXPECT_TRUE(lines.first().startsWith("Save Date and Time "));
  EXPECT_EQ(lines[lines.size() - 3], "COMPORT03");
  EXPECT_EQ(lines[lines.size() - 2], "File End");
  EXPECT_TRUE(lines.last().isEmpty()); // the last line ends with CR LF too
  // The default CALL and BUG channels are in use, so the file is a complete memory file.
  EXPECT_EQ(lines.filter(QRegularExpression("^CH\\d{4}")).size(), 23);

  // What was written is what the next start-up takes.
  delete form.data();
  // A fresh window built over the file just written must take COM3 again.
  Form1 &again = makeForm();
  EXPECT_EQ(shared().ComPortNo, 3);
  EXPECT_TRUE(again.MenuSetCom[3]->isChecked());
}

// Triggering the ticked item a second time must not untick it.
TEST_F(ComPortTest, MenuItemsKeepOneTickWhenChosenAgain) {
  Form1 &f = makeForm();
  f.MenuSetCom[6]->trigger();
  f.MenuSetCom[6]->trigger();
  EXPECT_TRUE(f.MenuSetCom[6]->isChecked());
  EXPECT_EQ(shared().ComPortNo, 6);
}

// While TusinState is non-zero the menu must not change the port, the ticks or the state file.
TEST_F(ComPortTest, PickingAPortDuringATransferChangesNothing) {
  Form1 &f = makeForm();
  f.MenuSetCom_Click(2);
  // Snapshot of the file written for COM2, for a byte-for-byte comparison afterwards.
  const QByteArray before = [&] {
    QFile file(programFile("QZK3Writer.INI"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  f.TusinState = 232;
  // Both the menu action and the direct handler are tried.
  f.MenuSetCom[9]->trigger();
  f.MenuSetCom_Click(9);
  for (int n = 1; n <= 16; ++n)
    EXPECT_EQ(f.MenuSetCom[n]->isChecked(), n == 2) << n;
  EXPECT_EQ(shared().ComPortNo, 2);
  QFile file(programFile("QZK3Writer.INI"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
  EXPECT_EQ(f.TusinState, 232);
}

TEST_F(ComPortTest, StateFileThatCannotBeWrittenIsReportedAndThePortStays) {
  // A folder that does not exist cannot hold the state file.
  std::vector<QString> folders = {dir.filePath("missing")};
  if (::geteuid() != 0) { // the super-user writes into read-only folders
    ASSERT_TRUE(QDir(dir.path()).mkdir("readonly"));
    // Owner may read and enter the folder but not create files in it.
    QFile::setPermissions(dir.filePath("readonly"), QFile::ReadOwner | QFile::ExeOwner);
    folders.push_back(dir.filePath("readonly"));
  }
  for (const QString &folder : folders) {
    SCOPED_TRACE(folder.toStdString());
    Form1 &f = makeForm();
    // The window was built in the temporary folder, so only the save goes to the folder that
    // cannot take it.
    platform::CommPort::setProgramDir(folder);
    // Drops any boxes shown at start-up, so only the save's error is counted.
    dialogs->boxes.clear();
    f.MenuSetCom_Click(7);
    ASSERT_EQ(dialogs->boxes.size(), 1u);
    EXPECT_EQ(dialogs->boxes[0].text, "Save File Error");
    EXPECT_EQ(dialogs->boxes[0].title, " Error");
    // A failed save still keeps the new port in memory and in the menu.
    EXPECT_EQ(shared().ComPortNo, 7);
    EXPECT_TRUE(f.MenuSetCom[7]->isChecked());
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("QZK3Writer.INI")));
    delete form.data();
    // Puts the program folder back for the next folder and for TearDown.
    platform::CommPort::setProgramDir(dir.path());
  }
}

} // namespace
} // namespace memedit::test

// runQtTests supplies the QApplication the windows need and runs the tests.
int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
