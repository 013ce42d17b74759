/*
 * Sends every message box and file dialog through one DialogService. dialogs() returns the service
 * given to setDialogs, or else a QtDialogs made on first use. QtDialogs turns the numeric buttons
 * value into a QMessageBox, and the '|' filter string into Qt name filters. MsgBox is the free
 * function the programs call. withDefaultExtension and mayReplace finish a save's file name and
 * ask about a file the dialog never asked about.
 */
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace platform {

namespace {

// "Desc|*.K3|Desc2|*.*" -> ["Desc (*.K3)", "Desc2 (*.*)"]. A description that already names its
// pattern in brackets is kept as it is; several patterns may be separated by ';'.
QStringList qtFilters(const QString &filter) {
  QStringList result;
  const QStringList parts = filter.split(QLatin1Char('|'));
  // Parts are read in pairs, and a last part without a pattern is dropped: "A|*.a|B" gives only "A
  // (*.a)".
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString desc = parts[i].trimmed();
    QString patterns = parts[i + 1].trimmed();
    // Qt separates the patterns of one filter by spaces, so "*.K3;*.K4" becomes "*.K3 *.K4".
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    if (desc.isEmpty())
      desc = patterns;
    if (desc.contains(QLatin1Char('(')) && desc.endsWith(QLatin1Char(')'))) {
      // Qt takes the patterns from the last brackets: make them the real ones.
      desc = desc.left(desc.lastIndexOf(QLatin1Char('('))).trimmed();
    }
    // For example, the description "Memory File (*.K3)" with the pattern "*.K3" yields "Memory
    // File (*.K3)" once, not with the brackets twice.
    result << QStringLiteral("%1 (%2)").arg(desc, patterns);
  }
  // A filter with no '|' at all, such as "*.txt", is passed on unchanged as the only filter.
  if (result.isEmpty() && !filter.trimmed().isEmpty())
    result << filter.trimmed();
  return result;
}

class QtDialogs : public DialogService {
public:
  static constexpr int kButtonsMask = 0x0F;
  static constexpr int kIconMask = 0x70;

  // For example, vbYesNo | vbExclamation is 52: 52 & kIconMask is 48, a Warning icon, and 52 &
  // kButtonsMask is 4, vbYesNo.
  static QMessageBox::Icon iconFor(int buttons) {
    switch (buttons & kIconMask) {
    case vbCritical:
      return QMessageBox::Critical;
    case vbQuestion:
      return QMessageBox::Question;
    case vbExclamation:
      return QMessageBox::Warning;
    case vbInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
    }
  }

  int msgBox(QWidget *parent, const QString &text, int buttons, const QString &title) override {
    QMessageBox box(parent);
    box.setText(text);
    box.setWindowTitle(title);
    box.setIcon(iconFor(buttons));
    if ((buttons & kButtonsMask) == vbOKCancel) {
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Ok);
      box.setEscapeButton(QMessageBox::Cancel);
    } else if ((buttons & kButtonsMask) == vbYesNo) {
      // Yes/No questions ask before something that cannot be undone: Enter and Esc say No.
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::No);
      box.setEscapeButton(QMessageBox::No);
      return box.exec() == QMessageBox::Yes ? vbYes : vbNo;
    } else {
      box.setStandardButtons(QMessageBox::Ok);
    }
    // Any result other than Cancel is answered as vbOK.
    return box.exec() == QMessageBox::Cancel ? vbCancel : vbOK;
  }

  std::optional<QString> fileDialog(QWidget *parent, const FileDialogRequest &req) override {
    QFileDialog dlg(parent, req.title);
    dlg.setAcceptMode(req.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(req.save || !req.fileMustExist ? QFileDialog::AnyFile
                                                   : QFileDialog::ExistingFile);
    if (req.save && !req.overwritePrompt)
      dlg.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = qtFilters(req.filter);
    if (!filters.isEmpty()) {
      dlg.setNameFilters(filters);
      // filterIndex counts from 1. A value outside 1 to the filter count picks the first filter: 0
      // or 5 with two filters both select filter 1.
      const int index =
          req.filterIndex >= 1 && req.filterIndex <= filters.size() ? req.filterIndex - 1 : 0;
      dlg.selectNameFilter(filters[index]);
    }
    if (!req.defaultExt.isEmpty())
      dlg.setDefaultSuffix(req.defaultExt);
    if (!req.initDir.isEmpty())
      dlg.setDirectory(req.initDir);
    if (!req.fileName.isEmpty())
      dlg.selectFile(req.fileName);
    if (dlg.exec() != QDialog::Accepted)
      return std::nullopt;
    const QStringList files = dlg.selectedFiles();
    if (files.isEmpty())
      return std::nullopt;
    // The first selected file is returned, with the platform's own separators.
    return QDir::toNativeSeparators(files.first());
  }
};

QtDialogs &qtDialogs() {
  // Made on the first call, so after the application object, and it lasts until the program ends.
  static QtDialogs real;
  return real;
}

DialogService *gService = nullptr;

} // namespace

DialogService &dialogs() {
  // With no service set, or after setDialogs(nullptr), the real Qt dialogs answer.
  return gService ? *gService : qtDialogs();
}

void setDialogs(DialogService *service) {
  gService = service;
}

QString withDefaultExtension(const QString &path, const QString &extension) {
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // Only a dot with something after it counts as an extension: "list.csv" and ".profile" stay as
  // they are, "list." loses its trailing dot before ".CSV" is added, and "list" just gains it.
  if (dot >= 0 && dot + 1 < name.size())
    return path;
  return (dot >= 0 ? path.chopped(1) : path) + QLatin1Char('.') + extension;
}

bool mayReplace(QWidget *parent, const QString &chosen, const QString &saved) {
  // There is no question when the program saves under the name the dialog already asked about, or
  // when no file of that name exists.
  if (saved == chosen || !QFileInfo::exists(saved))
    return true;
  // The words and the title of the save dialog's own question.
  const QString question = QStringLiteral("%1 already exists.\nDo you want to replace it?")
                               .arg(QFileInfo(saved).fileName());
  // The Yes/No box defaults to No, so Enter or Esc keeps the existing file.
  return MsgBox(question, vbYesNo | vbExclamation, QStringLiteral("Save As"), parent) == vbYes;
}

int MsgBox(const QString &text, int buttons, const QString &title, QWidget *parent) {
  return dialogs().msgBox(parent, text, buttons, title);
}

} // namespace platform
