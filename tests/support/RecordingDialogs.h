#pragma once
// The dialog service of tests and benchmarks: records every message box and file dialog the
// programs show and answers from queues.

#include "platform/ui/Dialogs.h"

#include <deque>
#include <optional>
#include <vector>

namespace platform {

// A service for tests: records every box and dialog and answers from queues
// (message boxes answer with their first button, vbOK or vbYes, when the queue is empty; file
// dialogs cancel).
class RecordingDialogs : public DialogService {
public:
  struct Box {
    QString text;
    QString title;
    int buttons;
  };
  std::vector<Box> boxes;
  std::vector<FileDialogRequest> fileRequests;
  std::deque<int> msgAnswers;
  std::deque<std::optional<QString>> fileAnswers;

  int msgBox(QWidget *parent, const QString &text, int buttons, const QString &title) override;
  std::optional<QString> fileDialog(QWidget *parent, const FileDialogRequest &req) override;
};

// Installs a RecordingDialogs for the lifetime of the guard; afterwards the real dialogs are
// back (guards do not nest).
class ScopedRecordingDialogs {
public:
  ScopedRecordingDialogs();
  ~ScopedRecordingDialogs();
  RecordingDialogs *operator->() { return &rec; }
  RecordingDialogs &operator*() { return rec; }

private:
  RecordingDialogs rec;
};

} // namespace platform
