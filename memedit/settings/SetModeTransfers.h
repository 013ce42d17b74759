#pragma once
// The set-mode transfers: the read (identification, the three image blocks, the write-protect
// byte, the three DTMF frames) and the write (identification, the three image blocks read
// again for their pass-through bytes, the three blocks written, the three DTMF frames), and
// the DTMF frame's own read and write. Everything a read receives is checked before any box
// changes, and a write checks every box it takes a byte from before it sends anything.
//
// They run on the window that holds the set-mode page, through SetModeWindow: what they use of
// it, its state, its commands and the steps every transfer of that window begins and ends with.
// The main window fills one in (setModeWindowOf).

#include "memedit/core/CloneFrames.h"
#include "platform/serial/Tries.h"

#include <cstdint>
#include <functional>

namespace memedit {

class Form1;
class SetModePage;

enum class DtmfOnRead { Show, Leave };

using ReplyJudge = std::function<platform::Verdict(const Bytes &)>;

struct SetModeWindow {
  SetModePage &page;
  const Bytes &reply;       // the last reply accepted
  std::uint8_t &retryCount; // the count of the running command's tries
  const std::int16_t &busy; // the busy code of the running transfer; 0 when idle
  // Runs a transfer as one of the window's handlers: the window stays until it has returned.
  std::function<void(const std::function<void()> &)> asHandler;
  // Takes the busy lock with `busyCode`, readies the port, and sets the bar's range.
  std::function<void(std::int16_t busyCode, int barMaximum)> begin;
  // The identification; true when the handler ended there.
  std::function<bool()> endedAtIdentification;
  // One command with `tries` tries of its own, judged by `judge`.
  std::function<platform::TryEnd(const std::function<void()> &send, int replyLength,
                                 const ReplyJudge &judge, int tries)>
      sendWithOwnTries;
  // Ends the handler after a command that was not accepted ("Error", or the window unloaded);
  // true when it ended.
  std::function<bool(platform::TryEnd end)> endedAt;
  std::function<void(int value)> showProgress;
  std::function<void()> endSucceeded;
  // A reply was accepted but its data did not hold: the line is out of step.
  std::function<void()> markOutOfStep;
  std::function<void()> portError;         // "Port Error", the controls back
  std::function<void()> markAllModeFailed; // read-all and write-all see the failure
  std::function<void(const Bytes &frame, int receiveBufferSize)> sendFrame;
  std::function<void(int block)> sendSetModeRead;
  std::function<void()> sendWriteProtectRead;
  std::function<void()> sendDtmfRead;
};

// The main window's (defined with it).
SetModeWindow setModeWindowOf(Form1 &f);

// The window's line is out of step (endUndecodable asks it so, as it asks the main window).
inline void markOutOfStep(const SetModeWindow &w) {
  w.markOutOfStep();
}

void runSetModeRead(const SetModeWindow &w, DtmfOnRead dtmf);
void runSetModeWrite(const SetModeWindow &w);
void runDtmfRead(const SetModeWindow &w);
void runDtmfWrite(const SetModeWindow &w);
// True while a transfer of the window holds the busy lock.
bool transferRunning(const SetModeWindow &w);

} // namespace memedit
