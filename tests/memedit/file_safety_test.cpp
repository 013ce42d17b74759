// What memedit's files never do, through the windows: a save that fails half-way (a full disk)
// loses the old file, a save replaces a file the user was not asked about, and a reader takes
// in what is not a file of its kind (random bytes, UTF-8 text with or without a byte-order mark,
// a FIFO, a device, a huge file).

#include "form1_test_support.h"

#include "memedit/files/CommonSetPage.h"
#include "memedit/font/Form4.h"
#include "memedit/settings/DtmfFrame.h"
#include "memedit/settings/SetModePage.h"
#include "platform/text/ShiftJis.h"
#include "platform/text/TextFile.h"
#include "platform/ui/FlexGrid.h"
#include "tests/platform/FileTraps.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>

namespace memedit::test {
namespace {

const std::string kByteOrderMark = "\xEF\xBB\xBF";

const std::string kCsvHeading = "\"\",\"Freqency\",\"mode\",\"step\",\"Carrier\",\"Tone/DCS\","
                                "\"Tx-tone\",\"Rx-tone\",\"DCS\",\"Shift\",\"Shift-Freq\","
                                "\"Skip\",\"Name\",\"0\"\r\n";

// A CSV row of the channel list (UTF-8 here; the test encodes it).
std::string csvRow(int row, const std::string &carrier, const std::string &name) {
  return "\"" + std::to_string(row) + "\",\"145.00000\",\"FM\",\"5KHz\",\"" + carrier +
         "\",\"None\",\"88.5Hz\",\"88.5Hz\",\"023\",\"Off\",\"0.000MHz\",\"\",\"" + name + "\",\"" +
         std::to_string(row) + "\"\r\n";
}

std::string randomBytes(std::size_t size, int lowest) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> byte(lowest, 255);
  std::string bytes(size, '\0');
  for (char &b : bytes)
    b = static_cast<char>(byte(random));
  return bytes;
}

class FileSafetyTest : public FormTest {
protected:
  void TearDown() override {
    editor.reset();
    FormTest::TearDown();
  }

  // A main window with channels, DTMF memories and a title, and a font editor with glyphs.
  void makeWindows() {
    Form1 &f = makeForm();
    for (int r = 1; r <= 30; ++r)
      f.MSFlexGrid1->setTextMatrix(r, kColName, QStringLiteral("KEEP%1").arg(r));
    f.showChannelInRow(1, [] {
      ChannelRow ch;
      ch.cells = {"",       "145.00000MHz", "FM",  "5KHz",     "ＪＲ", "None", "88.5Hz",
                  "88.5Hz", "023",          "Off", "0.000MHz", "",     "KEEP"};
      ch.memUsed = 1;
      return ch;
    }());
    f.BuildNameTable();
    DtmfMemories dtmf;
    dtmf.memory[3] = "0123";
    f.setModePage->dtmfFrame()->setMemories(dtmf);
    f.commonSetPage->setTitleText("QZ");
    for (int g = 0; g < kFontGlyphCount; ++g)
      shared().FontDots[g][g][g] = 1;
    editor = std::make_unique<Form4>();
  }

  // All that a load could change, to tell that a refused file changed nothing.
  std::vector<std::string> windowState() {
    std::vector<std::string> state;
    for (int r = 1; r <= kLastRow; ++r)
      for (int c = 1; c < kColumnCount; ++c)
        state.push_back(form->MSFlexGrid1->textMatrix(r, c).toStdString());
    for (const std::string &name : shared().MemName)
      state.push_back(name);
    for (const std::string &m : form->setModePage->dtmfFrame()->memories().memory)
      state.push_back(m);
    state.push_back(form->commonSetPage->titleText());
    for (const auto &glyph : shared().FontDots)
      for (const auto &row : glyph)
        for (const std::int16_t dot : row)
          state.push_back(std::to_string(dot));
    return state;
  }

  std::string fileBytes(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
      return "(unreadable)";
    return file.readAll().toStdString();
  }
  void writeFile(const QString &path, const std::string &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  QStringList folder() {
    return QDir(dir.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }
  std::vector<std::string> boxTexts() {
    std::vector<std::string> texts;
    for (const auto &b : dialogs->boxes)
      texts.push_back((b.text + QLatin1Char('|') + b.title).toStdString());
    return texts;
  }
  bool holdsOldFile(const QString &path) { return fileBytes(path) == kOldFile; }

  static constexpr const char *kOldFile = "old file\r\n";

  // The ways a file is saved: the file dialog answers `typed` (the state file has no dialog).
  struct Saver {
    const char *what;
    const char *file; // the file the save writes
    const char *typed;
    std::function<void(FileSafetyTest &)> save;
    const char *done;   // the message of a save that worked
    const char *failed; // the message of one that did not
  };
  static std::vector<Saver> savers() {
    return {
        {"Save", "mine.K3", "mine", [](FileSafetyTest &t) { t.form->TEST_CLICK_Click(); },
         "Save File|Finish", "Save File Error| Error"},
        {"Export", "list.CSV", "list", [](FileSafetyTest &t) { t.form->FILE_EXPORT_Click(); },
         "Save File|Finish", "Save File Error| Error"},
        {"font file", "glyphs.FK3", "glyphs",
         [](FileSafetyTest &t) { t.editor->FONT_SAVE_Click(); }, "Save File| Finish",
         "Error| Error"},
        {"state file", "QZK3Writer.INI", nullptr,
         [](FileSafetyTest &t) { t.form->MenuSetCom_Click(3); }, nullptr, "Save File Error| Error"},
    };
  }
  void runSave(const Saver &s, const QString &answer) {
    if (s.typed != nullptr)
      dialogs->fileAnswers.push_back(answer);
    s.save(*this);
  }

  // The ways a file is read, with what each says to a file it refuses.
  struct Reader {
    const char *what;
    const char *extension;
    std::function<void(FileSafetyTest &)> open;
    const char *refused;
    std::string good;      // a file of its kind that it reads
    std::string utf8Bad;   // the same saved as UTF-8: no code page 932 pair for its characters
    std::string utf8Looks; // UTF-8 that happens to decode as code page 932
    std::string both;      // UTF-8 of a text whose code page 932 bytes are UTF-8 too
  };
  static std::vector<Reader> readers() {
    const std::string k3 = "Save Date and Time x\r\n";
    const std::string k3Channel = "CH00050145.5000000428108080002000.6001";
    std::string fk3 = "Save Date and Time x\r\n0\r\n";
    for (int row = 0; row < 16; ++row)
      fk3 += "0000000000000000\r\n";
    // "ﾂ≪≠" is C2 81 E1 81 82 in code page 932.
    return {
        {"Open", "K3", [](FileSafetyTest &t) { t.form->ReadFile_Click(); },
         "This File don't Open|Error", k3 + "File End\r\n", k3 + k3Channel + "ＪＲ\r\n",
         k3 + k3Channel + "ア\r\n", k3 + k3Channel + "ﾂ≪≠\r\n"},
        {"Import", "CSV", [](FileSafetyTest &t) { t.form->FILE_INPORT_Click(); },
         "CSV File Error| Error", kCsvHeading, kCsvHeading + csvRow(1, "ＪＲ", "A"),
         kCsvHeading + csvRow(1, "2300Hz", "ア"), kCsvHeading + csvRow(1, "2300Hz", "ﾂ≪≠")},
        {"font file", "FK3", [](FileSafetyTest &t) { t.editor->FONT_READ_Click(); },
         "This File don't Open| Error", fk3, "Save Date and Time ２０２４年\r\n" + fk3,
         "Save Date and Time ア\r\n" + fk3, "Save Date and Time ﾂ≪≠\r\n" + fk3},
    };
  }

  // Runs in a child process started as memedit starts: SIGXFSZ at its default until main()'s
  // first step, then a file-size limit that the save goes past, as on a full disk. Exits with 0
  // when the save failed the way it should; otherwise says on its error output what went wrong.
  [[noreturn]] void saveAsTheProgramPastTheFileSizeLimit(const Saver &s, const QString &path) {
    const QStringList before = folder();
    const std::vector<std::string> edits = windowState();
    std::signal(SIGXFSZ, SIG_DFL);
    platform::text::ignoreFileSizeSignal();
    dialogs->boxes.clear();
    {
      const FileSizeLimit limit(512); // every save writes more than this
      runSave(s, path);
    }
    std::string wrong;
    if (boxTexts() != std::vector<std::string>{s.failed})
      wrong += "messages: " + ::testing::PrintToString(boxTexts()) + "\n";
    if (!holdsOldFile(path))
      wrong += "the old file changed, to " + std::to_string(fileBytes(path).size()) + " bytes\n";
    if (folder() != before)
      wrong += "left in the folder: " + folder().join(QLatin1Char(' ')).toStdString() + "\n";
    if (windowState() != edits)
      wrong += "the windows changed\n";
    dir.remove(); // the child ends without the destructors that would remove it
    std::fputs(wrong.c_str(), stderr);
    std::_Exit(wrong.empty() ? 0 : 1);
  }

  std::unique_ptr<Form4> editor;
};

// A save past the file-size limit takes the path of a full disk: its message, the old file as it
// was, no temporary file, and the program still running with the user's edits.
TEST_F(FileSafetyTest, ASaveThatFailsHalfWayLeavesTheOldFile) {
  // The child runs this test program afresh up to the save, not a copy of its threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  makeWindows();
  for (const Saver &s : savers()) {
    SCOPED_TRACE(s.what);
    const QString path = programFile(s.file);
    writeFile(path, kOldFile);
    const QStringList before = folder();
    EXPECT_EXIT(saveAsTheProgramPastTheFileSizeLimit(s, path), ::testing::ExitedWithCode(0), "");

    dialogs->boxes.clear();
    runSave(s, path);
    EXPECT_EQ(boxTexts(), s.done ? std::vector<std::string>{s.done} : std::vector<std::string>{});
    EXPECT_FALSE(holdsOldFile(path));
    EXPECT_EQ(folder(), before);
  }
}

// The dialog asked about the name as typed; the extension the program adds makes it another
// file, which must not be replaced without the same question.
TEST_F(FileSafetyTest, ANameTypedWithoutExtensionAsksBeforeReplacingItsFile) {
  makeWindows();
  for (const Saver &s : savers()) {
    if (s.typed == nullptr)
      continue;
    SCOPED_TRACE(s.what);
    const QString path = programFile(s.file);
    const QString typed = programFile(s.typed);
    const std::string question =
        std::string(s.file) + " already exists.\nDo you want to replace it?|Save As";
    QFile::remove(path);
    dialogs->boxes.clear();
    runSave(s, typed); // nothing to replace: no question
    EXPECT_EQ(boxTexts(), std::vector<std::string>{s.done});

    writeFile(path, kOldFile);
    dialogs->boxes.clear();
    dialogs->msgAnswers = {platform::vbNo};
    runSave(s, typed);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{question});
    EXPECT_EQ(dialogs->boxes[0].buttons, platform::vbYesNo | platform::vbExclamation);
    EXPECT_TRUE(holdsOldFile(path));
    EXPECT_FALSE(QFile::exists(typed));

    dialogs->boxes.clear();
    dialogs->msgAnswers = {platform::vbYes};
    runSave(s, typed);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{question, s.done}));
    EXPECT_FALSE(holdsOldFile(path));
  }
}

TEST_F(FileSafetyTest, WhatIsNotAFileOfTheReadersKindChangesNothing) {
  makeWindows();
  const std::vector<std::string> state = windowState();
  for (const Reader &r : readers()) {
    SCOPED_TRACE(r.what);
    const auto name = [&](const char *base) {
      return programFile(QStringLiteral("%1.%2").arg(base, r.extension));
    };
    using platform::text::toShiftJis;
    writeFile(name("random"), randomBytes(4096, 0));
    writeFile(name("nonul"), randomBytes(4096, 1));
    writeFile(name("picture"), std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) + r.good);
    writeFile(name("utf8"), r.utf8Bad);
    writeFile(name("utf8looks"), r.utf8Looks);
    writeFile(name("utf8both"), r.both);
    writeFile(name("bom"), kByteOrderMark + r.good);
    writeFile(name("bomlooks"), kByteOrderMark + r.utf8Looks);
    ASSERT_TRUE(platform::text::fromShiftJis(r.utf8Looks).find("\xEF\xBF\xBD") == std::string::npos)
        << "decodes as code page 932";
    ASSERT_TRUE(makeSparseFile(name("huge").toStdString(), r.good, 17 * 1024 * 1024));
    const FifoFeeder fifo(name("fifo").toStdString(), r.good);
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), name("zero"))); // endless, no size
    for (const char *base : {"random", "nonul", "picture", "utf8", "utf8looks", "utf8both", "bom",
                             "bomlooks", "huge", "fifo", "zero"}) {
      SCOPED_TRACE(base);
      dialogs->boxes.clear();
      dialogs->fileAnswers.push_back(name(base));
      r.open(*this);
      EXPECT_EQ(boxTexts(), std::vector<std::string>{r.refused});
      EXPECT_TRUE(windowState() == state) << "the windows changed";
    }
  }
  EXPECT_EQ(form->TusinState, 0);
}

// The same files in code page 932 are read: the rule refuses encodings, not characters. Every
// reader follows the one rule, so each reads code page 932 text that is UTF-8 as well.
TEST_F(FileSafetyTest, TheSameFilesInCodePage932AreRead) {
  makeWindows();
  for (const Reader &r : readers()) {
    SCOPED_TRACE(r.what);
    const QString path = programFile(QStringLiteral("sjis.%1").arg(r.extension));
    ASSERT_TRUE(platform::text::isWideUtf8(platform::text::toShiftJis(r.both)));
    for (const std::string &utf8 : {r.utf8Bad, r.utf8Looks, r.both}) {
      writeFile(path, platform::text::toShiftJis(utf8));
      dialogs->boxes.clear();
      dialogs->fileAnswers.push_back(path);
      r.open(*this);
      ASSERT_EQ(dialogs->boxes.size(), 1u);
      EXPECT_NE(boxTexts()[0], r.refused);
    }
  }
  EXPECT_EQ(form->MSFlexGrid1->textMatrix(1, kColCarrier), "2300Hz");
  EXPECT_EQ(form->MSFlexGrid1->textMatrix(1, kColName), "ﾂ≪≠");
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
