// The font editor's transfer with the radio: the four starts, the frames of one glyph, the
// port's communication events, the 200 ms time-out, the failed tries with their resends, and
// the ends.
//
// Every step runs from an event: the port reports that a frame has left (send event) or that
// the whole reply is in (receive event), or the timer ticks. What a state sends, awaits and
// resends stands once in the table of FontTransfer.cpp. A reply is judged, and every exchange
// logged, by the shared link, as every other transfer's: the exact length, the echo of the frame
// just sent, the glyph's digits. A try that fails on the line (a time-out, a reply that fails a
// check) may leave an answer owed or the line garbled, so the link takes the owed answer at the
// time-out and settles a garbled line before the frame goes again. Those two waits are the only
// places where the transfer waits and other events run; the port's and the timer's events are
// not handled meanwhile, and closing the window ends them at once. Apart from it nothing here waits
// or yields to pending events, so no other handler of the window runs in the middle of a step.

#include "memedit/core/SharedState.h"
#include "memedit/font/Form4.h"
#include "platform/serial/ArrivalWatch.h"
#include "platform/serial/CommPort.h"
#include "platform/serial/Tries.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Progress.h"
#include "platform/ui/Timer.h"

#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>

#include <algorithm>
#include <span>

namespace memedit {

namespace {

constexpr const char *kFontPortSettings = "57600,n,8,1";
// Room for the longest reply, a glyph read's 143 characters, with some to spare.
constexpr int kFontInBufferSize = 256;
constexpr int kProgressHalf = 50;
constexpr int kProgressFull = 100;
constexpr int kProgressLastGlyph = 88;

const QString kErrorTitle = QStringLiteral(" Error");
const QString kFinishTitle = QStringLiteral(" Finish");

// "Font Data Error", an ideographic space, "COM_TYPE" and the state in full-width digits.
QString fontDataError(const char16_t *fullWidthState) {
  return QStringLiteral("Font Data Error\u3000COM_TYPE ") + QString::fromUtf16(fullWidthState);
}
const char16_t *const kState11 = u"\uFF11\uFF11";
const char16_t *const kState12 = u"\uFF11\uFF12";
const char16_t *const kState13 = u"\uFF11\uFF13";

bool isGlyphRead(FontFrame frame) {
  return frame == FontFrame::SelectedRead || frame == FontFrame::GlyphRead;
}

// What the link's checks leave to the transfer: a glyph's digits. "OK" is looked at by the
// reply's handler, whose refusal ends the transfer with its own message.
platform::Verdict checkReply(FontFrame sent, const Bytes &reply) {
  return isGlyphRead(sent) ? platform::dataCheck(decodeFontGlyph(reply).has_value())
                           : platform::Verdict::Accepted;
}

} // namespace

// ---- Port, timer, messages ------------------------------------------------------------------

void Form4::closePort() {
  if (MSComm1->portOpen())
    MSComm1->setPortOpen(false);
}

// As the window's timer behaves: switching on a running timer leaves its period running.
void Form4::timerOn() {
  if (!SIRIAL_TIMER->enabled())
    SIRIAL_TIMER->setEnabled(true);
}

void Form4::showFontMessage(const QString &text, const QString &title) {
  MsgResult = platform::MsgBox(text, platform::vbOKOnly, title, this);
}

platform::Link &Form4::radioLink() {
  if (!link) {
    platform::AbortCondition abort([this] { return closing; });
    // done() sets `closing` before the dialog announces that it has finished.
    abort.wakeOn(static_cast<QDialog *>(this), &QDialog::finished);
    link = std::make_unique<platform::Link>(*MSComm1, *SIRIAL_TIMER, std::move(abort));
  }
  return *link;
}

platform::Tries &Form4::retryLayer() {
  if (!tries)
    tries = std::make_unique<platform::Tries>(radioLink());
  return *tries;
}

bool Form4::retryFollows() {
  return retryLayer().retryFollows(RetryCount + 1 <= kFontRetryLimit);
}

// No receive event until the frame has gone, a send event once it has, buffers sized for the
// frame and its reply; then the port is readied and opened, and the link sends the frame.
void Form4::sendFrame(const std::uint8_t *bytes, std::size_t length) {
  MSComm1->setRThreshold(0);
  MSComm1->setSThreshold(1);
  MSComm1->setOutBufferSize(static_cast<int>(length));
  platform::readyPort(*MSComm1, kFontPortSettings, shared().ComPortNo, kFontInBufferSize);
  timerOn();
  radioLink().send(std::span(bytes, length));
}

// Before a frame goes out on a line out of step: the link discards what arrives until the line
// has been quiet for the time-out. A line that keeps talking is one more failed try. False when
// nothing may be sent: the window is closing, or the failed tries are used up ("Com Error").
// Throws CommPortError when the port cannot be opened again.
bool Form4::settleLine() {
  MSComm1->setRThreshold(0);
  // The settle before the first frame looks at the line of the port the frames go to.
  if (!MSComm1->portOpen())
    MSComm1->setCommPort(shared().ComPortNo);
  for (;;) {
    platform::TryEnd end;
    {
      const QScopedValueRollback settleGuard(settling, true);
      end = retryLayer().beforeTry();
    }
    if (closing || end == platform::TryEnd::Aborted)
      return false;
    if (end == platform::TryEnd::Accepted)
      return true;
    if (++RetryCount > kFontRetryLimit) {
      endComError();
      return false;
    }
  }
}

// ---- Frames -----------------------------------------------------------------------------------

// The identification fills bytes 0 to 9 of CmdBuf; byte 10 keeps what it held (0 in a fresh
// window, CR after a read frame), and all 11 bytes go out.
void Form4::SendFontIdentCmd() {
  const Bytes id = identCommand();
  std::copy(id.begin(), id.end(), CmdBuf.begin());
  sendFrame(CmdBuf.data(), CmdBuf.size());
}

void Form4::SendFontWriteCmd(int glyph) {
  FontCmd = fontWriteFrame(glyph, shared().FontDots[static_cast<std::size_t>(glyph)]);
  sendFrame(FontCmd.data(), FontCmd.size());
}

void Form4::SendSelectedFontWriteCmd() {
  SendFontWriteCmd(selectedGlyph());
}

void Form4::SendFontReadCmd(int glyph) {
  const Bytes frame = fontReadFrame(glyph);
  std::copy(frame.begin(), frame.end(), CmdBuf.begin());
  sendFrame(CmdBuf.data(), CmdBuf.size());
}

void Form4::SendSelectedFontReadCmd() {
  SendFontReadCmd(selectedGlyph());
}

bool Form4::DecodeFontReply(int glyph) {
  const auto dots = decodeFontGlyph(RxBuf);
  if (!dots)
    return false;
  MSFlexGrid1->setRedraw(false);
  shared().FontDots[static_cast<std::size_t>(glyph)] = *dots;
  paintGlyph(glyph);
  return true;
}

bool Form4::DecodeSelectedFontReply() {
  const bool decoded = DecodeFontReply(selectedGlyph());
  MSFlexGrid1->setRedraw(true);
  return decoded;
}

void Form4::sendByTable(FontFrame frame) {
  switch (frame) {
  case FontFrame::Ident:
    SendFontIdentCmd();
    break;
  case FontFrame::SelectedWrite:
    SendSelectedFontWriteCmd();
    break;
  case FontFrame::SelectedRead:
    SendSelectedFontReadCmd();
    break;
  case FontFrame::GlyphWrite:
    SendFontWriteCmd(FontWriteNo);
    break;
  case FontFrame::GlyphRead:
    SendFontReadCmd(FontReadNo);
    break;
  }
}

// ---- The starts -------------------------------------------------------------------------------

void Form4::FONT_WRITE_Click() {
  startTransfer(FontTransferKind::Write);
}

void Form4::R_FONT_Click() {
  startTransfer(FontTransferKind::Read);
}

void Form4::WRITE_ALL_Click() {
  startTransfer(FontTransferKind::WriteAll);
}

void Form4::READ_ALL_Click() {
  startTransfer(FontTransferKind::ReadAll);
}

void Form4::startTransfer(FontTransferKind kind) {
  if (COM_TYPE > kFontIdle || closing)
    return;
  const bool single = kind == FontTransferKind::Write || kind == FontTransferKind::Read;
  QPushButton *own = kind == FontTransferKind::Write  ? FONT_WRITE
                     : kind == FontTransferKind::Read ? R_FONT
                                                      : nullptr;
  try {
    if (own)
      own->setEnabled(false);
    COM_TYPE = fontStartState(kind);
    tries.reset(); // what a transfer knows of the radio's answers begins with its settle
    stoppedAnswering = false;
    // The last transfer may have ended on a try that failed on the line.
    if (!settleLine())
      return;
    SendFontIdentCmd();
  } catch (const platform::CommPortError &) {
    // Only the clicked button can have been disabled: everything usable before is usable again.
    COM_TYPE = kFontIdle;
    SIRIAL_TIMER->setEnabled(false);
    MSFlexGrid1->setHighLight(1);
    if (single)
      setLockedSetEnabled(true);
    else
      FONT_WRITE->setEnabled(true);
    showFontMessage(QStringLiteral("Port Error"), kErrorTitle);
    COM_TYPE = kFontIdle;
    closePort();
    return;
  }
  platform::showProgress(*ProgressBar1, 0);
  setLockedSetEnabled(false);
  if (!single)
    RetryCount = 0;
  if (kind == FontTransferKind::ReadAll) {
    MSFlexGrid1->setRedraw(false);
    MSFlexGrid1->setHighLight(0);
    FontReadNo = 0;
  }
}

// ---- Communication events ---------------------------------------------------------------------

void Form4::MSComm1_OnComm(int commEvent) {
  if (closing || settling)
    return;
  if (commEvent == platform::comEvSend)
    onSendEvent();
  else if (commEvent == platform::comEvReceive)
    onReceiveEvent();
}

// The frame has left: wait for its whole reply. Setting the threshold raises no event, so a
// reply that is complete already is handled here (the watch looks at once).
void Form4::onSendEvent() {
  if (COM_TYPE < kFontFirstState || COM_TYPE > kFontLastState)
    return;
  const FontTransferStep &step = *fontTransferStep(COM_TYPE);
  // In Write ALL's identification the period begun by the send runs on.
  if (step.transfer != FontTransferKind::WriteAll || step.sent != FontFrame::Ident)
    SIRIAL_TIMER->setEnabled(false);
  COM_TYPE = awaitingReply(step.state);
  const int length = static_cast<int>(step.replyLength);
  MSComm1->setRThreshold(length);
  timerOn();
  replyWatch->watch(length);
}

// The whole reply is in: the link judges it (its length, its echo) and logs the exchange, then
// the glyph's digits are checked. A reply that fails is a failed try, counted as a time-out is.
// False when no reply is awaited.
bool Form4::onReceiveEvent() {
  if (settling || COM_TYPE < awaitingReply(kFontWriteIdent) ||
      COM_TYPE > awaitingReply(kFontReadAllGlyph))
    return false;
  const FontTransferStep &step = *fontTransferStep(COM_TYPE);
  replyWatch->stop();
  SIRIAL_TIMER->setEnabled(false);
  platform::ExchangeResult result =
      radioLink().conclude(platform::WaitEnd::Enough, MSComm1->input(),
                           static_cast<int>(step.replyLength), retryFollows());
  closePort();
  const platform::TryEnd end = retryLayer().judge(
      result, [&step](const Bytes &reply) { return checkReply(step.sent, reply); });
  if (end != platform::TryEnd::Accepted) {
    failedTry(&step);
    return true;
  }
  RxBuf = std::move(result.reply);
  try {
    if (step.transfer == FontTransferKind::Write || step.transfer == FontTransferKind::Read)
      handleSingleReply();
    else
      handleBulkReply();
  } catch (const platform::CommPortError &) {
    endPortFailure();
  }
  return true;
}

void Form4::handleSingleReply() {
  switch (COM_TYPE) {
  case awaitingReply(kFontWriteIdent):
  case awaitingReply(kFontReadIdent):
    if (isAcceptedFontIdentReply(RxBuf)) {
      const bool write = COM_TYPE == awaitingReply(kFontWriteIdent);
      MSComm1->setRThreshold(0);
      platform::showProgress(*ProgressBar1, kProgressHalf);
      COM_TYPE = write ? kFontWriteGlyph : kFontReadGlyph;
      if (write)
        SendSelectedFontWriteCmd();
      else
        SendSelectedFontReadCmd();
    } else {
      const bool write = COM_TYPE == awaitingReply(kFontWriteIdent);
      COM_TYPE = kFontIdle;
      setLockedSetEnabled(true);
      showFontMessage(fontDataError(write ? kState11 : kState13), kErrorTitle);
    }
    break;
  case awaitingReply(kFontWriteGlyph): // the glyph's acknowledgement
    setLockedSetEnabled(true);
    if (isAcceptedFontWriteReply(RxBuf)) {
      platform::showProgress(*ProgressBar1, kProgressFull);
      MSComm1->setRThreshold(0);
      COM_TYPE = kFontIdle;
      if (shared().AllSeq == 0)
        showFontMessage(QStringLiteral("Success Font Write"), kFinishTitle);
      platform::showProgress(*ProgressBar1, 0);
    } else {
      COM_TYPE = kFontIdle;
      showFontMessage(fontDataError(kState12), kErrorTitle);
    }
    break;
  case awaitingReply(kFontReadGlyph): // the glyph
    platform::showProgress(*ProgressBar1, kProgressFull);
    COM_TYPE = kFontIdle;
    DecodeSelectedFontReply();
    setLockedSetEnabled(true);
    if (shared().AllSeq == 0)
      showFontMessage(QStringLiteral("Success Font Read"), kFinishTitle);
    platform::showProgress(*ProgressBar1, 0);
    break;
  default:
    break;
  }
}

void Form4::handleBulkReply() {
  switch (COM_TYPE) {
  case awaitingReply(kFontWriteAllIdent):
    if (isAcceptedFontIdentReply(RxBuf)) {
      MSComm1->setRThreshold(0);
      FontWriteNo = 0;
      COM_TYPE = kFontWriteAllGlyph;
      SendFontWriteCmd(0);
      FontWriteNo = 1;
      platform::showProgress(*ProgressBar1, fontBulkProgress(FontWriteNo));
    } else {
      COM_TYPE = kFontIdle;
      showFontMessage(fontDataError(kState11), kErrorTitle);
      FONT_WRITE->setEnabled(true);
    }
    break;
  case awaitingReply(kFontWriteAllGlyph): // a glyph's acknowledgement
    if (!isAcceptedFontWriteReply(RxBuf)) {
      COM_TYPE = kFontIdle;
      showFontMessage(fontDataError(kState12), kErrorTitle);
      FONT_WRITE->setEnabled(true);
    } else if (FontWriteNo < kFontGlyphCount) {
      COM_TYPE = kFontWriteAllGlyph;
      SendFontWriteCmd(FontWriteNo);
      ++FontWriteNo;
      platform::showProgress(*ProgressBar1, fontBulkProgress(FontWriteNo));
    } else {
      MSComm1->setRThreshold(0);
      platform::showProgress(*ProgressBar1, kProgressFull);
      COM_TYPE = kFontIdle;
      if (shared().AllSeq == 0)
        showFontMessage(QStringLiteral("All Font Data Write"), kFinishTitle);
      setLockedSetEnabled(true);
      platform::showProgress(*ProgressBar1, 0);
    }
    break;
  case awaitingReply(kFontReadAllIdent):
    if (isAcceptedFontIdentReply(RxBuf)) {
      MSComm1->setRThreshold(0);
      FontReadNo = 0;
      COM_TYPE = kFontReadAllGlyph;
      SendFontReadCmd(0);
      FontReadNo = 1;
      platform::showProgress(*ProgressBar1, fontBulkProgress(FontReadNo));
    } else {
      COM_TYPE = kFontIdle;
      showFontMessage(fontDataError(kState11), kErrorTitle);
      MSFlexGrid1->setRedraw(true);
      MSFlexGrid1->setHighLight(1);
      setLockedSetEnabled(true);
    }
    break;
  case awaitingReply(kFontReadAllGlyph): // a glyph
    if (FontReadNo < kFontGlyphCount) {
      MSComm1->setRThreshold(0);
      COM_TYPE = kFontReadAllGlyph;
      DecodeFontReply(std::max(FontReadNo - 1, 0));
      SendFontReadCmd(FontReadNo);
      ++FontReadNo;
      platform::showProgress(*ProgressBar1, fontBulkProgress(FontReadNo));
    } else {
      COM_TYPE = kFontIdle;
      DecodeFontReply(kFontGlyphCount - 1);
      platform::showProgress(*ProgressBar1, kProgressLastGlyph);
      FontReadNo = 0;
      // Choosing another glyph first makes the list repaint glyph 0 with its new dots.
      FONT_LIST->setCurrentIndex(1);
      FONT_LIST->setCurrentIndex(0);
      setLockedSetEnabled(true);
      platform::showProgress(*ProgressBar1, kProgressFull);
      MSFlexGrid1->setRedraw(true);
      MSFlexGrid1->setHighLight(1);
      platform::showProgress(*ProgressBar1, 0);
      if (shared().AllSeq != 0) {
        autoReadDone = true;
        Command1_Click(); // the window goes once this handler has returned
      } else {
        showFontMessage(QStringLiteral("All Font Data Read"), kFinishTitle);
      }
    }
    break;
  default:
    break;
  }
}

// ---- Time-out, failed tries and the failure ends ----------------------------------------------

void Form4::SIRIAL_TIMER_Timer() {
  if (closing || settling)
    return;
  // The port raises its receive event the moment the reply is complete; one that is complete
  // but not yet handled is handled before the time-out.
  if (replyWatch->watching() && MSComm1->portOpen() &&
      MSComm1->inBufferCount() >= MSComm1->rThreshold() && onReceiveEvent())
    return;
  SIRIAL_TIMER->setEnabled(false);
  replyWatch->stop();
  const FontTransferStep *step = fontTransferStep(COM_TYPE);
  platform::ExchangeResult result;
  if (step) {
    // The link takes an answer still owed before the port closes, when a try is left to follow;
    // meanwhile no event of the port or the timer is handled.
    const QScopedValueRollback settleGuard(settling, true);
    const platform::WaitEnd end =
        MSComm1->lineFailed() ? platform::WaitEnd::PortFailed : platform::WaitEnd::TimedOut;
    result = radioLink().conclude(end, MSComm1->input(), static_cast<int>(step->replyLength),
                                  retryFollows());
  }
  if (closing)
    return;
  if (result.outcome == platform::ExchangeOutcome::PortFailed) {
    endPortFailure();
    return;
  }
  closePort();
  // Heard and not answered right after an answer that was given up: the radio has stopped
  // answering, and the transfer ends now, whatever tries are left.
  if (retryLayer().judge(result, {}) == platform::TryEnd::Stopped) {
    stoppedAnswering = true;
    endComError();
    return;
  }
  failedTry(step);
}

// The line hung up or failed while a reply was awaited: the transfer ends now, not at the
// time-out. (A settle or an owed wait under way learns of it itself and ends as a port failure.)
void Form4::onLineLost() {
  if (closing || settling || COM_TYPE <= kFontIdle)
    return;
  // The exchange under way ends here: the link logs it as failed and leaves the line out of step.
  if (const FontTransferStep *step = fontTransferStep(COM_TYPE); step && MSComm1->portOpen())
    radioLink().conclude(platform::WaitEnd::PortFailed, MSComm1->input(),
                         static_cast<int>(step->replyLength), false);
  endPortFailure();
}

// A try failed (no whole reply in time, or one that failed a check): it is counted, and unless
// that used up the tries the table's frame goes out again once the line has settled.
void Form4::failedTry(const FontTransferStep *step) {
  ++RetryCount;
  if (RetryCount > kFontRetryLimit) {
    endComError();
    return;
  }
  if (!step)
    return; // only counted
  COM_TYPE = step->timeOutState;
  // Write ALL sends the glyph whose acknowledgement is missing once more.
  if (step->timeOutFrame == FontFrame::GlyphWrite && FontWriteNo > 0)
    --FontWriteNo;
  try {
    if (settleLine())
      sendByTable(step->timeOutFrame);
  } catch (const platform::CommPortError &) {
    endPortFailure();
  }
}

void Form4::endComError() {
  RetryCount = 0;
  COM_TYPE = kFontIdle;
  showFontMessage(QStringLiteral("Com Error"), kErrorTitle);
  MSFlexGrid1->setRedraw(true);
  MSFlexGrid1->setHighLight(0);
  platform::showProgress(*ProgressBar1, 0);
  setLockedSetEnabled(true);
}

// The port failed between two frames (taken by another program, or the device has gone): the
// transfer ends; the glyphs decoded so far stay, and the window stays open.
void Form4::endPortFailure() {
  COM_TYPE = kFontIdle;
  SIRIAL_TIMER->setEnabled(false);
  replyWatch->stop();
  closePort();
  setLockedSetEnabled(true);
  MSFlexGrid1->setRedraw(true);
  MSFlexGrid1->setHighLight(1);
  platform::showProgress(*ProgressBar1, 0);
  showFontMessage(QStringLiteral("Port Error"), kErrorTitle);
}

} // namespace memedit
