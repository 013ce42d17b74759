// Whole files as the programs save and read them: a failed save leaves the old file and nothing
// beside it, and only a regular file of code page 932 text within the size limit is read.

#include "FileTraps.h"
#include "platform/text/ShiftJis.h"
#include "platform/text/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform::text;

namespace {

std::string bytesOf(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return "(unreadable)";
  return file.readAll().toStdString();
}

bool writeBytes(const QString &path, const std::string &bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) &&
         file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
             static_cast<qint64>(bytes.size());
}

QStringList entries(const QTemporaryDir &dir) {
  return QDir(dir.path())
      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

class TextFileTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
  QTemporaryDir dir;
};

TEST(ShiftJisText, CodePage932TextOnly) {
  const std::string utf8Jr = "\xEF\xBC\xAA\xEF\xBC\xB2"; // "ＪＲ" in UTF-8
  const std::string utf8A = "\xE3\x82\xA2";              // "ア" in UTF-8, which also decodes
  struct Case {
    std::string bytes;
    bool text;
    const char *what;
  };
  const Case cases[] = {
      {"", true, "empty"},
      {"CH0001\tx\r\n", true, "ASCII with a tab"},
      {toShiftJis("名前ＪＲ①ｱｲ"), true, "kanji, full-width, circled digit, half-width kana"},
      {"\xC3\xBD", true, "half-width kana that happens to be two-byte UTF-8"},
      {std::string("A\0B", 3), false, "a NUL"},
      {"\x80", false, "a byte that is no character"},
      {"\xA0", false, "0xA0"},
      {"\xFD", false, "0xFD"},
      {"A\x82", false, "a lead byte at the end"},
      {"\x82\x20", false, "a lead byte without its trail byte"},
      {"\x85\x40", false, "a pair the code page leaves empty"},
      {utf8Jr, false, "UTF-8 full-width letters: no code page 932 pair"},
      {"x," + utf8A + ",y", true, "UTF-8 katakana, which decodes as code page 932 too"},
      {"\xEF\xBB\xBF"
       "abc",
       false, "a UTF-8 byte-order mark"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(isShiftJisText(c.bytes), c.text) << c.what;
  // "ＪＲ" in UTF-8 fails the decoding itself: its lead byte 0xEF starts no pair of the code
  // page. UTF-8 katakana decodes (to a kanji and a half-width bracket); which of the readings a
  // program takes is its own rule, which isWideUtf8 and hasUtf8ByteOrderMark serve.
  EXPECT_NE(fromShiftJis(utf8Jr).find("\xEF\xBF\xBD"), std::string::npos);
  EXPECT_FALSE(isWideUtf8(toShiftJis("ＪＲ,ア")));
  ASSERT_NE(fromShiftJis(utf8A).find("\xEF\xBD\xA2"), std::string::npos);
  EXPECT_TRUE(isWideUtf8(utf8A));
  EXPECT_TRUE(isWideUtf8("\xC2\x81\xE1\x81\x82")); // "ﾂ≪≠" in code page 932
  EXPECT_FALSE(isWideUtf8("\xC3\xBD"));            // two-byte UTF-8 only
  EXPECT_TRUE(hasUtf8ByteOrderMark("\xEF\xBB\xBF"));
  EXPECT_FALSE(hasUtf8ByteOrderMark("\xEF\xBB"));
}

TEST_F(TextFileTest, ReadsOnlyRegularTextFilesWithinTheLimit) {
  ASSERT_TRUE(writeBytes(path("good.K3"), "Save Date and Time\r\nFile End\r\n"));
  ASSERT_TRUE(writeBytes(path("random.K3"), std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)));
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.K3"));
  ASSERT_TRUE(makeSparseFile(path("big.K3").toStdString(), "Save Date and Time\r\n",
                             static_cast<off_t>(kMaxTextFileBytes) + 1));
  const FifoFeeder fifo(path("fifo.K3").toStdString(), "Save Date and Time\r\nFile End\r\n");
  ASSERT_TRUE(fifo.made());
  const std::pair<const char *, ReadFileError> cases[] = {
      {"good.K3", ReadFileError::None},         {"missing.K3", ReadFileError::Unreadable},
      {"folder.K3", ReadFileError::NotRegular}, {"fifo.K3", ReadFileError::NotRegular},
      {"big.K3", ReadFileError::TooLarge},      {"random.K3", ReadFileError::NotText},
  };
  for (const auto &[name, error] : cases) {
    const ReadFileResult read = readTextFile(path(name), kMaxTextFileBytes);
    EXPECT_EQ(read.error, error) << name;
    EXPECT_EQ(read.bytes.empty(), error != ReadFileError::None) << name;
  }
  EXPECT_EQ(readWholeFile(path("random.K3"), kMaxTextFileBytes).bytes.size(), 16u);
  EXPECT_EQ(readWholeFile(path("good.K3"), 10).error, ReadFileError::TooLarge);
}

TEST_F(TextFileTest, AFailedSaveLeavesTheOldFileAndNothingBesideIt) {
  const QString target = path("old.K3");
  ASSERT_TRUE(writeBytes(target, "old"));
  const QStringList before = entries(dir);
  bool saved = true;
  // Any write past 100 bytes fails, as on a full disk.
  withFileSizeLimit(100, [&] { saved = writeFileReplacing(target, std::string(5000, 'n')); });
  EXPECT_FALSE(saved);
  EXPECT_EQ(bytesOf(target), "old");
  EXPECT_EQ(entries(dir), before);

  // A folder or a FIFO where the file should be stays what it is.
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.K3"));
  EXPECT_FALSE(writeFileReplacing(path("folder.K3"), "new"));
  EXPECT_TRUE(QFileInfo(path("folder.K3")).isDir());
  ASSERT_EQ(::mkfifo(path("fifo.K3").toLocal8Bit().constData(), 0600), 0);
  EXPECT_FALSE(writeFileReplacing(path("fifo.K3"), "new"));
  EXPECT_EQ(entries(dir), QStringList({"fifo.K3", "folder.K3", "old.K3"}));
}

TEST_F(TextFileTest, ASaveReplacesTheFileALinkPointsAt) {
  const QString target = path("real.K3");
  ASSERT_TRUE(writeBytes(target, "old"));
  ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup));
  ASSERT_TRUE(QFile::link(target, path("link.K3")));
  ASSERT_TRUE(writeFileReplacing(path("link.K3"), "new"));
  EXPECT_TRUE(QFileInfo(path("link.K3")).isSymLink());
  EXPECT_EQ(bytesOf(target), "new");
  struct stat info {};
  ASSERT_EQ(::stat(target.toLocal8Bit().constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u) << "the replaced file keeps its permissions";
  ASSERT_TRUE(writeFileReplacing(path("fresh.K3"), ""));
  EXPECT_EQ(bytesOf(path("fresh.K3")), "");
  EXPECT_EQ(entries(dir), QStringList({"fresh.K3", "link.K3", "real.K3"}));
}

TEST_F(TextFileTest, AReadOnlyFileIsNotReplaced) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "permissions do not stop the superuser";
  const QString target = path("old.K3");
  ASSERT_TRUE(writeBytes(target, "old"));
  ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner));
  EXPECT_FALSE(writeFileReplacing(target, "new"));
  EXPECT_EQ(bytesOf(target), "old");
}

} // namespace
