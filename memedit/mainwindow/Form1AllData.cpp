// "Communication(&T)": read-all and write-all. Each runs the region transfers of the pages as
// steps, one after the other on the window thread; a step identifies the radio itself, reports
// its own failures and leaves its outcome in AllMode. Read-all also drives the font editor and
// the group dialog, which read on their own ports; write-all sends the groups and the user
// glyphs itself, on the window's port, right after the settings step.
//
// A run is one action for the user: its final message speaks for every step, and nothing the
// user clicks meanwhile starts a second transfer inside it. Between steps the busy lock is 0
// (so the next step's own guard lets it run) and the steps pump events, so the lock alone
// cannot keep clicks out; the run therefore mutes the window's buttons and menu items for as
// long as it lasts and calls the steps directly.

#include "memedit/core/BusyCode.h"
#include "memedit/core/Form1.h"

#include "memedit/core/CloneFrames.h"
#include "memedit/core/SharedState.h"
#include "memedit/core/TransferSteps.h"
#include "memedit/editor/BankPage.h"
#include "memedit/editor/BankRules.h"
#include "memedit/editor/GroupBlock.h"
#include "memedit/editor/OneTouchLists.h"
#include "memedit/settings/SettingFrame.h"
#include "platform/serial/CommPort.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Timer.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <vector>

namespace memedit {

namespace {

using platform::TryEnd;

// The busy code of write-all's group and glyph phase, and the one a run holds between its
// steps so that a handler reached meanwhile (the grid's keys, a tab) turns away.

constexpr int kGroupTries = 3;
constexpr int kGlyphFailureLimit = 3; // failed glyph replies over all eight glyphs
constexpr std::size_t kFontWriteFrameLength = writeFrameLength(kFontGlyphBytes);
constexpr std::int64_t kCompleteBankTotal = 1000;
constexpr std::uint8_t kAllSeqDriving = 1;

// Mutes the window's buttons and menu items for the run: their clicks reach no handler, while
// the run calls the handlers directly. Controls made later (the dialogs) are not touched.
class RunGuard {
public:
  RunGuard(Form1 &f, bool &runningFlag) : running(runningFlag) {
    running = true;
    for (QPushButton *b : f.findChildren<QPushButton *>())
      mute(b);
    for (QAction *a : f.findChildren<QAction *>())
      mute(a);
  }
  ~RunGuard() {
    for (const Muted &m : muted)
      if (m.object)
        m.object->blockSignals(m.wasBlocked);
    running = false;
  }
  RunGuard(const RunGuard &) = delete;
  RunGuard &operator=(const RunGuard &) = delete;

private:
  struct Muted {
    QPointer<QObject> object;
    bool wasBlocked;
  };
  void mute(QObject *o) { muted.push_back({o, o->blockSignals(true)}); }

  bool &running;
  std::vector<Muted> muted;
};

enum class StepEnd { Succeeded, Failed, Aborted };

// A step of the main window: AllMode 1, the lock open, the handler. It succeeded only when it
// left AllMode at 0: a failure sets 2, and a run-time error may leave the 1 standing.
StepEnd runMainWindowStep(Form1 &f, const std::function<void()> &handler) {
  if (f.AbortFlag == 1)
    return StepEnd::Aborted;
  f.AllMode = Form1::kAllModeStep;
  f.TusinState = 0;
  handler();
  if (f.AbortFlag == 1)
    return StepEnd::Aborted;
  f.TusinState = busyNumber(BusyCode::BetweenSteps);
  return f.AllMode == Form1::kAllModeDone ? StepEnd::Succeeded : StepEnd::Failed;
}

// A step that opens a dialog reading on its own port (font editor, group dialog); the dialog
// tells whether its automatic read completed.
StepEnd runDialogStep(Form1 &f, const std::function<bool()> &handler) {
  if (f.AbortFlag == 1)
    return StepEnd::Aborted;
  f.TusinState = 0;
  shared().AllSeq = kAllSeqDriving;
  const bool completed = handler();
  if (f.AbortFlag == 1)
    return StepEnd::Aborted;
  f.TusinState = busyNumber(BusyCode::BetweenSteps);
  return completed ? StepEnd::Succeeded : StepEnd::Failed;
}

// Whether the radio has stopped answering in the step just run: every step after it would wait
// as long again for nothing, so the run ends there. A step that failed otherwise (a command
// whose tries ran out, a refusal) does not end the run.
bool radioStoppedAnswering(const Form1 &f) {
  return f.lastCommandEnd == TryEnd::Stopped;
}

// Runs the steps in order until one sees the window closing (false), or one fails because the
// radio has stopped answering (radioStoppedAnswering holds after it).
bool runSteps(Form1 &f, std::initializer_list<std::function<StepEnd()>> steps, bool &allSucceeded) {
  for (const auto &step : steps) {
    f.lastCommandEnd = TryEnd::Accepted;
    const StepEnd end = step();
    if (end == StepEnd::Aborted)
      return false;
    if (end == StepEnd::Failed) {
      allSucceeded = false;
      if (radioStoppedAnswering(f))
        return true;
    }
  }
  return true;
}

// ---- Write-all's group and glyph phase --------------------------------------------------------

// Group block 0 or 1 with up to three tries. Aborted: the window began to close meanwhile.
TryEnd writeGroupBlock(Form1 &f, int block) {
  const std::size_t length = groupWriteFrameLength(block);
  return sendWithOwnTries(
      f, [&f, block] { f.SendGroupWriteCmd(block); }, static_cast<int>(writeReplyLength(length)),
      writeReplyJudge(length), kGroupTries);
}

// The eight glyphs in turn; a refused glyph goes again, and the third refusal over all eight
// ends the phase.
TryEnd writeGlyphs(Form1 &f) {
  const platform::Budget failures = platform::freshBudget(f.RetryCount, kGlyphFailureLimit);
  for (int glyph = 0; glyph < kFontGlyphCount; ++glyph) {
    const TryEnd end =
        f.exchangeWithTries([&f, glyph] { f.SendFontWriteCmd(glyph); },
                            static_cast<int>(writeReplyLength(kFontWriteFrameLength)),
                            writeReplyJudge(kFontWriteFrameLength), failures);
    if (end != TryEnd::Accepted)
      return end;
  }
  return TryEnd::Accepted;
}

// Both group blocks, then the glyphs; no identification (the settings step has just made one)
// and the progress display stays as the last step left it. Port failures throw.
TryEnd runGroupGlyphPhase(Form1 &f) {
  f.TusinState = busyNumber(BusyCode::GroupGlyphPhase);
  for (int block = 0; block < 2; ++block) {
    const TryEnd end = writeGroupBlock(f, block);
    if (end != TryEnd::Accepted)
      return end;
  }
  return writeGlyphs(f);
}

} // namespace

// ---- The menu -----------------------------------------------------------------------------------

void Form1::createTransferMenu() {
  Tusin_Botton = menuBar()->addMenu(QStringLiteral("Communication(&T)"));
  Tusin_Botton->setObjectName(QStringLiteral("Tusin_Botton"));
  ALL_READ = Tusin_Botton->addAction(QStringLiteral("Read All Data(&B)"));
  ALL_READ->setObjectName(QStringLiteral("ALL_READ"));
  connect(ALL_READ, &QAction::triggered, this, &Form1::ALL_READ_Click);
  ALL_WRITE = Tusin_Botton->addAction(QStringLiteral("Write All Data(&A)"));
  ALL_WRITE->setObjectName(QStringLiteral("ALL_WRITE"));
  connect(ALL_WRITE, &QAction::triggered, this, &Form1::ALL_WRITE_Click);
}

// ---- Read-all -----------------------------------------------------------------------------------

void Form1::ALL_READ_Click() {
  if (TusinState != 0 || allDataRun)
    return;
  HandlerScope scope(*this); // the window outlives the run, however it is closed meanwhile
  RunGuard guard(*this, allDataRun);
  bool allSucceeded = true;

  const bool ran = runSteps(
      *this,
      {[&] {
         const StepEnd end = runMainWindowStep(*this, [this] { READ_Botton_Click(); });
         if (end == StepEnd::Aborted)
           return end;
         // Rows that hold no channel are blanked, also after a read that gave up half-way.
         platform::doEvents();
         MSFlexGrid1->setHighLight(0);
         ClearUnusedRows();
         return AbortFlag == 1 ? StepEnd::Aborted : end;
       },
       [&] {
         const StepEnd end = runMainWindowStep(*this, [this] { bankPage->READ_BANK_Click(); });
         // The keys read next name banks by number; the bank lists have to list the banks
         // just read, or a key on a bank the old sizes left empty would show (and be written
         // back as) another bank.
         if (end != StepEnd::Aborted)
           oneTouchLists->rebuildBankChoices();
         return end;
       },
       [&] { return runMainWindowStep(*this, [this] { READ_ONE_TOUCH_Click(); }); },
       [&] { return runMainWindowStep(*this, [this] { TITLE_READ_Click(); }); },
       [&] { return runMainWindowStep(*this, [this] { settingFrame->SETTING_READ_Click(); }); },
       [&] { return runDialogStep(*this, [this] { return Command1_Click(); }); },
       [&] { return runDialogStep(*this, [this] { return bankPage->GROUP_SET_Click(); }); }},
      allSucceeded);
  if (!ran) {
    unloadMainWindow();
    return;
  }

  // TusinEnd also releases the lock the run held between its steps.
  TusinEnd();
  shared().AllSeq = 0;
  if (allSucceeded)
    showMessage(*this, "Success ALL DATA READ", " Finish");
  else
    showError(*this);
}

// ---- Write-all ----------------------------------------------------------------------------------

void Form1::ALL_WRITE_Click() {
  if (TusinState != 0 || allDataRun)
    return;
  HandlerScope scope(*this);
  RunGuard guard(*this, allDataRun);
  bool allSucceeded = true;

  // The stand-alone "Bank Write" is offered only at a total of 1,000; sizes that add up to
  // anything else would give the radio banks that overlap or leave channels out.
  const auto writeBanks = [this] {
    if (bankTotalOf(bankSizes()) == kCompleteBankTotal)
      bankPage->WRITE_BANK_Click();
    else
      endFailed(*this);
  };
  const bool ran = runSteps(
      *this,
      {[&] { return runMainWindowStep(*this, [this] { WRITE_Botton_Click(); }); },
       [&] { return runMainWindowStep(*this, writeBanks); },
       [&] { return runMainWindowStep(*this, [this] { WRITE_ONE_TOUCH_Click(); }); },
       [&] { return runMainWindowStep(*this, [this] { TITLE_WRITE_Click(); }); },
       [&] { return runMainWindowStep(*this, [this] { settingFrame->SETTING_WRITE_Click(); }); }},
      allSucceeded);
  if (!ran || AbortFlag == 1) {
    unloadMainWindow();
    return;
  }

  try {
    switch (radioStoppedAnswering(*this) ? TryEnd::Failed : runGroupGlyphPhase(*this)) {
    case TryEnd::Aborted:
      unloadMainWindow();
      return;
    case TryEnd::Failed:
    case TryEnd::Stopped:
      allSucceeded = false;
      break;
    case TryEnd::Accepted:
      break;
    }
  } catch (const platform::CommPortError &) {
    AllMode = kAllModeFailed;
    portErrorPath();
    return;
  }

  if (allSucceeded) {
    showSuccess(*this);
    AllMode = kAllModeDone;
    TusinEnd();
  } else {
    AllMode = kAllModeDone;
    TusinEnd();
    showError(*this);
  }
}

} // namespace memedit
