// The group dialog's "Read" and "Write": the two group blocks between the radio and
// GroupMatrix, on the dialog's own port object and 200 ms timer. One exchange at a time: the
// port is opened for a frame and closed after its reply or its time-out. The tries of every
// command are the retry layer's (platform::Tries): after a try that failed on the line, the
// next one goes out only once the line is in step again (Form5's constructor). A close of either
// window while a reply came in ends the transfer all the same (the link's abort condition).

#include "memedit/editor/Form5.h"

#include "memedit/core/Form1.h"
#include "memedit/core/SharedState.h"
#include "memedit/editor/GroupBlock.h"
#include "platform/serial/CommPort.h"
#include "platform/serial/Exchange.h"
#include "platform/serial/Tries.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Timer.h"

#include <QPushButton>

namespace memedit {

namespace {

constexpr int kComTypeRead = 4;
constexpr int kComTypeWrite = 1;
constexpr int kTries = 3;
constexpr std::uint8_t kAllSeqDone = 2;

} // namespace

// ---- The port and the wait ----------------------------------------------------------------------

void Form5::closePort() {
  if (MSComm1->portOpen())
    MSComm1->setPortOpen(false);
}

bool Form5::stopping() const {
  return closing || form.AbortFlag == 1;
}

void Form5::SIRIAL_TIMER_Timer() {
  SIRIAL_TIMER->setEnabled(false);
}

platform::ExchangeResult Form5::WaitGroupReply(int n, bool retryFollows) {
  SIRIAL_TIMER->setEnabled(true);
  RxBuf.clear();
  platform::doEvents();
  platform::ExchangeResult result = link->takeReply(n, retryFollows);
  SIRIAL_TIMER->setEnabled(false);
  // Aborted: the ending closes the port. A port failure is the retry layer's to throw.
  if (result.outcome == platform::ExchangeOutcome::Aborted ||
      result.outcome == platform::ExchangeOutcome::PortFailed)
    return result;
  // A reply the link refused (too long, or not echoing the frame) is no reply at all.
  if (result.accepted())
    RxBuf = result.reply;
  closePort();
  platform::doEvents();
  return result;
}

// The dialog's one port preparation: settings, port number while closed, open, timer, send.
void Form5::sendFrame(const Bytes &frame) {
  platform::readyPort(*MSComm1, kCloneSettings, shared().ComPortNo);
  SIRIAL_TIMER->setEnabled(true);
  link->send(frame);
}

void Form5::SendGroupReadCmd(int block) {
  sendFrame(groupReadFrame(block));
}

void Form5::SendGroupWriteCmd(int block) {
  sendFrame(groupWriteFrame(block, shared().GroupMatrix));
}

// ---- Commands -----------------------------------------------------------------------------------

platform::TryEnd
Form5::exchangeWithTries(const std::function<void()> &send, int replyLength,
                         const std::function<platform::Verdict(const Bytes &)> &judge) {
  int failures = 0;
  // The settle before the first try looks at the line of the port the frames go to.
  if (!MSComm1->portOpen())
    MSComm1->setCommPort(shared().ComPortNo);
  platform::Tries tries(*link);
  lastEnd = tries.run({send,
                       [this, replyLength](bool retryFollows) {
                         return WaitGroupReply(replyLength, retryFollows);
                       },
                       judge},
                      platform::budgetOf(failures, kTries));
  return lastEnd;
}

platform::TryEnd Form5::identifyRadio() {
  return exchangeWithTries(
      [this] { sendFrame(IdCommand); }, static_cast<int>(kIdentReplyLength),
      [](const Bytes &reply) { return platform::answerCheck(isAcceptedIdentReply(reply)); });
}

// ---- Endings ------------------------------------------------------------------------------------

void Form5::enableButtons(bool on) {
  for (QPushButton *b : {GROUP_WRITE, GROUP_READ, Command1, Command2})
    b->setEnabled(on);
}

void Form5::endFailed() {
  COM_TYPE = 0;
  closePort(); // a line that would not go quiet leaves it open
  platform::MsgBox(QStringLiteral("Error"), platform::vbOKOnly, QStringLiteral(" Error"), this);
  enableButtons(true);
  MSFlexGrid1->setRedraw(true);
}

// A close of either window: nothing more is sent and nothing is said.
void Form5::endStopped() {
  SIRIAL_TIMER->setEnabled(false);
  closePort();
  COM_TYPE = 0;
  enableButtons(true);
  MSFlexGrid1->setRedraw(true);
}

void Form5::endPortError() {
  COM_TYPE = 0;
  SIRIAL_TIMER->setEnabled(false);
  enableButtons(true);
  platform::MsgBox(QStringLiteral("Port Error"), platform::vbOKOnly, QStringLiteral(" Error"),
                   this);
  closePort();
}

// ---- "Read" and "Write" -------------------------------------------------------------------------

void Form5::GROUP_READ_Click() {
  if (COM_TYPE != 0)
    return;
  try {
    enableButtons(false);
    COM_TYPE = kComTypeRead;
    platform::TryEnd end = identifyRadio();
    int blocksTried = 0;
    for (; blocksTried < 2 && end == platform::TryEnd::Accepted; ++blocksTried) {
      const int block = blocksTried;
      // Digits that do not decode may belong to another command's answer: the line is out of
      // step, and the matrix keeps what it held.
      end = exchangeWithTries(
          [this, block] { SendGroupReadCmd(block); }, static_cast<int>(kReadReplyLength),
          [block](const Bytes &reply) {
            return platform::dataCheck(decodeGroupBlock(reply, block, shared().GroupMatrix));
          });
    }
    if (end == platform::TryEnd::Aborted) {
      endStopped(); // what was decoded stays
      return;
    }
    // Block 0 may be decoded although block 1 failed: the grid shows what the matrix holds.
    if (blocksTried == 2) {
      MSFlexGrid1->setRedraw(false);
      RepaintGroupGrid();
      MSFlexGrid1->setRedraw(true);
    }
    if (platform::failed(end)) {
      endFailed();
      return;
    }
    if (shared().AllSeq != 0) { // read-all reports the outcome itself
      enableButtons(true);
      MSFlexGrid1->setRedraw(true);
      shared().AllSeq = kAllSeqDone;
      COM_TYPE = 0;
      readForAll = true;
      Command2_Click();
      return;
    }
    COM_TYPE = 0;
    platform::MsgBox(QStringLiteral("OK"), platform::vbOKOnly, QStringLiteral(" Finish"), this);
    enableButtons(true);
    MSFlexGrid1->setRedraw(true);
  } catch (const platform::CommPortError &) {
    endPortError();
  }
}

void Form5::GROUP_WRITE_Click() {
  if (COM_TYPE != 0)
    return;
  try {
    enableButtons(false);
    COM_TYPE = kComTypeWrite;
    platform::TryEnd end = identifyRadio();
    for (int block = 0; block < 2 && end == platform::TryEnd::Accepted; ++block) {
      const std::size_t length = groupWriteFrameLength(block);
      // The frame is built at every try: a membership toggled meanwhile goes out with it.
      end = exchangeWithTries([this, block] { SendGroupWriteCmd(block); },
                              static_cast<int>(writeReplyLength(length)),
                              [length](const Bytes &reply) {
                                return platform::answerCheck(isAcceptedWriteReply(reply, length));
                              });
    }
    if (end == platform::TryEnd::Aborted) {
      endStopped();
      return;
    }
    if (platform::failed(end)) {
      endFailed();
      return;
    }
    if (shared().AllSeq != 0) {
      enableButtons(true);
      MSFlexGrid1->setRedraw(true);
      COM_TYPE = 0;
      shared().AllSeq = kAllSeqDone;
      Command2_Click();
      return;
    }
    platform::MsgBox(QStringLiteral("Success Group Data Write"), platform::vbOKOnly,
                     QStringLiteral(" Finish"), this);
    enableButtons(true);
    MSFlexGrid1->setRedraw(true);
    COM_TYPE = 0;
  } catch (const platform::CommPortError &) {
    endPortError();
  }
}

} // namespace memedit
