// What the set-mode transfers use of the main window: its state, its commands and the steps its
// transfers begin and end with.

#include "memedit/core/Form1.h"
#include "memedit/core/TransferSteps.h"
#include "memedit/settings/SetModeTransfers.h"

namespace memedit {

// Gives the set-mode transfers the main window's state and calls without handing them the whole
// window. Every lambda captures f by reference, so the result must not be used after the window is
// gone.
SetModeWindow setModeWindowOf(Form1 &f) {
  // Designated initializers must name the members in the order SetModeWindow declares them, or the
  // code does not compile.
  return SetModeWindow{
      .page = *f.setModePage,
      .reply = f.RxBuf,
      .retryCount = f.RetryCount,
      .busy = f.TusinState,
      .asHandler =
          [&f](const std::function<void()> &run) {
            // As in the click handlers, the scope keeps the window alive until run returns,
            // however the window is closed meanwhile.
            Form1::HandlerScope scope(f);
            run();
          },
      .begin = [&f](std::int16_t busyCode,
                    int barMaximum) { beginTransfer(f, busyCode, barMaximum); },
      .endedAtIdentification = [&f] { return endedAtIdentification(f); },
      .sendWithOwnTries =
          [&f](const std::function<void()> &send, int replyLength, const ReplyJudge &judge,
               int tries) { return sendWithOwnTries(f, send, replyLength, judge, tries); },
      .endedAt = [&f](platform::TryEnd end) { return endedAt(f, end); },
      .showProgress = [&f](int value) { showProgress(f, value); },
      .endSucceeded = [&f] { endSucceeded(f); },
      .markOutOfStep = [&f] { markOutOfStep(f); },
      .portError = [&f] { f.portErrorPath(); },
      .markAllModeFailed = [&f] { f.AllMode = Form1::kAllModeFailed; },
      .sendFrame = [&f](const Bytes &frame,
                        int receiveBufferSize) { f.sendRegionFrame(frame, receiveBufferSize); },
      .sendSetModeRead = [&f](int block) { f.SendSetModeReadCmd(block); },
      .sendWriteProtectRead = [&f] { f.SendWriteProtectReadCmd(); },
      .sendDtmfRead = [&f] { f.SendDtmfReadCmd(); },
  };
}

} // namespace memedit
