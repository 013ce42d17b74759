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
#include "memedit/core/TransferSteps.h"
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

// ---- A row's command, counting in its loop's budget -------------------------------------------

using platform::TryEnd;

// A channel record's reply: its fixed bytes and every one of its data digits. A reply of the
// right length whose digits do not hold may be another command's bytes, so the line is out of
// step before the retry.
platform::Verdict judgeChannelReadReply(const Bytes &reply) {
  return platform::dataCheck(isAcceptedChannelReadReply(reply));
}

// The record of `row`, read into RxBuf, its failed tries counted in `loopFailures`. Every try
// first runs `beforeTry` (the loop's yield and progress) and makes the row current again, since
// a click meanwhile may have moved it.
TryEnd readRecordOfRow(Form1 &f, int row, const platform::Budget &loopFailures,
                       const std::function<void()> &beforeTry) {
  return f.exchangeWithTries(
      [&] {
        beforeTry();
        f.MSFlexGrid1->setRow(row);
        f.SendMemReadCmd();
      },
      static_cast<int>(kReadReplyLength), judgeChannelReadReply, loopFailures);
}

void decodeIntoRow(Form1 &f, int row) {
  f.MSFlexGrid1->setRow(row);
  f.DecodeMemRecord();
}

TryEnd writeRecordOfRow(Form1 &f, int row, const platform::Budget &loopFailures,
                        const std::function<void()> &beforeTry) {
  return f.exchangeWithTries(
      [&] {
        beforeTry();
        f.MSFlexGrid1->setRow(row);
        f.SendMemWriteCmd();
      },
      static_cast<int>(kMemWriteReplyLength), writeReplyJudge(kMemWriteFrameLength), loopFailures);
}

// ---- A write loop's failure -------------------------------------------------------------------

// A write loop that used up its failures: the count back at 0 before the message, as the
// program has always left it; the pass table is not sent.
void endWriteLoopFailed(Form1 &f) {
  f.RetryCount = 0;
  endFailed(f);
}

// The same for a range of selected rows, then TusinEnd a second time, after the message: the
// message box ran its own event loop, and this path has always reset the controls once more
// when it is closed. TusinEnd only sets controls and state, so running it twice changes nothing
// else.
void endRangeWriteFailed(Form1 &f) {
  endWriteLoopFailed(f);
  f.MSFlexGrid1->setHighLight(1);
  f.TusinEnd();
}

// ---- The pass table ---------------------------------------------------------------------------

enum class PassPhaseEnd { Accepted, Aborted, FirstFailed, BlocksFailed, LastFailed };

// Frame k of the pass table, its failed tries counted in `failures`. Frame 1 collects and sorts
// the table again on every try.
TryEnd sendPassFrame(Form1 &f, int k, const platform::Budget &failures,
                     const std::function<void(TryEnd)> &afterTry = {}) {
  const std::size_t replyLength = passFrameReplyLength(k);
  return f.exchangeWithTries(
      [&f, k] {
        if (k == 1)
          f.SendPassListFirst();
        else
          f.SendPassListBlock(k);
      },
      static_cast<int>(replyLength), writeReplyJudge(replyLength - kWriteReplyExtra), failures,
      afterTry);
}

// The twelve frames of the pass table with their tries and limits. RetryCount counts the tries
// of frame 1, the failures over frames 2 to 11, then the tries of frame 12. On the abort the
// window has not been unloaded yet: the caller does it.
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
  switch (sendPassFrame(f, 1, platform::freshBudget(f.RetryCount, kPassFirstTries))) {
  case TryEnd::Aborted:
    return PassPhaseEnd::Aborted;
  case TryEnd::Failed:
  case TryEnd::Stopped:
    return PassPhaseEnd::FirstFailed;
  case TryEnd::Accepted:
    break;
  }

  progress(kPassBarAfterFirst);
  f.PassFrame = 2;
  f.TusinState = busyNumber(BusyCode::PassBlocks);
  const platform::Budget blockFailures =
      platform::freshBudget(f.RetryCount, kPassBlockFailureLimit);
  // Every try of a block shows its frame's progress, the failed ones too.
  const auto blockProgress = [&](TryEnd end) {
    if (end != TryEnd::Aborted)
      progress(kPassBarPerFrame * f.PassFrame + kPassBarBase);
  };
  while (f.PassFrame < kPassFrameCount) {
    switch (sendPassFrame(f, f.PassFrame, blockFailures, blockProgress)) {
    case TryEnd::Aborted:
      return PassPhaseEnd::Aborted;
    case TryEnd::Failed:
    case TryEnd::Stopped:
      return PassPhaseEnd::BlocksFailed;
    case TryEnd::Accepted:
      ++f.PassFrame;
      break;
    }
  }

  switch (sendPassFrame(f, kPassFrameCount, platform::freshBudget(f.RetryCount, kPassLastTries))) {
  case TryEnd::Aborted:
    return PassPhaseEnd::Aborted;
  case TryEnd::Failed:
  case TryEnd::Stopped:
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
  return !endedAtIdentification(f, {.failed = endFailedMessageFirst});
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
    MSFlexGrid1->setHighLight(0);
    if (endedAtIdentification(*this))
      return;

    ProgressBar1->setMaximum(kAllRowsBarMaximum);
    showBar(*this, 0);
    const platform::Budget loopFailures = platform::freshBudget(RetryCount, kReadFailureLimit);
    MSFlexGrid1->setRedraw(false);
    for (int row = kFirstBankRow; row <= kLastRow; ++row) {
      const TryEnd end = readRecordOfRow(*this, row, loopFailures, [&] {
        platform::doEvents();
        showAllRowsProgress(*this, row);
      });
      if (endedAt(*this, end)) // on a failure what was read stays; nothing is blanked
        return;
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
    MSFlexGrid1->setRedraw(false);
    if (endedAtIdentification(*this, {.yieldBeforeTry = true}))
      return;

    const platform::Budget loopFailures = platform::freshBudget(RetryCount, kWriteFailureLimit);
    for (int row = kFirstBankRow; row <= kLastRow; ++row) {
      const TryEnd end = writeRecordOfRow(*this, row, loopFailures, [&] {
        platform::doEvents();
        showAllRowsProgress(*this, row);
        platform::doEvents();
      });
      if (endedAt(*this, end, endWriteLoopFailed))
        return;
    }

    showPercent(*this, kPercentDone);
    showBar(*this, kAllRowsBarMaximum);
    switch (runPassTablePhase(*this, true)) {
    case PassPhaseEnd::Aborted:
      unloadMainWindow();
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
    const platform::Budget rangeFailures = platform::freshBudget(RetryCount, kReadFailureLimit);
    while (SelFirst <= SelLast) {
      const TryEnd end = readRecordOfRow(*this, SelFirst, rangeFailures, [&] {
        platform::doEvents();
        showBar(*this, SelDone + 1);
      });
      if (endedAt(*this, end))
        return;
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
    const platform::Budget rangeFailures = platform::freshBudget(RetryCount, kWriteFailureLimit);
    while (SelFirst <= SelLast) {
      const TryEnd end = writeRecordOfRow(*this, SelFirst, rangeFailures, [&] {
        platform::doEvents();
        showBar(*this, SelDone + 1);
      });
      if (endedAt(*this, end, endRangeWriteFailed))
        return;
      ++SelFirst;
      ++SelDone;
      showSelectedProgress(*this);
    }

    if (passTableToo) {
      switch (runPassTablePhase(*this, false)) {
      case PassPhaseEnd::Aborted:
        unloadMainWindow();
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
