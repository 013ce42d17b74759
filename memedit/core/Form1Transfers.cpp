// The channel transfers of the memory page: every row ("Memory Read", "Memory Write"), the
// selected rows ("One Memory Read", "One Memory Write"), the blanking of the rows not in use
// after a read, and the pass table that follows a write.
//
// Every handler runs on the window thread and yields to pending events between exchanges; the
// busy lock turns away any other transfer meanwhile. The grid stays usable during a transfer,
// so a click may move its current row: each loop makes its row current again right before the
// record codec, which works on the current row.

#include "memedit/core/BusyCode.h"
#include "memedit/core/Form1.h"

#include "memedit/core/MemRecordCodec.h"
#include "memedit/core/SharedState.h"
#include "memedit/core/TransferEndings.h"
#include "platform/serial/CommPort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Timer.h"

#include <QLineEdit>
#include <QProgressBar>

#include <algorithm>
#include <functional>

namespace memedit {

namespace {

constexpr int kIdentTries = 3;
// Failed replies allowed over a whole row loop, not per row.
constexpr int kReadFailureLimit = 30;
constexpr int kWriteFailureLimit = 20;

// The bar of a whole-table transfer runs to 1,704 over the 1,623 rows and its percentage is the
// row number / 17, so both reach their end only once the last row is done.
constexpr int kAllRowsBarMaximum = 1704;
constexpr int kAllRowsPercentDivisor = 17;
constexpr int kPercentDone = 100;

// The pass-table phase.
constexpr int kPassFirstTries = 3;
constexpr int kPassBlockFailureLimit = 10;
constexpr int kPassLastTries = 2;
constexpr int kPassBarMaximum = 100;
constexpr int kPassBarAfterFirst = 20;
constexpr int kPassBarBase = 20;
constexpr int kPassBarPerFrame = 5;

constexpr int kAlignLeftTop = 0;

void showAllRowsProgress(Form1 &f, int row) {
  showBar(f, row);
  showPercent(f, row / kAllRowsPercentDivisor);
}

// ---- One command with its tries --------------------------------------------------------------

using platform::TryEnd;

// A read reply's data digits: a reply of the right length whose digits do not hold may be
// another command's bytes, so the line is out of step before the retry.
platform::Verdict judgeReadReply(const Bytes &reply) {
  return platform::dataCheck(isAcceptedChannelReadReply(reply));
}

// One command through the window's retry layer, its failed tries counted in RetryCount (which
// the caller sets, or leaves running over a whole loop) up to `limit`. On the abort the window
// is unloaded here and the handler just ends.
TryEnd sendWithTries(Form1 &f, const std::function<void()> &send, std::size_t replyLength,
                     const std::function<platform::Verdict(const Bytes &)> &judge, int limit,
                     const std::function<void(TryEnd)> &afterTry = {}) {
  const TryEnd end = f.exchangeWithTries(send, static_cast<int>(replyLength), judge,
                                         platform::budgetOf(f.RetryCount, limit), afterTry);
  if (end == TryEnd::Aborted)
    unloadIfClosing(f);
  return end;
}

// The record of `row`, read into RxBuf. Every try first runs `beforeTry` (the loop's yield and
// progress) and makes the row current again, since a click meanwhile may have moved it.
TryEnd readRecordOfRow(Form1 &f, int row, const std::function<void()> &beforeTry) {
  return sendWithTries(
      f,
      [&] {
        beforeTry();
        f.MSFlexGrid1->setRow(row);
        f.SendMemReadCmd();
      },
      kReadReplyLength, judgeReadReply, kReadFailureLimit);
}

void decodeIntoRow(Form1 &f, int row) {
  f.MSFlexGrid1->setRow(row);
  f.DecodeMemRecord();
}

TryEnd writeRecordOfRow(Form1 &f, int row, const std::function<void()> &beforeTry) {
  return sendWithTries(
      f,
      [&] {
        beforeTry();
        f.MSFlexGrid1->setRow(row);
        f.SendMemWriteCmd();
      },
      kMemWriteReplyLength, writeReplyJudge(kMemWriteFrameLength), kWriteFailureLimit);
}

// The identification that opens a transfer. False when the handler ends here: on an abort the
// window has been unloaded, on a failure `endFailure` has reported it.
bool identifyOrEnd(Form1 &f, bool yieldBeforeTry, void (*endFailure)(Form1 &)) {
  return !endedAt(f, f.identifyRadio(kIdentTries, yieldBeforeTry), endFailure);
}

// ---- The pass table ---------------------------------------------------------------------------

enum class PassPhaseEnd { Accepted, Aborted, FirstFailed, BlocksFailed, LastFailed };

// Frame k of the pass table with the tries RetryCount has left up to `limit`. Frame 1 collects
// and sorts the table again on every try.
TryEnd sendPassFrame(Form1 &f, int k, int limit, const std::function<void(TryEnd)> &afterTry = {}) {
  const std::size_t replyLength = passFrameReplyLength(k);
  return sendWithTries(
      f,
      [&f, k] {
        if (k == 1)
          f.SendPassListFirst();
        else
          f.SendPassListBlock(k);
      },
      replyLength, writeReplyJudge(replyLength - kWriteReplyExtra), limit, afterTry);
}

// The twelve frames of the pass table with their tries and limits. RetryCount counts the tries
// of frame 1, the failures over frames 2 to 11, then the tries of frame 12.
PassPhaseEnd runPassTablePhase(Form1 &f, bool showProgress) {
  const auto progress = [&](int value) {
    if (showProgress) {
      showBar(f, value);
      showPercent(f, value);
    }
  };
  if (showProgress) {
    f.ProgressBar1->setMaximum(kPassBarMaximum);
    showBar(f, 0);
  }
  f.PassFrame = 1;
  f.RetryCount = 0;
  switch (sendPassFrame(f, 1, kPassFirstTries)) {
  case TryEnd::Aborted:
    return PassPhaseEnd::Aborted;
  case TryEnd::Failed:
    return PassPhaseEnd::FirstFailed;
  case TryEnd::Accepted:
    break;
  }

  progress(kPassBarAfterFirst);
  f.PassFrame = 2;
  f.TusinState = busyNumber(BusyCode::PassBlocks);
  f.RetryCount = 0;
  // Every try of a block shows its frame's progress, the failed ones too.
  const auto blockProgress = [&](TryEnd end) {
    if (end != TryEnd::Aborted)
      progress(kPassBarPerFrame * f.PassFrame + kPassBarBase);
  };
  while (f.PassFrame < kPassFrameCount) {
    switch (sendPassFrame(f, f.PassFrame, kPassBlockFailureLimit, blockProgress)) {
    case TryEnd::Aborted:
      return PassPhaseEnd::Aborted;
    case TryEnd::Failed:
      return PassPhaseEnd::BlocksFailed;
    case TryEnd::Accepted:
      ++f.PassFrame;
      break;
    }
  }

  f.RetryCount = 0;
  switch (sendPassFrame(f, kPassFrameCount, kPassLastTries)) {
  case TryEnd::Aborted:
    return PassPhaseEnd::Aborted;
  case TryEnd::Failed:
    return PassPhaseEnd::LastFailed;
  case TryEnd::Accepted:
    break;
  }
  return PassPhaseEnd::Accepted;
}

// ---- Selected rows ----------------------------------------------------------------------------

// The range from the current row to the selection end, top to bottom whichever way it was
// dragged.
void takeSelection(Form1 &f) {
  const int row = f.MSFlexGrid1->row();
  const int end = f.MSFlexGrid1->rowSel();
  f.SelFirst = std::min(row, end);
  f.SelLast = std::max(row, end);
  f.SelCount = f.SelLast - f.SelFirst + 1;
  if (row != end)
    f.MSFlexGrid1->setRow(f.SelFirst);
  f.SelDone = 0;
}

void showSelectedProgress(Form1 &f) {
  showPercent(f, f.SelDone * kPercentDone / f.SelCount);
}

// Highlighting and painting off, the port prepared, the radio identified.
bool startSelectedTransfer(Form1 &f) {
  f.MSFlexGrid1->setHighLight(0);
  f.MSFlexGrid1->setRedraw(false);
  f.preparePort();
  return identifyOrEnd(f, false, endFailedMessageFirst);
}

} // namespace

// ---- "Memory Read" ----------------------------------------------------------------------------

void Form1::READ_Botton_Click() {
  if (TusinState != 0)
    return;
  HandlerScope scope(*this);
  try {
    TusinState = busyNumber(BusyCode::MemoryRead);
    preparePort();
    RetryCount = 0;
    MSFlexGrid1->setHighLight(0);
    if (!identifyOrEnd(*this, false, endFailed))
      return;

    ProgressBar1->setMaximum(kAllRowsBarMaximum);
    showBar(*this, 0);
    RetryCount = 0;
    MSFlexGrid1->setRedraw(false);
    // RetryCount counts the failed replies over the whole loop.
    for (int row = kFirstBankRow; row <= kLastRow; ++row) {
      const TryEnd end = readRecordOfRow(*this, row, [&] {
        platform::doEvents();
        showAllRowsProgress(*this, row);
      });
      if (end == TryEnd::Aborted)
        return;
      if (end == TryEnd::Failed) {
        endFailed(*this); // what was read stays; nothing is blanked
        return;
      }
      platform::doEvents();
      decodeIntoRow(*this, row);
    }

    showPercent(*this, kPercentDone);
    showBar(*this, kAllRowsBarMaximum);
    platform::doEvents();
    ClearUnusedRows();
    if (unloadIfClosing(*this))
      return;
    if (reportsSuccess(*this)) {
      MSFlexGrid1->setRedraw(true);
      showSuccess(*this);
    }
    AllMode = kAllModeDone;
    TusinEnd();
    showBar(*this, 0);
  } catch (const platform::CommPortError &) {
    portErrorPath();
  }
}

// ---- "Memory Write" ---------------------------------------------------------------------------

void Form1::WRITE_Botton_Click() {
  if (TusinState != 0)
    return;
  HandlerScope scope(*this);
  try {
    ProgressBar1->setMaximum(kAllRowsBarMaximum);
    showBar(*this, 0);
    MSFlexGrid1->setHighLight(0);
    MSFlexGrid1->setRow(kFirstBankRow);
    TusinState = busyNumber(BusyCode::MemoryWrite);
    preparePort();
    RetryCount = 0;
    MSFlexGrid1->setRedraw(false);
    if (!identifyOrEnd(*this, true, endFailed))
      return;

    RetryCount = 0; // the failed replies over the whole loop
    for (int row = kFirstBankRow; row <= kLastRow; ++row) {
      const TryEnd end = writeRecordOfRow(*this, row, [&] {
        platform::doEvents();
        showAllRowsProgress(*this, row);
        platform::doEvents();
      });
      if (end == TryEnd::Aborted)
        return;
      if (end == TryEnd::Failed) {
        RetryCount = 0;
        endFailed(*this); // the pass table is not sent
        return;
      }
    }

    showPercent(*this, kPercentDone);
    showBar(*this, kAllRowsBarMaximum);
    switch (runPassTablePhase(*this, true)) {
    case PassPhaseEnd::Aborted:
      return;
    case PassPhaseEnd::FirstFailed:
    case PassPhaseEnd::BlocksFailed:
    case PassPhaseEnd::LastFailed:
      endFailed(*this);
      return;
    case PassPhaseEnd::Accepted:
      break;
    }

    showBar(*this, kPassBarMaximum);
    showPercent(*this, kPercentDone);
    if (reportsSuccess(*this))
      showSuccess(*this);
    TusinEnd();
    AllMode = kAllModeDone;
    showBar(*this, 0);
    MSFlexGrid1->setRedraw(true);
  } catch (const platform::CommPortError &) {
    AllMode = kAllModeFailed;
    portErrorPath();
  }
}

// ---- "One Memory Read" ------------------------------------------------------------------------

void Form1::MEM_ONE_READ_Click() {
  if (TusinState != 0)
    return;
  HandlerScope scope(*this);
  try {
    TusinState = busyNumber(BusyCode::MemoryRead);
    takeSelection(*this);
    if (!startSelectedTransfer(*this))
      return;

    ProgressBar1->setMaximum(SelCount);
    RetryCount = 0; // the failed replies over the whole range
    while (SelFirst <= SelLast) {
      const TryEnd end = readRecordOfRow(*this, SelFirst, [&] {
        platform::doEvents();
        showBar(*this, SelDone + 1);
      });
      if (end == TryEnd::Aborted)
        return;
      if (end == TryEnd::Failed) {
        endFailed(*this);
        return;
      }
      decodeIntoRow(*this, SelFirst);
      for (int c = kColLabel; c < kColumnCount; ++c)
        MSFlexGrid1->setColAlignment(c, kAlignLeftTop);
      ++SelFirst;
      ++SelDone;
      showSelectedProgress(*this);
    }

    ClearUnusedRows(); // every row of the table not in use, not only the selected ones
    if (unloadIfClosing(*this))
      return;
    endSucceeded(*this);
    MSFlexGrid1->setRedraw(true);
  } catch (const platform::CommPortError &) {
    portErrorPath();
  }
}

// ---- "One Memory Write" -----------------------------------------------------------------------

void Form1::MEM_ONE_WRITE_Click() {
  if (TusinState != 0)
    return;
  HandlerScope scope(*this);
  try {
    takeSelection(*this);
    ProgressBar1->setMaximum(SelCount);
    TusinState = busyNumber(BusyCode::OneMemoryWrite);
    if (!startSelectedTransfer(*this))
      return;

    // Only a selection that begins or ends on a PASS row rewrites the pass table.
    const bool passTableToo = isPassRow(SelFirst) || isPassRow(SelLast);
    RetryCount = 0; // the failed replies over the whole range
    while (SelFirst <= SelLast) {
      const TryEnd end = writeRecordOfRow(*this, SelFirst, [&] {
        platform::doEvents();
        showBar(*this, SelDone + 1);
      });
      if (end == TryEnd::Aborted)
        return;
      if (end == TryEnd::Failed) {
        RetryCount = 0;
        endFailed(*this); // the pass table is not sent
        // TusinEnd a second time, after the message: the message box ran its own event loop,
        // and this path has always reset the controls once more when it is closed. TusinEnd
        // only sets controls and state, so running it twice changes nothing else.
        MSFlexGrid1->setHighLight(1);
        TusinEnd();
        return;
      }
      ++SelFirst;
      ++SelDone;
      showSelectedProgress(*this);
    }

    if (passTableToo) {
      switch (runPassTablePhase(*this, false)) {
      case PassPhaseEnd::Aborted:
        return;
      case PassPhaseEnd::FirstFailed:
      case PassPhaseEnd::LastFailed:
        endFailed(*this);
        return;
      case PassPhaseEnd::BlocksFailed:
        endFailedWhileBusy(*this);
        return;
      case PassPhaseEnd::Accepted:
        break;
      }
    }

    if (reportsSuccess(*this))
      showSuccess(*this);
    AllMode = kAllModeDone;
    MSFlexGrid1->setHighLight(1);
    TusinEnd();
    MSFlexGrid1->setRedraw(true);
  } catch (const platform::CommPortError &) {
    portErrorPath();
  }
}

// ---- Blanking the rows not in use -------------------------------------------------------------

// Rows 1 to 1,603 whose channel is not in use lose their cells and name; the CALL rows keep
// theirs, and the BUG rows are never touched. The index arrays keep their values.
void Form1::ClearUnusedRows() {
  SharedState &s = shared();
  int lastBlanked = 0;
  for (int row = kFirstBankRow; row < kFirstBugRow; ++row) {
    platform::doEvents();
    const int c = channelIndexOfRow(row);
    if (s.MemUsed[c] != 0 || isCallRow(row))
      continue;
    for (int col = kColFreq; col <= kColName; ++col)
      MSFlexGrid1->setTextMatrix(row, col, QString());
    s.MemName[c].clear();
    lastBlanked = row;
  }
  if (lastBlanked != 0) {
    MSFlexGrid1->setRow(lastBlanked);
    MSFlexGrid1->setCol(kColName);
  }
}

// ---- Pass-table frames ------------------------------------------------------------------------

void Form1::SendPassListFirst() {
  const SharedState &s = shared();
  PassRows rows;
  for (int p = 0; p < kPassCount; ++p) {
    const int row = kFirstPassRow + p;
    rows[p].inUse = s.MemUsed[channelIndexOfRow(row)] == 1;
    rows[p].frequencyText = MSFlexGrid1->textMatrix(row, kColFreq).toStdString();
  }
  passWork = buildPassTable(rows);
  sendRegionFrame(passListFrame(passWork, 1));
}

void Form1::SendPassListBlock(int k) {
  const Bytes frame = passListFrame(passWork, k);
  if (k == kPassFrameCount)
    TusinState = busyNumber(BusyCode::PassLast);
  sendRegionFrame(frame);
}

} // namespace memedit
