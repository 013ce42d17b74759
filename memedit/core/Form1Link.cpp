// The clone link of the main window: one exchange at a time on MSComm1, the reply wait with its
// time-out, the busy lock's end-of-transfer reset and the abort when the window closes.

#include "memedit/core/Form1.h"

#include "memedit/core/SharedState.h"
#include "platform/serial/CommPort.h"
#include "platform/serial/Exchange.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Timer.h"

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

platform::Link &Form1::link() {
  if (!cloneLink) {
    platform::AbortCondition abort([this] { return AbortFlag == 1; });
    abort.wakeOn(this, &Form1::unloading);
    cloneLink = std::make_shared<platform::Link>(*MSComm1, *SIRIAL_TIMER, std::move(abort));
  }
  return *cloneLink;
}

void Form1::sendCommand(const Bytes &frame) {
  link().send(frame);
}

platform::ExchangeResult Form1::WaitReply(int length, bool retryFollows) {
  HandlerScope scope(*this);
  ensureReceiveBufferFor(length);
  if (!SIRIAL_TIMER->enabled())
    SIRIAL_TIMER->setEnabled(true);
  RxBuf.clear();
  RxUBound = -1;
  platform::doEvents();
  platform::Link &wire = link();
  const platform::WaitEnd end = wire.waitFor(length);
  if (end != platform::WaitEnd::Enough) {
    // Aborted: return at once, port open and timer running; the caller unloads the window.
    // Timed out: the tick has discarded the incomplete reply; the link takes an answer still
    // owed before the port closes.
    platform::ExchangeResult result = wire.conclude(end, {}, length, retryFollows);
    if (end == platform::WaitEnd::TimedOut)
      closePort();
    return result;
  }
  SIRIAL_TIMER->setEnabled(false);
  platform::doEvents();
  // Everything received up to here is taken, so a reply that grew meanwhile is too long.
  platform::ExchangeResult result = wire.conclude(end, MSComm1->input(), length, retryFollows);
  const bool echoed = platform::beginsWithEcho(result.reply, MSComm1->outputSinceInputCleared());
  if (echoed) {
    RxBuf = result.reply;
    RxUBound = static_cast<int>(RxBuf.size()) - 1;
  }
  closePort();
  platform::doEvents();
  return result;
}

platform::TryEnd
Form1::exchangeWithTries(const std::function<void()> &send, int replyLength,
                         const std::function<platform::Verdict(const Bytes &)> &judge,
                         const platform::Budget &budget,
                         const std::function<void(platform::TryEnd)> &afterTry) {
  platform::Tries tries(link());
  lastCommandEnd = tries.run(
      {send, [&](bool retryFollows) { return WaitReply(replyLength, retryFollows); }, judge},
      budget, afterTry);
  return lastCommandEnd;
}

void Form1::SIRIAL_TIMER_Timer() {
  SIRIAL_TIMER->setEnabled(false);
  platform::doEvents();
  if (MSComm1->portOpen())
    MSComm1->clearInput();
}

// ---- Identification ---------------------------------------------------------------------------

Form1::LinkResult Form1::identifyRadio(int maxTries, bool yieldBeforeTry) {
  return exchangeWithTries(
      [&] {
        if (yieldBeforeTry)
          platform::doEvents();
        openPort();
        sendCommand(IdCommand);
      },
      static_cast<int>(kIdentReplyLength),
      [](const Bytes &reply) { return platform::answerCheck(isAcceptedIdentReply(reply)); },
      platform::freshBudget(RetryCount, maxTries));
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
  Tusin_Botton->menuAction()->setEnabled(true);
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
