#pragma once
// Group matrices for the tests of the group dialog's transfers: as the radio keeps them, and one
// whose every group differs from every other.

#include "memedit/core/Form1.h"
#include "memedit/editor/Form5.h"
#include "memedit/editor/GroupBlock.h"
#include "tests/sim/BankGroupRegions.h"

#include <QTimer>

#include <functional>
#include <utility>

namespace memedit::test {

// Runs `action` once a dialog of type D of `mainWindow` is shown (its modal loop runs by then).
template <typename D> void whenShown(Form1 &mainWindow, std::function<void(D &)> action) {
  auto *timer = new QTimer(&mainWindow);
  timer->setInterval(1);
  QObject::connect(timer, &QTimer::timeout, timer, [&mainWindow, timer, action] {
    D *dialog = mainWindow.findChild<D *>();
    if (dialog == nullptr || !dialog->isVisible())
      return;
    timer->stop();
    timer->deleteLater();
    action(*dialog);
  });
  timer->start();
}

// The same for the group dialog.
inline void whenGroupDialogShown(Form1 &mainWindow, std::function<void(Form5 &)> action) {
  whenShown<Form5>(mainWindow, std::move(action));
}

inline sim::RadioGroups radioGroupsOf(const GroupMatrixArray &m) {
  sim::RadioGroups g{};
  for (int i = 0; i < kGroupCount; ++i)
    for (int b = 0; b < kBankCount; ++b)
      g[i][b] = m[i][b] == 1;
  return g;
}

// Every group unlike every other, so a group that got another's banks shows.
inline GroupMatrixArray distinctGroups() {
  GroupMatrixArray m{};
  for (int g = 0; g < kGroupCount; ++g)
    for (int b = 0; b < 4; ++b)
      m[g][b] = static_cast<std::uint8_t>(((g + 1) >> b) & 1);
  return m;
}

} // namespace memedit::test
