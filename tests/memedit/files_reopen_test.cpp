// Every file memedit writes opens again with what it was saved from, whatever its names hold:
// names of every character the radio shows, names of as many glyphs as the radio keeps, names
// whose code page 932 bytes happen to be UTF-8 as well, and whatever a read from the radio
// shows.

#include "file_menu_support.h"
#include "file_text_support.h"
#include "transfers_support.h"

#include "memedit/files/CommonSetPage.h"
#include "tests/sim/KeyTitleRegions.h"

#include <QAction>
#include <QFile>

namespace memedit::test {
namespace {

// "ﾂ≪≠": C2 81 E1 81 82, well-formed UTF-8 with a character of three bytes.
const std::string kUtf8TooName = "\uFF82\u226A\u2260";
// Sixteen user glyphs, all that a radio name holds: 48 bytes in a file, 32 in the radio.
const std::string kSixteenGlyphs = ":1~:2~:3~:4~:5~:6~:7~:8~:8~:7~:6~:5~:4~:3~:2~:1~";

std::vector<std::string> textsOf16(const std::vector<std::string> &chars) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < chars.size(); i += 16) {
    std::string text;
    for (std::size_t k = i; k < i + 16 && k < chars.size(); ++k)
      text += chars[k];
    texts.push_back(text);
  }
  return texts;
}

// Names of every character memedit writes, generated from the character table, and the names
// that made a saved file unreadable. The list's format escapes nothing: it has no names with a
// quote or a comma.
std::vector<std::string> namesToKeep(bool forTheList = false) {
  std::vector<std::string> names = textsOfEveryTableChar(16);
  for (const std::string &kana : textsOf16(halfWidthKana()))
    names.push_back(kana);
  std::vector<std::string> ascii;
  for (char c = 0x20; c < 0x7F; ++c)
    if (!forTheList || (c != '"' && c != ','))
      ascii.emplace_back(1, c);
  for (const std::string &text : textsOf16(ascii))
    names.push_back(text);
  names.push_back(kUtf8TooName);
  names.push_back(kSixteenGlyphs);
  names.push_back(":8~" + textsOfEveryTableChar(15).back() + kUtf8TooName);
  return names;
}

ChannelRow namedChannel(const std::string &name) {
  ChannelRow ch = *sampleChannel(1);
  ch.cells[kColName] = name;
  ch.memName = tokensToNames(name);
  return ch;
}

class ReopenTest : public FileMenuTest {
protected:
  // A save that must finish.
  void saveAs(Form1 &f, const QString &path) {
    FileMenuTest::saveAs(f, path);
    expectLastBox("Save File", "Finish");
  }
  static std::vector<std::string> names(Form1 &f) {
    std::vector<std::string> column;
    for (int r = 1; r <= kLastRow; ++r)
      column.push_back(f.MSFlexGrid1->textMatrix(r, kColName).toStdString());
    return column;
  }
  Form1 &withNames(bool forTheList = false) {
    Form1 &f = makeForm();
    const std::vector<std::string> all = namesToKeep(forTheList);
    for (std::size_t i = 0; i < all.size(); ++i)
      f.showChannelInRow(static_cast<int>(i) + 1, namedChannel(all[i]));
    f.BuildNameTable();
    return f;
  }
};

TEST_F(ReopenTest, SavedNamesAndTitlesOpenAsTheyWere) {
  Form1 *f = &withNames();
  const std::vector<std::string> cells = gridCells(*f);
  ASSERT_EQ(names(*f)[0], textsOfEveryTableChar(16)[0]);
  const QString path = programFile("names.K3");
  for (const std::string &title :
       {textsOfEveryTableChar(16).front(), kSixteenGlyphs, kUtf8TooName, std::string()}) {
    SCOPED_TRACE(title);
    f->commonSetPage->setTitleText(title);
    saveAs(*f, path);
    f = &freshForm();
    open(*f, path);
    expectLastBox("Read File", "Finish");
    EXPECT_EQ(gridCells(*f), cells);
    EXPECT_EQ(f->commonSetPage->titleText(), title);
  }
}

// The state file is a memory file too: start-up takes its port, and it opens as one.
TEST_F(ReopenTest, TheStateFileKeepsItsPortAndOpensAsAMemoryFile) {
  Form1 &f = withNames();
  const std::vector<std::string> cells = gridCells(f);
  f.MenuSetCom_Click(7);
  ASSERT_TRUE(QFile::copy(programFile("QZK3Writer.INI"), programFile("state.K3")));
  Form1 &g = freshForm();
  EXPECT_EQ(shared().ComPortNo, 7);
  EXPECT_TRUE(g.MenuSetCom[7]->isChecked());
  open(g, programFile("state.K3"));
  expectLastBox("Read File", "Finish");
  EXPECT_EQ(gridCells(g), cells);
}

// A state file that holds no memory file (empty, or another program's) starts the program as
// it always has: COM1, no message, the table of a new run, and the file left as it was. Opened
// as a memory file, it is refused and changes nothing.
TEST_F(ReopenTest, AnEmptyOrForeignStateFileStartsQuietlyAndDoesNotOpen) {
  const std::vector<std::string> newRun = gridCells(makeForm());
  const QString state = programFile("QZK3Writer.INI");
  for (const QByteArray &bytes :
       {QByteArray(), QByteArray("x"), QByteArray("[Settings]\r\nPort=3\r\nCOMPORT=3\r\n")}) {
    SCOPED_TRACE(bytes.toStdString());
    {
      QFile file(state);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(bytes);
    }
    dialogs->boxes.clear();
    Form1 &f = freshForm();
    EXPECT_TRUE(dialogs->boxes.empty());
    EXPECT_EQ(shared().ComPortNo, 1);
    EXPECT_EQ(gridCells(f), newRun);
    EXPECT_EQ(fileBytes(state), bytes);

    const QString copy = programFile("state.K3");
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(state, copy));
    open(f, copy);
    expectLastBox("This File don't Open", "Error");
    EXPECT_EQ(gridCells(f), newRun);
  }
}

// The list keeps single-byte name characters only; what it holds comes back whole.
TEST_F(ReopenTest, AnExportedListImportsAsItWas) {
  Form1 &f = withNames(true);
  const QString path = programFile("list.CSV");
  dialogs->fileAnswers.push_back(path);
  f.FILE_EXPORT_Click();
  expectLastBox("Save File", "Finish");
  const QByteArray exported = fileBytes(path);
  Form1 &g = freshForm();
  dialogs->fileAnswers.push_back(path);
  g.FILE_INPORT_Click();
  expectLastBox("Inport CSV File", " Finish");
  EXPECT_EQ(names(g)[static_cast<std::size_t>(textsOfEveryTableChar(16).size())],
            textsOf16(halfWidthKana())[0]);
  dialogs->fileAnswers.push_back(path);
  g.FILE_EXPORT_Click();
  EXPECT_EQ(fileBytes(path), exported);
}

// A title pasted past the box's filter is saved as an Open gives it back (and as the radio would
// get it): without the character the radio cannot show, which would make the file read as UTF-8.
TEST_F(ReopenTest, ACharacterNoWriterPutsInAFileIsLeftOut) {
  Form1 &f = makeForm();
  f.commonSetPage->setTitleText("\u7E3A\u3085\u2260"); // "縺ゅ≠", its bytes UTF-8 "ああ"
  const QString path = programFile("title.K3");
  saveAs(f, path);
  EXPECT_TRUE(fileBytes(path).contains("\r\nTITLE\x82\xE3\x81\x82\r\n"));
  Form1 &g = freshForm();
  open(g, path);
  expectLastBox("Read File", "Finish");
  EXPECT_EQ(g.commonSetPage->titleText(), "\u3085\u2260");
}

// Names and a title as a radio holds them, read by "Memory Read" and the title's "Read": what
// the window shows is what a Save and an Open give back, and the radio gets back what it sent.
class RadioReopenTest : public TransferTest {
protected:
  static constexpr std::uint16_t kKanjiTheRadioCannotShow = 0xE381; // "縺"

  // The records of rows 1 to 4: slots of two bytes, low byte first.
  static std::vector<std::vector<std::uint16_t>> radioNames() {
    return {
        {kKanjiTheRadioCannotShow, 0x82E3, 0x8182}, // "縺ゅ≠": UTF-8 "ああ" in a file
        {0x00C2, 0x81E1, 0x8182},                   // "ﾂ≪≠"
        {0x8740, 0x8741, 0x8742, 0x8743, 0x8744, 0x8745, 0x8746, 0x8747, 0x8747, 0x8746, 0x8745,
         0x8744, 0x8743, 0x8742, 0x8741, 0x8740}, // sixteen glyphs
        {0x0080, 'A', 0x000D, 0x8540, 0x8747},    // no character, a control character, a glyph
    };
  }
  void presetRadio() {
    const auto all = radioNames();
    for (std::size_t i = 0; i < all.size(); ++i) {
      const int row = static_cast<int>(i) + 1;
      MemRecordBytes record = encodeMemRecord(row, *sampleChannel(1));
      std::fill(record.begin() + 32, record.end(), 0);
      for (std::size_t s = 0; s < all[i].size(); ++s) {
        record[32 + 2 * s] = static_cast<std::uint8_t>(all[i][s] & 0xFF);
        record[33 + 2 * s] = static_cast<std::uint8_t>(all[i][s] >> 8);
      }
      radio.setMemory(rowAddress(row), Bytes(record.begin(), record.end()));
    }
    sim::RadioTitle title;
    const std::uint16_t codes[] = {kKanjiTheRadioCannotShow, 0x82E3, 0x8182};
    std::copy(std::begin(codes), std::end(codes), title.codes.begin());
    std::fill(title.codes.begin() + 3, title.codes.end(), 0x8741); // thirteen glyphs ":2~"
    sim::putTitle(radio, title);
  }
  Bytes recordsOfRows(int first, int last) {
    Bytes bytes;
    for (int row = first; row <= last; ++row) {
      const Bytes record = radio.memory(rowAddress(row), kRecordSize);
      bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
  }
};

TEST_F(RadioReopenTest, WhatAReadShowsASaveAndAnOpenGiveBack) {
  presetRadio();
  const Bytes sent = recordsOfRows(1, 3);
  f->READ_Botton_Click();
  expectOneBox("Success", " Finish");
  EXPECT_EQ(f->MSFlexGrid1->textMatrix(1, kColName).toStdString(), "\u3085\u2260");
  EXPECT_EQ(f->MSFlexGrid1->textMatrix(2, kColName).toStdString(), kUtf8TooName);
  EXPECT_EQ(f->MSFlexGrid1->textMatrix(3, kColName).toStdString(), kSixteenGlyphs);
  EXPECT_EQ(f->MSFlexGrid1->textMatrix(4, kColName).toStdString(), "A :8~");
  dialogs->boxes.clear();
  f->TITLE_READ_Click();
  expectOneBox("Success", " Finish");
  std::string glyphs;
  for (int k = 0; k < 13; ++k)
    glyphs += ":2~";
  EXPECT_EQ(f->commonSetPage->titleText(), "\u3085\u2260" + glyphs);

  // Writing the table back leaves the radio's names as they were.
  dialogs->boxes.clear();
  f->WRITE_Botton_Click();
  expectOneBox("Success", " Finish");
  EXPECT_EQ(recordsOfRows(1, 3), sent);

  const std::vector<std::string> cells = gridCells(*f);
  const std::string title = f->commonSetPage->titleText();
  const QString path = programFile("read.K3");
  dialogs->fileAnswers.push_back(path);
  f->TEST_CLICK_Click();
  delete form.data();
  runDeferredDeletes();
  shared() = SharedState{};
  f = &makeForm();
  dialogs->boxes.clear();
  dialogs->fileAnswers.push_back(path);
  f->ReadFile_Click();
  expectOneBox("Read File", "Finish");
  EXPECT_EQ(gridCells(*f), cells);
  EXPECT_EQ(f->commonSetPage->titleText(), title);
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
