// "Bank_Link": makes sure the bank sizes total 1,000, rebuilds the one-touch bank choices,
// and opens a fresh group dialog with the columns of empty banks grey. Also the main window's
// own sender of the group blocks, which write-all uses.

#include "memedit/editor/BankPage.h"

#include "memedit/core/Form1.h"
#include "memedit/core/SharedState.h"
#include "memedit/editor/Form5.h"
#include "memedit/editor/GroupBlock.h"
#include "memedit/editor/OneTouchLists.h"

#include <QScopeGuard>

#include <memory>

namespace memedit {

namespace {

// The main window's group sender sets its port's receive buffer to this.
constexpr int kGroupReceiveBuffer = 120;

} // namespace

bool BankPage::GROUP_SET_Click() {
  if (form.TusinState != 0)
    return false;
  Form1::HandlerScope scope(form); // the dialog runs the event loop
  if (!totalIsComplete())
    bankReset(); // at least one bank holds channels from here on
  form.oneTouchLists->rebuildBankChoices();
  shared().BankOff.fill(0);

  // Its read in read-all's run happens here, before the dialog is laid out or shown.
  const auto dialog = std::make_unique<Form5>(form);
  // Read-all ends at this step when the dialog's radio stopped answering.
  const auto noteEnd = qScopeGuard([&] {
    if (dialog->radioStopped())
      form.lastCommandEnd = platform::TryEnd::Stopped;
  });
  dialog->Form_Load();
  if (dialog->hasClosed() || form.AbortFlag == 1)
    return dialog->allReadCompleted();

  dialog->layOutGrid();
  dialog->placeBesideMainWindow();
  const BankMapArray bankList = form.BankMap;
  dialog->showBankColumns(bankList);
  dialog->exec();
  return dialog->allReadCompleted();
}

void Form1::SendGroupWriteCmd(int block) {
  sendRegionFrame(groupWriteFrame(block, shared().GroupMatrix), kGroupReceiveBuffer);
}

} // namespace memedit
