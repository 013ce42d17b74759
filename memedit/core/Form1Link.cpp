// The clone link of the main window: one exchange at a time on MSComm1, the reply wait with its
// time-out, the busy lock's end-of-transfer reset and the abort when the window closes.

#include "memedit/core/Form1.h"

#include "memedit/core/SharedState.h"
#include "platform/serial/CommPort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Timer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>

#include <algorithm>

namespace memedit {

// ---- Keeping the window alive while a handler runs ------------------------------------------

Form1::HandlerScope::HandlerScope(Form1 &f) : form(f) {
  ++form.handlerDepth;
}

// The window may have begun to close while the handler ran; it goes once the outermost handler
// has returned, also when that handler did not unload it itself.
Form1::HandlerScope::~HandlerScope() {
  if (--form.handlerDepth == 0 && (form.unloadRequested || form.AbortFlag == 1))
    form.unloadMainWindow();
}

void Form1::unloadMainWindow() {
  unloadRequested = true;
  hide();
  if (handlerDepth == 0)
    deleteLater();
}

// ---- The port ---------------------------------------------------------------------------------

void Form1::preparePort() {
  closePort();
  MSComm1->setSettings(kCloneSettings);
  MSComm1->setCommPort(shared().ComPortNo);
}

void Form1::openPort() {
  if (!MSComm1->portOpen())
    MSComm1->setPortOpen(true);
}

void Form1::closePort() {
  if (MSComm1->portOpen())
    MSComm1->setPortOpen(false);
}

// Other steps may have shrunk the receive buffer; it must hold the awaited reply and one byte
// more, or a reply that is too long would pass as the right length.
void Form1::ensureReceiveBufferFor(int length) {
  if (MSComm1->inBufferSize() <= length)
    MSComm1->setInBufferSize(std::max(kInBufferSize, length + 1));
}

// ---- Waiting for a reply ----------------------------------------------------------------------

// Sleeps until something can have changed the outcome of the wait: bytes arrived, the reply
// timer ticked or the window began to close. No polling between those events.
void Form1::waitForLinkEvent(int length) {
  QEventLoop loop;
  // Bytes of a reply arrive in many small batches; wake only once the reply can be complete.
  connect(MSComm1, &platform::CommPort::bytesReceived, &loop, [this, &loop, length] {
    if (MSComm1->inBufferCount() >= length)
      loop.quit();
  });
  connect(SIRIAL_TIMER, &platform::IntervalTimer::timer, &loop, &QEventLoop::quit);
  connect(this, &Form1::unloading, &loop, &QEventLoop::quit);
  // Once the application is quitting a new loop returns at once; wait for the next event
  // instead, so the wait still does not spin.
  if (loop.exec() < 0)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void Form1::WaitReply(int length) {
  HandlerScope scope(*this);
  ensureReceiveBufferFor(length);
  if (!SIRIAL_TIMER->enabled())
    SIRIAL_TIMER->setEnabled(true);
  RxBuf.clear();
  RxUBound = -1;
  platform::doEvents();
  while (MSComm1->inBufferCount() < length) {
    if (!SIRIAL_TIMER->enabled()) { // timed out: the tick has discarded the incomplete reply
      closePort();
      return;
    }
    if (AbortFlag == 1)
      return;
    waitForLinkEvent(length);
  }
  SIRIAL_TIMER->setEnabled(false);
  platform::doEvents();
  RxBuf = MSComm1->input();
  RxUBound = static_cast<int>(RxBuf.size()) - 1;
  closePort();
  platform::doEvents();
}

void Form1::SIRIAL_TIMER_Timer() {
  SIRIAL_TIMER->setEnabled(false);
  platform::doEvents();
  if (MSComm1->portOpen())
    MSComm1->clearInput();
}

// ---- Identification ---------------------------------------------------------------------------

Form1::LinkResult Form1::identifyRadio(int maxTries, bool yieldBeforeTry) {
  RetryCount = 0;
  while (RetryCount < maxTries) {
    if (yieldBeforeTry)
      platform::doEvents();
    openPort();
    MSComm1->output(IdCommand);
    WaitReply(static_cast<int>(kIdentReplyLength));
    if (AbortFlag == 1)
      return LinkResult::Aborted;
    if (isAcceptedIdentReply(RxBuf))
      return LinkResult::Accepted;
    ++RetryCount;
  }
  return LinkResult::Failed;
}

// ---- End of a transfer ------------------------------------------------------------------------

void Form1::enableTransferControls() {
  TabStrip1->setEnabled(true);
  MSFlexGrid1->setEnabled(true);
  MSFlexGrid1->setHighLight(1);
  for (QPushButton *b : {WRITE_Botton, READ_Botton, MEM_ONE_WRITE, MEM_ONE_READ})
    b->setEnabled(true);
  MenuComPort->setEnabled(true);
  MenuComPort->menuAction()->setEnabled(true);
  enablePageControls();
}

void Form1::TusinEnd() {
  Progress->setText(QStringLiteral("0%"));
  TusinState = 0;
  MSFlexGrid1->setRedraw(true);
  selectRowAcross(1);
  MSFlexGrid1->setHighLight(1);
  enableTransferControls();
  ProgressBar1->setValue(0);
}

void Form1::portErrorPath() {
  TusinState = 0;
  SIRIAL_TIMER->setEnabled(false);
  MSFlexGrid1->setHighLight(1);
  TusinEnd();
  MsgResult = platform::MsgBox(QStringLiteral("Port Error"), platform::vbOKOnly,
                               QStringLiteral(" Error"), this);
  TusinState = 0;
  closePort();
  MSFlexGrid1->setRedraw(true);
}

// ---- Closing ----------------------------------------------------------------------------------

void Form1::Form_Unload() {
  closePort();
  SIRIAL_TIMER->setEnabled(false);
  AbortFlag = 1;
  emit unloading();
  if (TusinState != 0)
    TusinEnd(); // the running transfer sees AbortFlag after its wait and unloads the window
  else
    unloadMainWindow();
}

} // namespace memedit
