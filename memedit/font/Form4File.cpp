// The font editor's file menu: the eight glyphs to and from a ".FK3" file.
//
// A read goes into a copy of the glyphs and is taken only once the whole file has been read, so
// a file that fails half-way changes nothing; only a regular file of text within the readers'
// size limit is read at all. A save puts the new file in place only once every byte of it is
// on the disk, so a failed save leaves the old file.

#include "memedit/core/FileText.h"
#include "memedit/core/OwnTextFile.h"
#include "memedit/core/SharedState.h"
#include "memedit/font/FontFile.h"
#include "memedit/font/Form4.h"
#include "platform/serial/CommPort.h"
#include "platform/text/TextFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FlexGrid.h"

#include <QComboBox>
#include <QDateTime>
#include <QLocale>

namespace memedit {

namespace {

const QString kOpenFilter = QStringLiteral("FK3|*.FK3|FK3 Files (*.FK3)|*.FK3|All Files (*.*)|*.*");
const QString kSaveFilter =
    QStringLiteral("K3\u30D5\u30A9\u30F3\u30C8\u30D5\u30A1\u30A4\u30EB(*.FK3)|*.FK3|"
                   "\u3059\u3079\u3066\u306E\u30D5\u30A1\u30A4\u30EB(*.*)|*.*|");

// The system's short forms of today's date and the time, as the file's first line has them.
std::string savedDateTime() {
  const QLocale locale = QLocale::system();
  const QDateTime now = QDateTime::currentDateTime();
  const QString text = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                       locale.toString(now.time(), QLocale::ShortFormat);
  return text.toStdString();
}

std::optional<std::vector<std::string>> readLines(const QString &path) {
  const auto file = readOwnTextFile(path);
  if (file.error != platform::text::ReadFileError::None)
    return std::nullopt;
  return splitFontFileLines(file.bytes);
}

} // namespace

// ---- Saving ---------------------------------------------------------------------------------

void Form4::FONT_SAVE_Click() {
  if (COM_TYPE != 0)
    return;
  platform::FileDialogRequest req;
  req.save = true;
  req.filter = kSaveFilter;
  req.filterIndex = 1;
  req.fileName = QString();
  req.initDir = platform::CommPort::programDir();
  req.overwritePrompt = true;
  req.noChangeDir = true;
  const std::optional<QString> chosen = platform::dialogs().fileDialog(this, req);
  if (!chosen || chosen->isEmpty())
    return;
  CommonDialog1 = {*chosen, req.initDir, req.filterIndex};
  // A name typed without an extension is saved with ".FK3", so that it can be opened again.
  const QString saved = platform::withDefaultExtension(
      *chosen, QString::fromLatin1(kFontFileExtension.data(), kFontFileExtension.size()));
  if (!platform::mayReplace(this, *chosen, saved))
    return;
  FontFileName = saved;
  if (WriteFontFile())
    MsgResult = platform::MsgBox(QStringLiteral("Save File"), platform::vbOKOnly,
                                 QStringLiteral(" Finish"), this);
  else
    MsgResult = platform::MsgBox(QStringLiteral("Error"), platform::vbOKOnly,
                                 QStringLiteral(" Error"), this);
}

bool Form4::WriteFontFile() {
  MSFlexGrid1->setHighLight(0);
  std::string bytes;
  for (const std::string &line : fontFileLines(shared().FontDots, savedDateTime()))
    bytes += fileLineBytes(line) + "\r\n";
  const bool written = platform::text::writeFileReplacing(FontFileName, bytes);
  MSFlexGrid1->setHighLight(1);
  return written;
}

// ---- Reading --------------------------------------------------------------------------------

void Form4::FONT_READ_Click() {
  if (COM_TYPE != 0)
    return;
  ReadFontFile();
}

void Form4::ReadFontFile() {
  platform::FileDialogRequest req;
  req.filter = kOpenFilter;
  req.filterIndex = CommonDialog1.filterIndex;
  req.fileName = CommonDialog1.fileName;
  req.initDir = CommonDialog1.initDir;
  req.fileMustExist = true;
  req.pathMustExist = true;
  req.hideReadOnly = true;
  req.noChangeDir = true;
  const std::optional<QString> chosen = platform::dialogs().fileDialog(this, req);
  if (!chosen || chosen->isEmpty())
    return;
  CommonDialog1.fileName = *chosen;

  std::optional<FontDotsArray> read;
  if (isFontFileName(chosen->toStdString())) {
    if (const auto lines = readLines(*chosen))
      read = readFontFileLines(*lines, shared().FontDots);
  }
  if (!read) {
    MsgResult = platform::MsgBox(QStringLiteral("This File don't Open"), platform::vbOKOnly,
                                 QStringLiteral(" Error"), this);
    return;
  }
  shared().FontDots = *read;
  MsgResult = platform::MsgBox(QStringLiteral("Read Font File"), platform::vbOKOnly,
                               QStringLiteral(" Finish"), this);

  // The grid shows the old dots until the message is closed.
  MSFlexGrid1->setRedraw(false);
  const int row = MSFlexGrid1->row();
  const int col = MSFlexGrid1->col();
  MSFlexGrid1->setHighLight(0);
  MSFlexGrid1->setFocusRect(0);
  paintGlyph(selectedGlyph());
  MSFlexGrid1->setRow(row);
  MSFlexGrid1->setCol(col);
  MSFlexGrid1->setHighLight(1);
  MSFlexGrid1->setFocusRect(1);
  MSFlexGrid1->setRedraw(true);
}

} // namespace memedit
