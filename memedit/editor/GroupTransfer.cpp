// The group dialog's "Read" and "Write": the two group blocks between the radio and
// GroupMatrix, on the dialog's own port object and 200 ms timer. One exchange at a time: the
// port is opened for a frame and closed after its reply or its time-out.

#include "memedit/editor/Form5.h"

#include "memedit/core/Form1.h"
#include "memedit/core/SharedState.h"
#include "memedit/editor/GroupBlock.h"
#include "platform/serial/CommPort.h"
#include "platform/serial/Exchange.h"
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

void Form5::openPort() {
  if (!MSComm1->portOpen())
    MSComm1->setPortOpen(true);
}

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

bool Form5::WaitGroupReply(int n) {
  SIRIAL_TIMER->setEnabled(true);
  RxBuf.clear();
  platform::doEvents();
  const platform::ExchangeResult result = link->takeReply(n);
  SIRIAL_TIMER->setEnabled(false);
  if (result.outcome == platform::ExchangeOutcome::Aborted)
    return false;
  if (result.outcome == platform::ExchangeOutcome::PortFailed)
    throw platform::CommPortError(result.error);
  // A reply the link refused (too long, or not echoing the frame) is no reply at all.
  if (result.outcome == platform::ExchangeOutcome::Accepted)
    RxBuf = result.reply;
  closePort();
  platform::doEvents();
  return !stopping();
}

void Form5::SendGroupReadCmd(int block) {
  MSComm1->setSettings(kCloneSettings);
  if (!MSComm1->portOpen())
    MSComm1->setCommPort(shared().ComPortNo);
  openPort();
  SIRIAL_TIMER->setEnabled(true);
  link->send(groupReadFrame(block));
}

void Form5::SendGroupWriteCmd(int block) {
  const Bytes frame = groupWriteFrame(block, shared().GroupMatrix);
  MSComm1->setSettings(kCloneSettings);
  if (!MSComm1->portOpen())
    MSComm1->setCommPort(shared().ComPortNo);
  openPort();
  SIRIAL_TIMER->setEnabled(true);
  link->send(frame);
}

// ---- Steps --------------------------------------------------------------------------------------

Form5::Step Form5::identify() {
  for (int tries = 0; tries < kTries; ++tries) {
    openPort();
    link->send(IdCommand);
    if (!WaitGroupReply(static_cast<int>(kIdentReplyLength)))
      return Step::Aborted;
    if (isAcceptedIdentReply(RxBuf))
      return Step::Done;
  }
  return Step::Failed;
}

Form5::Step Form5::readBlock(int block) {
  for (int tries = 0; tries < kTries; ++tries) {
    SendGroupReadCmd(block);
    if (!WaitGroupReply(static_cast<int>(kReadReplyLength)))
      return Step::Aborted;
    if (decodeGroupBlock(RxBuf, block, shared().GroupMatrix))
      return Step::Done;
  }
  return Step::Failed;
}

Form5::Step Form5::writeBlock(int block) {
  const std::size_t length = groupWriteFrameLength(block);
  for (int tries = 0; tries < kTries; ++tries) {
    SendGroupWriteCmd(block);
    if (!WaitGroupReply(static_cast<int>(writeReplyLength(length))))
      return Step::Aborted;
    if (isAcceptedWriteReply(RxBuf, length))
      return Step::Done;
  }
  return Step::Failed;
}

// ---- Endings ------------------------------------------------------------------------------------

void Form5::enableButtons(bool on) {
  for (QPushButton *b : {GROUP_WRITE, GROUP_READ, Command1, Command2})
    b->setEnabled(on);
}

void Form5::endFailed() {
  COM_TYPE = 0;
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
    MSComm1->setSettings(kCloneSettings);
    if (!MSComm1->portOpen())
      MSComm1->setCommPort(shared().ComPortNo);
    Step step = identify();
    int blocksTried = 0;
    for (; blocksTried < 2 && step == Step::Done; ++blocksTried)
      step = readBlock(blocksTried);
    if (step == Step::Aborted) {
      endStopped(); // what was decoded stays
      return;
    }
    // Block 0 may be decoded although block 1 failed: the grid shows what the matrix holds.
    if (blocksTried == 2) {
      MSFlexGrid1->setRedraw(false);
      RepaintGroupGrid();
      MSFlexGrid1->setRedraw(true);
    }
    if (step == Step::Failed) {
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
    MSComm1->setSettings(kCloneSettings);
    if (!MSComm1->portOpen())
      MSComm1->setCommPort(shared().ComPortNo);
    Step step = identify();
    for (int block = 0; block < 2 && step == Step::Done; ++block)
      step = writeBlock(block);
    if (step == Step::Aborted) {
      endStopped();
      return;
    }
    if (step == Step::Failed) {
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
