#pragma once
// The steps every transfer of the main window is built from: its start, the identification that
// opens it, a command with tries of its own, the judges of its replies, its messages and progress
// display, and its endings (success, the failure endings in their three message orders, the
// abort). The channel transfers use them, and so do the bank, set-mode, DTMF, one-touch and title
// transfers of the pages and read-all and write-all.

#include "memedit/core/CloneFrames.h"
#include "platform/serial/Tries.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace memedit {

class Form1;

// ---- The start --------------------------------------------------------------------------------

// The busy code set, the port set up for the clone link (not opened), the bar at 0 of its
// maximum.
void beginTransfer(Form1 &f, std::int16_t busy, int barMaximum);

// ---- Messages and progress --------------------------------------------------------------------

// A one-button message box over the main window; its answer goes to MsgResult.
void showMessage(Form1 &f, const char *text, const char *title);
void showSuccess(Form1 &f); // "Success" titled " Finish"
void showError(Form1 &f);   // "Error" titled " Error"

// A transfer on its own reports its success, also after an earlier failure; as a step of
// read-all or write-all it leaves the reporting to the sequence.
bool reportsSuccess(const Form1 &f);

// The percentage box ("n%"), written only when its text changes.
void showPercent(Form1 &f, int percent);
// The progress bar's value; its maximum has to be set first.
void showBar(Form1 &f, int value);
// The same value in the bar and the percentage box (a bar whose maximum is 100).
void showProgress(Form1 &f, int value);

// ---- Judging replies --------------------------------------------------------------------------

// A write reply that came whole after its own echo still needs its "OK"; without it the radio
// said no, on a line still in step (the retry goes out at once).
std::function<platform::Verdict(const Bytes &)> writeReplyJudge(std::size_t commandLength);
// A read reply of a page (one-touch keys, title, set-mode, DTMF): its fixed bytes, the CR LF that
// ends it. A reply without them may be another command's bytes, so the line is out of step
// before the retry. The page's decoder checks the data digits it uses.
platform::Verdict judgePageReadReply(const Bytes &reply);

// ---- Success ending ---------------------------------------------------------------------------

// "Success" when the transfer reports its own success, AllMode "done", then the controls come
// back.
void endSucceeded(Form1 &f);

// ---- Failure endings --------------------------------------------------------------------------
// Each sets AllMode to "failed" and shows "Error" titled " Error".

void endFailed(Form1 &f);             // the controls come back first, then the message
void endFailedMessageFirst(Form1 &f); // the message first, then the controls
void endFailedWhileBusy(Form1 &f);    // the message while the busy code still holds

// Ends the handler on a command the retry layer did not accept: on an abort the window goes,
// a failure is reported by `failed`. True when the handler ends here.
bool endedAt(Form1 &f, platform::TryEnd end, void (*failed)(Form1 &) = endFailed);

// Tells the window's line that it is out of step: what comes next may belong to an earlier
// command, so the next command waits until the line has been quiet first.
void markOutOfStep(Form1 &f);

// A reply the line accepted whose data does not decode: its bytes may be another command's, so
// the line is out of step, and the transfer ends on `runTimeError`. `Window` is the main window
// or what a transfer uses of it (SetModeWindow); each has its own markOutOfStep.
template <typename Window> void endUndecodable(Window &w, void (*runTimeError)(Window &)) {
  markOutOfStep(w);
  runTimeError(w);
}

// ---- Closing ----------------------------------------------------------------------------------

// After every wait the window may have begun to close: then it goes, and the handler ends
// without a message. True when that happened.
bool unloadIfClosing(Form1 &f);

// ---- Identification ---------------------------------------------------------------------------

// How a transfer identifies the radio.
struct Identification {
  int tries = 3;
  bool yieldBeforeTry = false;         // pending events run before every try
  void (*failed)(Form1 &) = endFailed; // the ending once the tries are used up
};

// The identification that opens a transfer, its failed tries a count of their own. True when
// the handler ends here: on an abort the window has gone, on a failure `how.failed` has
// reported it.
bool endedAtIdentification(Form1 &f, const Identification &how = {});

// ---- One command with tries of its own --------------------------------------------------------

// The command through the window's retry layer, RetryCount counting its failed tries from 0 up
// to `tries`. A command of a row loop counts in the loop's budget instead
// (Form1::exchangeWithTries).
platform::TryEnd sendWithOwnTries(Form1 &f, const std::function<void()> &send, int replyLength,
                                  const std::function<platform::Verdict(const Bytes &)> &judge,
                                  int tries);

// Thrown by a command's send when its frame cannot be built from what the page holds: nothing
// goes out.
struct NothingToSend {};

} // namespace memedit
