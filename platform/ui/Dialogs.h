#pragma once
// Message boxes and file dialogs go through one replaceable service, so tests can record what
// the programs show and answer on cue.

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace platform {

// The buttons value of MsgBox: the buttons, plus an icon.
inline constexpr int vbOKOnly = 0;
inline constexpr int vbOKCancel = 1;
inline constexpr int vbYesNo = 4;
inline constexpr int vbCritical = 16;
inline constexpr int vbQuestion = 32;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;
// Answers.
inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

struct FileDialogRequest {
  bool save = false;
  QString title;
  // "Memory File (*.K3)|*.K3|All (*.*)|*.*" style: description and pattern pairs split by '|',
  // several patterns of one entry split by ';'.
  QString filter;
  int filterIndex = 1;
  QString initDir;
  QString fileName;   // proposed name
  QString defaultExt; // without the dot
  bool overwritePrompt = false;
  bool fileMustExist = false;
  // Asked for by the programs and recorded; the Qt dialog behaves so anyway: it offers only
  // folders that exist, has no read-only box and never changes the working folder.
  bool pathMustExist = false;
  bool hideReadOnly = false;
  bool noChangeDir = false;
};

class DialogService {
public:
  virtual ~DialogService() = default;
  // Returns vbOK or vbCancel; vbYes or vbNo for the vbYesNo buttons.
  virtual int msgBox(QWidget *parent, const QString &text, int buttons, const QString &title) = 0;
  // The chosen path, or nothing when the user cancelled.
  virtual std::optional<QString> fileDialog(QWidget *parent, const FileDialogRequest &req) = 0;
};

// The service in use; by default real Qt dialogs.
DialogService &dialogs();
// Replaces the service (nullptr restores the real one). The caller keeps ownership.
void setDialogs(DialogService *service);

// The name a file of a format is saved under: `path`, with `extension` (without the dot) when the
// last part of the path has none ("list" and "list." become "list.CSV").
QString withDefaultExtension(const QString &path, const QString &extension);
// The save dialog asked before replacing the file it returned, `chosen`; when the program saves
// under another name, `saved` (chosen with its extension added), that file has not been asked
// about. True when `saved` may be written: it is `chosen`, no file has that name, or the user
// answers Yes to the dialog's own question for it.
bool mayReplace(QWidget *parent, const QString &chosen, const QString &saved);

// MsgBox(text, buttons, title) as the programs call it.
int MsgBox(const QString &text, int buttons = vbOKOnly, const QString &title = QString(),
           QWidget *parent = nullptr);

} // namespace platform
