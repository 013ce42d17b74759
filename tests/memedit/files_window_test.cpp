// The "File" menu on a real window: a memory file saved and opened in a fresh window, a bad
// file that changes nothing, the CSV list exported and imported, and failures to write.

#include "file_menu_support.h"

#include "memedit/editor/BankPage.h"
#include "memedit/editor/OneTouchLists.h"
#include "memedit/files/CommonSetPage.h"
#include "memedit/files/MemoryFileWriter.h"
#include "memedit/settings/DtmfFrame.h"
#include "memedit/settings/SetModePage.h"
#include "platform/ui/FlexGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QLineEdit>
#include <QPushButton>

#include <unistd.h>

namespace memedit::test {
namespace {

ChannelRow channel(const std::string &freq, const std::string &name) {
  ChannelRow ch;
  ch.cells = {"",       freq,  "NFM", "25KHz",    "2300Hz", "DCS", "100.0Hz",
              "67.0Hz", "754", "+",   "5.000MHz", "*",      name};
  ch.stepIdx = 7;
  ch.carrierIdx = 20;
  ch.txToneIdx = 12;
  ch.rxToneIdx = 0;
  ch.dcsIdx = 103;
  ch.memUsed = 1;
  return ch;
}

// FilesTest adds two helpers to the file-menu fixture: writeFile puts hand-made bytes on disk for
// Open and Import, and fillEverything sets the window so that a save writes every kind of line.
class FilesTest : public FileMenuTest {
protected:
  // An ASSERT here leaves only this helper, not the test that called it, so a failed open shows up
  // later as a failed open or import of an empty or missing file; the QFile closes when it goes
  // out of scope, before the caller reads the file.
  void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // Every line type: channels of every kind, a bank of 1,000 channels next to banks 3 and 7,
  // keys set and not set, a title with a token, groups and empty banks.
  void fillEverything(Form1 &f) {
    // Rows 1404 and 1504 lie far past the first rows, so a save must carry rows from deep in the
    // table; OpenClearsRowsButCallAndBugRows also expects row 1404 to be emptied by an open.
    f.showChannelInRow(1, channel("145.00000MHz", "A"));
    f.showChannelInRow(2, channel("1295.12345MHz", "AB"));
    f.showChannelInRow(3, channel("7.00000MHz", ":1~あAB"));
    f.showChannelInRow(1404, channel("438.00000MHz", "PASS"));
    f.showChannelInRow(1504, channel("50.00000MHz", "TSF"));
    // The name table is built after the rows are shown, so each name cell gets its MemName entry;
    // the tests below expect row 3's ":1~あAB" to become "①あAB" there.
    f.BuildNameTable();
    // 990 + 4 + 6 makes 1,000 channels over banks 0, 3 and 7; the saved BK line checked below
    // holds these three sizes.
    BankSizes sizes{};
    sizes[0] = 990;
    sizes[3] = 4;
    sizes[7] = 6;
    f.bankPage->applySizes(sizes);
    f.bankPage->recount();
    // The bank choices are rebuilt from the sizes just applied, so choice indexes 0, 1 and 2 stand
    // for banks 0, 3 and 7, as the comments on the chooseBank calls say.
    f.oneTouchLists->rebuildBankChoices();
    f.oneTouchLists->chooseBank(0, 2); // bank 7
    f.oneTouchLists->chooseChannel(0, 5);
    f.commonSetPage->NO_SET[0]->setChecked(false);
    f.oneTouchLists->chooseBank(1, 1); // bank 3, but not set
    f.commonSetPage->NO_SET[1]->setChecked(true);
    f.oneTouchLists->chooseBank(2, 0); // bank 0, on a channel beyond what the radio keeps
    f.oneTouchLists->chooseChannel(2, 300);
    f.commonSetPage->NO_SET[2]->setChecked(false);
    f.commonSetPage->setTitleText(":2~QZ");
    // Two group cells and one BankOff entry are set away from their zero start, so the reopened
    // window can show that each came back.
    shared().GroupMatrix[4][7] = 1;
    shared().GroupMatrix[10][49] = 1;
    shared().BankOff[12] = 1;
    // Only DTMF memories 0 and 9 hold digits, and wait is 10; OpenClearsRowsButCallAndBugRows
    // expects the wait to survive a file that has no DTMF memory.
    DtmfMemories dtmf;
    dtmf.memory[0] = "0123";
    dtmf.memory[9] = "*#-ABCD";
    dtmf.wait = 10;
    dtmf.dialCh = 8;
    f.setModePage->dtmfFrame()->setMemories(dtmf);
    // Three set-mode boxes are moved off their first entry, so positions() compared after the
    // reopen reflects values the file carried.
    f.setModePage->box(BoxArray::Preset)->setCurrentIndex(1);
    f.setModePage->box(BoxArray::Repeater, 2)->setCurrentIndex(3);
    f.setModePage->box(BoxArray::Key, 11)->setCurrentIndex(2);
  }
};

TEST_F(FilesTest, SavedFileOpensInAFreshWindowAsItWas) {
  Form1 &f = makeForm();
  fillEverything(f);
  const auto cells = gridCells(f);
  const auto names = shared().MemName;
  const QString path = programFile("all.K3");
  saveAs(f, path);
  expectLastBox("Save File", "Finish");
  const QByteArray saved = fileBytes(path);
  // Read as ten three-digit fields after "BK0000", the line holds 990 for bank 0, 004 for bank 3
  // and 006 for bank 7, with 000 for every other bank.
  EXPECT_TRUE(saved.contains("\r\nBK0000990000000004000000000006000000\r\n"));
  // Taken as nine three-digit fields, key 0 gives bank 007, key 1 gives 255 because its NO_SET box
  // is checked, key 2 gives bank 000, and the six unset keys give 255.
  EXPECT_TRUE(saved.contains("\r\nONETOUCH_BANK007255000255255255255255255\r\n"));
  EXPECT_TRUE(saved.contains("\r\nTITLE:2~QZ\r\n"));

  // These are read from the saved window before freshForm, so the comparisons below are against
  // what was saved.
  const DtmfMemories dtmf = f.setModePage->dtmfFrame()->memories();
  const SetModePositions positions = f.setModePage->positions();
  Form1 &g = freshForm();
  open(g, path);
  expectLastBox("Read File", "Finish");
  EXPECT_EQ(gridCells(g), cells);
  EXPECT_EQ(g.setModePage->dtmfFrame()->memories(), dtmf);
  EXPECT_EQ(g.setModePage->positions(), positions);
  for (int c = 0; c < kChannelCount; ++c)
    EXPECT_EQ(shared().MemName[c], names[c]) << c;
  EXPECT_EQ(shared().MemName[2], "①あAB");
  EXPECT_EQ(shared().MemName[0], "A"); // one-character names get their entry too
  EXPECT_EQ(g.bankPage->sizes()[7], 6);
  EXPECT_EQ(g.oneTouchLists->COMMON_BANK[0]->currentText(), "7");
  EXPECT_EQ(g.oneTouchLists->COMMON_CH[0]->currentIndex(), 5);
  EXPECT_FALSE(g.commonSetPage->NO_SET[0]->isChecked());
  EXPECT_TRUE(g.commonSetPage->NO_SET[1]->isChecked());
  EXPECT_EQ(g.oneTouchLists->COMMON_CH[2]->currentText(), "300"); // the file keeps it whole
  EXPECT_EQ(g.commonSetPage->titleText(), ":2~QZ");
  EXPECT_EQ(shared().GroupMatrix[4][7], 1);
  EXPECT_EQ(shared().GroupMatrix[10][49], 1);
  EXPECT_EQ(shared().BankOff[12], 1);

  // Saving again gives the same file but its first line.
  const QString again = programFile("again.K3");
  saveAs(g, again);
  const QByteArray resaved = fileBytes(again);
  // mid from the first CRLF keeps that CRLF and everything after it, so only the first line, which
  // holds the time of the save, is left out of the comparison.
  EXPECT_EQ(resaved.mid(resaved.indexOf("\r\n")), saved.mid(saved.indexOf("\r\n")));
}

// Bank 5 alone takes all 1,000 channels; the test expects the sizes and the shown total to come
// back exactly as they were set.
TEST_F(FilesTest, ABankOfAllChannelsTravelsWhole) {
  Form1 &f = makeForm();
  BankSizes sizes{};
  sizes[5] = 1000;
  f.bankPage->applySizes(sizes);
  f.bankPage->recount();
  const QString path = programFile("full.K3");
  saveAs(f, path);
  Form1 &g = freshForm();
  open(g, path);
  EXPECT_EQ(g.bankPage->sizes(), sizes);
  EXPECT_EQ(g.bankPage->shownTotal(), 1000);
}

TEST_F(FilesTest, BankLinesSetTheTotalByItsRule) {
  Form1 &f = makeForm();
  const QString path = programFile("half.K3");
  // The first line is skipped by Open, so the file's only content is a BK line that sets bank 0 to
  // 500.
  writeFile(path, "x\r\nBK0000500000000000000000000000000000\r\n");
  open(f, path);
  EXPECT_EQ(f.bankPage->shownTotal(), 500);
  EXPECT_FALSE(f.bankPage->WRITE_BANK->isEnabled());
}

TEST_F(FilesTest, ABadFileChangesNothing) {
  Form1 &f = makeForm();
  fillEverything(f);
  const auto cells = gridCells(f);
  const auto names = shared().MemName;
  // This line fills row 21 (CH0020, with the row one more than the number, as CH0005 fills row 6
  // elsewhere). It comes before the bad line in every file, so an equal grid afterwards shows that
  // a refused file applies none of its lines, not only those after the fault.
  const std::string good = "CH00200145.5000000428108080002000.6001ABC\r\nTITLE\r\n";
  const std::pair<std::string, const char *> bad[] = {
      {"CH00210145.50000004"
       "29"
       "108080002000.6001ABC",
       "carrier 29"},
      {"CH00210145.5000000428108080002000.6001" + std::string(33, 'N'), "33-byte name"},
      {"GRD00" + std::string(49, '0') + "2", "group digit 2"},
  };
  // The carrier field reads 28 in the good line and 29 in the first bad one; the second pads the
  // name to 33 'N's; the third makes the last of the group line's 50 digits a 2.
  for (const auto &[line, what] : bad) {
    SCOPED_TRACE(what);
    const QString path = programFile("bad.K3");
    writeFile(path, QByteArray::fromStdString("header\r\n" + good + line + "\r\n"));
    open(f, path);
    expectLastBox("This File don't Open", "Error");
    EXPECT_EQ(gridCells(f), cells);
    EXPECT_EQ(shared().MemName, names);
    // The file also holds an empty TITLE line, which empties the box when a file opens (see
    // OpenClearsRowsButCallAndBugRows), so a box still reading ":2~QZ" shows that nothing from the
    // refused file was applied.
    EXPECT_EQ(f.commonSetPage->titleText(), ":2~QZ");
  }
  // A file beyond 16 MB is refused before anything is read into the window.
  const QString big = programFile("big.K3");
  writeFile(big,
            QByteArray::fromStdString("header\r\n" + good) + QByteArray(16 * 1024 * 1024, 'x'));
  open(f, big);
  expectLastBox("This File don't Open", "Error");
  EXPECT_EQ(gridCells(f), cells);
  const QString bigCsv = programFile("big.CSV");
  // The list is exactly one byte over 16 MiB, and every byte is a comma; the size alone is enough
  // to refuse it.
  writeFile(bigCsv, QByteArray(16 * 1024 * 1024 + 1, ','));
  dialogs->fileAnswers.push_back(bigCsv);
  f.FILE_INPORT_Click();
  expectLastBox("CSV File Error", " Error");
  EXPECT_EQ(gridCells(f), cells);

  const QString txt = programFile("good.txt");
  writeFile(txt, QByteArray::fromStdString("header\r\n" + good));
  // The bytes are those of a good memory file, so the refusal comes from the .txt name alone.
  open(f, txt);
  expectLastBox("This File don't Open", "Error");
  EXPECT_EQ(gridCells(f), cells);
  // After a refusal TusinState is back at 0, so no transfer is left marked as running.
  EXPECT_EQ(f.TusinState, 0);
}

// A file in which no line is one memedit writes is no memory file, whatever its name: it is
// refused as a bad file is, not read as a memory file that holds nothing.
TEST_F(FilesTest, AFileWithoutALineOfMemeditsIsRefused) {
  Form1 &f = makeForm();
  fillEverything(f);
  const auto cells = gridCells(f);
  const auto names = shared().MemName;
  // The last case holds lines that are pieces of, or additions to, lines memedit writes: a header
  // that stops short, "File End." with a dot, SET_DTMF with no digits, and cut-off title and group
  // tags.
  const std::pair<QByteArray, const char *> foreign[] = {
      {"", "empty"},
      {"x", "one byte"},
      {"\r\n", "one line end"},
      {"Dear diary,\r\ntoday I wrote nothing.\r\n", "ASCII text"},
      {"[Settings]\nPort=3\nCOMPORT=3\n", "another program's settings"},
      {"Save Date and\r\nFile End.\r\nSET_DTMF\r\nTITL\r\nGR\r\n", "tags cut short"},
  };
  for (const auto &[bytes, what] : foreign) {
    SCOPED_TRACE(what);
    const QString path = programFile("foreign.K3");
    writeFile(path, bytes);
    dialogs->boxes.clear();
    open(f, path);
    // Exactly one box: the refusal is the only message, with no "Read File" box before or after
    // it.
    ASSERT_EQ(dialogs->boxes.size(), 1u);
    expectLastBox("This File don't Open", "Error");
    EXPECT_EQ(gridCells(f), cells);
    EXPECT_EQ(shared().MemName, names);
    EXPECT_EQ(f.commonSetPage->titleText(), ":2~QZ");
    EXPECT_EQ(f.setModePage->dtmfFrame()->memories().memory[0], "0123");
    EXPECT_EQ(f.TusinState, 0);
  }
  // One line of memedit's is enough: the file opens as a memory file always has.
  const std::pair<QByteArray, const char *> memedits[] = {
      {"x\r\nFile End\r\n", "the end line"},
      {"Save Date and Time 2026/01/01 0:00:00\r\n", "the header line alone"},
      {"notes\r\nmore notes\r\nCH00050145.5000000428108080002000.6001X\r\n", "one channel"},
  };
  // These files are opened one after another into the same window, so the checks after the loop
  // see what the last one, the single channel line, left.
  for (const auto &[bytes, what] : memedits) {
    SCOPED_TRACE(what);
    const QString path = programFile("mine.K3");
    writeFile(path, bytes);
    open(f, path);
    expectLastBox("Read File", "Finish");
  }
  // CH0005 fills row 6 with the name "X", and row 1, filled by fillEverything, is empty because an
  // open clears the ordinary rows.
  EXPECT_EQ(f.MSFlexGrid1->textMatrix(6, kColName), "X");
  EXPECT_EQ(f.MSFlexGrid1->textMatrix(1, kColFreq), "");
}

// A number the file could not hold as memedit writes it (an exponent, a sign, a blank) refuses
// the file; taking it would put a value in the table that the next save writes differently.
TEST_F(FilesTest, ANumberMemeditDoesNotWriteRefusesTheFile) {
  Form1 &f = makeForm();
  fillEverything(f);
  const auto cells = gridCells(f);
  const std::string head = "CH00050145.50000004281080800020";
  const std::pair<std::string, const char *> bad[] = {
      {head + "3e4.0001X", "offset 3e4"},
      {head + "1e3.0001X", "offset 1e3"},
      {head + "+01.0001X", "offset +01"},
      {"CH00051e3.500000004281080800020000.6001X", "frequency 1e3"},
      {"CH0005 145.50000004281080800020000.6001X", "frequency with a blank"},
      {"SET_DTMF0010050050020 8", "DTMF dial channel with a blank"},
      {"SD04+01", "set-mode field +01"},
  };
  for (const auto &[line, what] : bad) {
    SCOPED_TRACE(what);
    const QString path = programFile("number.K3");
    // The "File End" line makes each file one that memedit wrote, as
    // AFileWithoutALineOfMemeditsIsRefused shows; so the refusal comes from the bad number and not
    // from the check for a foreign file.
    writeFile(path, QByteArray::fromStdString("header\r\n" + line + "\r\nFile End\r\n"));
    open(f, path);
    expectLastBox("This File don't Open", "Error");
    EXPECT_EQ(gridCells(f), cells);
  }
}

// The check of the numbers' form refuses nothing memedit writes: numbers at the ends of their
// fields come back, and the file saved again is the file that was opened.
TEST_F(FilesTest, NumbersAtTheEndsOfTheirFieldsComeBackByteForByte) {
  Form1 &f = makeForm();
  fillEverything(f);
  ChannelRow edge = channel("1299.99999MHz", "EDGE");
  edge.cells[kColShiftFreq] = "99.995MHz";
  // kFirstBugRow - 1 is saved as CH1602, the row less one, so the highest frequency sits in the
  // last row before the bug rows.
  f.showChannelInRow(kFirstBugRow - 1, edge);
  ChannelRow low = channel("0.10000MHz", "LOW");
  low.cells[kColShiftFreq] = "0.005MHz";
  f.showChannelInRow(4, low);
  f.BuildNameTable();
  const QString path = programFile("edges.K3");
  saveAs(f, path);
  const QByteArray saved = fileBytes(path);
  ASSERT_TRUE(saved.contains("\r\nCH16021299.99999"));
  // The shift of 99.995 is written padded to three whole digits, and it must still pass the check
  // of the number's form when read back.
  ASSERT_TRUE(saved.contains("099.995"));

  Form1 &g = freshForm();
  open(g, path);
  expectLastBox("Read File", "Finish");
  // The lowest shift comes back with its three decimals and its unit, as it was shown before the
  // save.
  EXPECT_EQ(g.MSFlexGrid1->textMatrix(4, kColShiftFreq), "0.005MHz");
  const QString again = programFile("again.K3");
  saveAs(g, again);
  const QByteArray resaved = fileBytes(again);
  // All but the header, which holds the time of the save.
  ASSERT_TRUE(resaved.startsWith("Save Date and Time "));
  EXPECT_EQ(resaved.mid(resaved.indexOf("\r\n")), saved.mid(saved.indexOf("\r\n")));
}

TEST_F(FilesTest, OpenClearsRowsButCallAndBugRows) {
  Form1 &f = makeForm();
  fillEverything(f);
  // The row after the first call row is read before the open, so the test can show that an open
  // leaves it as it was.
  const QString callFreq = f.MSFlexGrid1->textMatrix(kFirstCallRow + 1, kColFreq);
  const QString path = programFile("one.K3");
  writeFile(path, "CH00000001.0000000000000000000000000000\r\n" // line 1: skipped
                  "CH00050145.5000000428108080002000.6001:1~X\r\n"
                  "File End\r\n"
                  "CH14000433.0000000428108080002000.6001CALL\r\n");
  open(f, path);
  expectLastBox("Read File", "Finish");
  EXPECT_EQ(f.MSFlexGrid1->textMatrix(1, kColFreq), "");
  EXPECT_EQ(shared().StepIdx[0], 0);
  EXPECT_EQ(shared().TxToneIdx[0], 0); // arrays to 0, not to the start values
  EXPECT_EQ(f.MSFlexGrid1->textMatrix(6, kColName), ":1~X");
  EXPECT_EQ(shared().MemName[5], "①X");
  EXPECT_EQ(f.MSFlexGrid1->textMatrix(kFirstCallRow, kColName), "CALL"); // after "File End"
  EXPECT_FALSE(callFreq.isEmpty());
  EXPECT_EQ(f.MSFlexGrid1->textMatrix(kFirstCallRow + 1, kColFreq), callFreq); // kept
  // Row 1404, which fillEverything filled, is cleared, while the first bug row keeps its
  // frequency.
  EXPECT_EQ(f.MSFlexGrid1->textMatrix(1404, kColFreq), "");
  EXPECT_NE(f.MSFlexGrid1->textMatrix(kFirstBugRow, kColFreq), "");
  EXPECT_EQ(f.commonSetPage->titleText(), ":2~QZ"); // no TITLE line: the box keeps its text
  // An empty title line empties the box.
  writeFile(path, "header\r\nTITLE\r\n");
  open(f, path);
  EXPECT_EQ(f.commonSetPage->titleText(), "");
  // The file holds no DTMF memory: the boxes are empty after it; the timings stay.
  EXPECT_EQ(f.setModePage->dtmfFrame()->memories().memory, (std::array<std::string, 10>{}));
  // fillEverything set the wait to 10; the file has no SET_DTMF line, and the wait stays.
  EXPECT_EQ(f.setModePage->dtmfFrame()->memories().wait, 10);
}

TEST_F(FilesTest, SaveAndExportThatCannotWriteSayWhy) {
  Form1 &f = makeForm();
  // Row 40 is selected before the failing commands, so the checks at the end show that a failed
  // save or export moves neither the current row nor the highlight.
  f.MSFlexGrid1->setRow(40);
  // The folder "missing" does not exist, so neither file can be made; each failure reports its own
  // error box.
  saveAs(f, programFile("missing/new.K3"));
  expectLastBox("Save File Error", " Error");
  dialogs->fileAnswers.push_back(programFile("missing/new.CSV"));
  f.FILE_EXPORT_Click();
  expectLastBox("Save File Error", " Error");
  EXPECT_EQ(f.MSFlexGrid1->row(), 40);
  EXPECT_EQ(f.MSFlexGrid1->highLight(), 1);
}

TEST_F(FilesTest, SaveAndExportIntoAReadOnlyFolderLeaveTheOldFile) {
  // The superuser can write into a folder whatever its permissions, so there the save could
  // succeed and the test would prove nothing.
  if (geteuid() == 0)
    GTEST_SKIP() << "folder permissions do not stop the superuser";
  Form1 &f = makeForm();
  const QString folder = programFile("locked");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString k3 = folder + "/old.K3";
  const QString csvFile = folder + "/old.CSV";
  writeFile(k3, "old memory file");
  writeFile(csvFile, "old list");
  // Only the folder loses its write permission; the two files keep theirs, yet both must keep
  // their old bytes after the failed save and export.
  ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  saveAs(f, k3);
  expectLastBox("Save File Error", " Error");
  dialogs->fileAnswers.push_back(csvFile);
  f.FILE_EXPORT_Click();
  expectLastBox("Save File Error", " Error");
  // Write permission is given back so that the folder can be removed with the rest of the test's
  // files.
  QFile::setPermissions(folder,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(fileBytes(k3), "old memory file");
  EXPECT_EQ(fileBytes(csvFile), "old list");
}

TEST_F(FilesTest, NamesWithoutExtensionGetTheFormatsOwn) {
  Form1 &f = makeForm();
  saveAs(f, programFile("plain"));
  EXPECT_TRUE(QFile::exists(programFile("plain.K3")));
  dialogs->fileAnswers.push_back(programFile("list"));
  f.FILE_EXPORT_Click();
  EXPECT_TRUE(QFile::exists(programFile("list.CSV")));
  // The open dialog starts where the last command left it.
  dialogs->fileAnswers.push_back(std::nullopt);
  f.ReadFile_Click();
  EXPECT_EQ(dialogs->fileRequests.back().fileName, programFile("list.CSV"));
  EXPECT_EQ(dialogs->fileRequests.back().initDir, dir.path());
}

TEST_F(FilesTest, ExportThenImportKeepsTheTable) {
  Form1 &f = makeForm();
  // Rows 1, 8, 15 and so on up to before kFirstBugRow get frequencies and names "N" plus the row,
  // so MemName[7], which belongs to row 8, is "N8".
  for (int r = 1; r < kFirstBugRow; r += 7)
    f.showChannelInRow(r, channel("430.12500MHz", "N" + std::to_string(r)));
  f.BuildNameTable();
  // MemName[kFirstBugRow - 1] belongs to the first bug row; its newline must not reach the file as
  // a bare line break.
  shared().MemName[kFirstBugRow - 1] = "BUG\nLINE"; // never splits a line of the list
  const auto cells = gridCells(f);
  const QString path = programFile("list.CSV");
  dialogs->fileAnswers.push_back(path);
  f.FILE_EXPORT_Click();
  expectLastBox("Save File", "Finish");
  const QByteArray bytes = fileBytes(path);
  // The counts of CRLF and of LF are equal, so no lone LF from "BUG\nLINE" got into the list, and
  // there is one line for each grid row.
  EXPECT_EQ(bytes.count("\r\n"), kGridRowCount);
  EXPECT_EQ(bytes.count('\n'), kGridRowCount);

  Form1 &g = freshForm();
  dialogs->fileAnswers.push_back(path);
  g.FILE_INPORT_Click();
  expectLastBox("Inport CSV File", " Finish");
  EXPECT_EQ(gridCells(g), cells);
  EXPECT_EQ(shared().MemName[7], "N8");
  EXPECT_EQ(g.TusinState, 0);
}

TEST_F(FilesTest, ImportRefusesWhatIsNoChannelList) {
  Form1 &f = makeForm();
  const auto cells = gridCells(f);
  // The three refused cases are a .txt name with a header line, an empty .CSV, and a .CSV whose
  // header spells the frequency column differently from the first case and is followed by one row.
  const std::pair<QString, QByteArray> cases[] = {
      {programFile("list.txt"), ",Freqency,mode,step,Carrier,Tone/DCS,Tx-tone,Rx-tone,DCS,Shift,"
                                "Shift-Freq,Skip,Name,0\r\n"},
      {programFile("empty.CSV"), ""},
      {programFile("head.CSV"), ",Frequency,mode,step,Carrier,Tone/DCS,Tx-tone,Rx-tone,DCS,Shift,"
                                "Shift-Freq,Skip,Name,0\r\n,145,FM,5KHz,JR,None,88.5Hz,88.5Hz,23,"
                                "Off,,,A,1\r\n"},
  };
  for (const auto &[path, bytes] : cases) {
    writeFile(path, bytes);
    dialogs->fileAnswers.push_back(path);
    f.FILE_INPORT_Click();
    expectLastBox("CSV File Error", " Error");
    EXPECT_EQ(gridCells(f), cells);
  }
}

TEST_F(FilesTest, FileCommandsWaitForATransfer) {
  Form1 &f = makeForm();
  // With TusinState at 5 none of the four commands opens a file dialog; the answer queued for the
  // first is never taken.
  f.TusinState = 5;
  dialogs->fileAnswers.push_back(programFile("x.K3"));
  f.TEST_CLICK_Click();
  f.ReadFile_Click();
  f.FILE_EXPORT_Click();
  f.FILE_INPORT_Click();
  EXPECT_TRUE(dialogs->fileRequests.empty());
  // Set back to 0 so the form is not left looking busy after the test.
  f.TusinState = 0;
}

} // namespace
} // namespace memedit::test

// The tests run inside a QApplication, as the windows and dialogs they create need one.
int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
