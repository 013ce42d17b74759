// The main window's tab handler: it switches the page frames, guards the bank total of 1,000
// when the user moves between pages, relabels the bank rows on entering "Memory" and rebuilds
// the one-touch bank choices on entering "Common Set".

#include "memedit/core/Form1.h"

#include "memedit/editor/BankPage.h"
#include "memedit/editor/BankRules.h"
#include "memedit/editor/OneTouchLists.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FlexGrid.h"

#include <QSignalBlocker>
#include <QTabBar>

namespace memedit {

namespace {

// The tab strip marks the page shown (CurTab; 0 before the first click is the memory page).
void markShownTab(Form1 &f) {
  const QSignalBlocker quiet(f.TabStrip1);
  f.TabStrip1->setCurrentIndex(f.CurTab == 0 ? 0 : f.CurTab - 1);
}

} // namespace

void Form1::TabStrip1_Click() {
  if (TusinState != 0) { // a refused click leaves the page shown marked
    markShownTab(*this);
    return;
  }
  HandlerScope scope(*this); // the question runs the event loop
  const int clicked = TabStrip1->currentIndex() + 1;
  const TabDecision decision = decideTab(clicked, CurTab, bankPage->shownTotal());
  if (decision.guard == TabGuard::Ignore)
    return;
  const std::uint8_t previous = CurTab;
  CurTab = static_cast<std::uint8_t>(clicked);
  if (decision.guard == TabGuard::ResetThenShow) {
    bankPage->bankReset();
  } else if (decision.guard == TabGuard::Ask) {
    MsgResult = platform::MsgBox(QStringLiteral("Bank Total Error. Init Data?"),
                                 platform::vbOKCancel, QStringLiteral("Caution"), this);
    if (MsgResult != platform::vbOK) {
      CurTab = previous;
      markShownTab(*this);
      return;
    }
    bankPage->bankReset();
  }

  if (decision.work == PageWork::Relabel) {
    MSFlexGrid1->setHighLight(0);
    writeRowLabels();
    MSFlexGrid1->setHighLight(1);
  } else if (decision.work == PageWork::RebuildOneTouch) {
    oneTouchLists->rebuildBankChoices();
  }
  // The page shown goes first: two pages shown at once would grow the window for both.
  for (int i = 0; i < static_cast<int>(A_FRAME.size()); ++i)
    if (i != clicked - 1)
      A_FRAME[i]->hide();
  A_FRAME[clicked - 1]->show();
}

} // namespace memedit
