#include "tests/support/RecordingDialogs.h"

namespace platform {

int RecordingDialogs::msgBox(QWidget *, const QString &text, int buttons, const QString &title) {
  boxes.push_back(Box{text, title, buttons});
  if (msgAnswers.empty())
    return (buttons & 0x0F) == vbYesNo ? vbYes : vbOK;
  const int answer = msgAnswers.front();
  msgAnswers.pop_front();
  return answer;
}

std::optional<QString> RecordingDialogs::fileDialog(QWidget *, const FileDialogRequest &req) {
  fileRequests.push_back(req);
  if (fileAnswers.empty())
    return std::nullopt;
  // Built in place rather than copied out of the queue: gcc 12 at -O2 takes a copied
  // optional<QString> for uninitialised.
  std::optional<QString> answer;
  if (fileAnswers.front())
    answer.emplace(*fileAnswers.front());
  fileAnswers.pop_front();
  return answer;
}

ScopedRecordingDialogs::ScopedRecordingDialogs() {
  setDialogs(&rec);
}

ScopedRecordingDialogs::~ScopedRecordingDialogs() {
  setDialogs(nullptr);
}

} // namespace platform
