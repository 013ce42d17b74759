// The steps every transfer of the main window is built from.

#include "memedit/core/TransferSteps.h"

#include "memedit/core/Form1.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Progress.h"

#include <QLineEdit>
#include <QProgressBar>

namespace memedit {

// ---- The start --------------------------------------------------------------------------------

void beginTransfer(Form1 &f, std::int16_t busy, int barMaximum) {
  f.TusinState = busy;
  f.preparePort();
  f.ProgressBar1->setMaximum(barMaximum);
  showBar(f, 0);
}

// ---- Messages and progress --------------------------------------------------------------------

void showMessage(Form1 &f, const char *text, const char *title) {
  f.MsgResult = platform::MsgBox(QString::fromLatin1(text), platform::vbOKOnly,
                                 QString::fromLatin1(title), &f);
}

void showSuccess(Form1 &f) {
  showMessage(f, "Success", " Finish");
}

void showError(Form1 &f) {
  showMessage(f, "Error", " Error");
}

bool reportsSuccess(const Form1 &f) {
  return f.AllMode != Form1::kAllModeStep;
}

// Rows go by every 25 ms while the text changes every 17 rows; the box is left alone between,
// and painted with the bar but for the first and the last text.
void showPercent(Form1 &f, int percent) {
  constexpr int kStart = 0;
  constexpr int kEnd = 100;
  platform::showProgressText(*f.ProgressBar1, *f.Progress,
                             QString::number(percent) + QLatin1Char('%'),
                             percent <= kStart || percent >= kEnd);
}

// The bar's maximum has to be set first: a value outside the range would be ignored.
void showBar(Form1 &f, int value) {
  platform::showProgress(*f.ProgressBar1, value);
}

void showProgress(Form1 &f, int value) {
  showBar(f, value);
  showPercent(f, value);
}

// ---- Judging replies --------------------------------------------------------------------------

std::function<platform::Verdict(const Bytes &)> writeReplyJudge(std::size_t commandLength) {
  return [commandLength](const Bytes &reply) {
    return platform::answerCheck(isAcceptedWriteReply(reply, commandLength));
  };
}

platform::Verdict judgePageReadReply(const Bytes &reply) {
  return platform::dataCheck(isAcceptedReadReply(reply));
}

// ---- Success ending ---------------------------------------------------------------------------

void endSucceeded(Form1 &f) {
  if (reportsSuccess(f))
    showSuccess(f);
  f.AllMode = Form1::kAllModeDone;
  f.TusinEnd();
}

// ---- Failure endings --------------------------------------------------------------------------

// The controls come back first, then the message.
void endFailed(Form1 &f) {
  f.AllMode = Form1::kAllModeFailed;
  f.TusinEnd();
  f.TusinState = 0;
  f.MSFlexGrid1->setRedraw(true);
  showError(f);
}

// The message first, then the controls.
void endFailedMessageFirst(Form1 &f) {
  f.AllMode = Form1::kAllModeFailed;
  f.TusinState = 0;
  showError(f);
  f.TusinEnd();
  f.MSFlexGrid1->setRedraw(true);
}

// The message while the pass-table phase still holds its busy code; TusinEnd releases it.
void endFailedWhileBusy(Form1 &f) {
  f.AllMode = Form1::kAllModeFailed;
  showError(f);
  f.TusinEnd();
  f.MSFlexGrid1->setRedraw(true);
}

bool endedAt(Form1 &f, platform::TryEnd end, void (*failed)(Form1 &)) {
  switch (end) {
  case platform::TryEnd::Accepted:
    return false;
  case platform::TryEnd::Aborted:
    f.unloadMainWindow();
    return true;
  case platform::TryEnd::Failed:
  case platform::TryEnd::Stopped:
    failed(f);
    return true;
  }
  return true;
}

void markOutOfStep(Form1 &f) {
  f.link().markOutOfStep();
}

// ---- Closing ----------------------------------------------------------------------------------

// After every wait, and after the blanking that yields for every row, the window may have begun
// to close: then it goes, and the handler ends without a message.
bool unloadIfClosing(Form1 &f) {
  if (f.AbortFlag != 1)
    return false;
  f.unloadMainWindow();
  return true;
}

// ---- Identification ---------------------------------------------------------------------------

bool endedAtIdentification(Form1 &f, const Identification &how) {
  return endedAt(f, f.identifyRadio(how.tries, how.yieldBeforeTry), how.failed);
}

// ---- One command with tries of its own --------------------------------------------------------

platform::TryEnd sendWithOwnTries(Form1 &f, const std::function<void()> &send, int replyLength,
                                  const std::function<platform::Verdict(const Bytes &)> &judge,
                                  int tries) {
  return f.exchangeWithTries(send, replyLength, judge, platform::freshBudget(f.RetryCount, tries));
}

} // namespace memedit
