#pragma once
// What the set-mode tests share: the window on the simulated radio with easy access to the
// set-mode boxes and the DTMF frame, and the radio's settings regions.

#include "transfers_support.h"

#include "memedit/settings/DtmfFrame.h"
#include "memedit/settings/SetModePage.h"
#include "memedit/settings/SettingFrame.h"
#include "tests/sim/SettingsRegion.h"

#include <QComboBox>
#include <QLineEdit>

namespace memedit::test {

class SetModeTest : public TransferTest {
protected:
  QComboBox *box(BoxArray a, int i = 0) const { return f->setModePage->box(a, i); }
  int pos(BoxArray a, int i = 0) const { return box(a, i)->currentIndex(); }
  void select(BoxArray a, int i, int position) { box(a, i)->setCurrentIndex(position); }
  DtmfFrame &dtmf() const { return *f->setModePage->dtmfFrame(); }
  SetModePage &page() const { return *f->setModePage; }
  SettingFrame &setting() const { return *f->settingFrame; }
  SetModePositions positions() const { return page().positions(); }
  QString item(BoxArray a, int i = 0) const { return box(a, i)->currentText(); }

  // The frames the radio received as writes, as text without the CR.
  std::vector<std::string> writtenFrames() const {
    std::vector<std::string> out;
    for (const auto &c : radio.commands())
      if (c.kind == sim::CloneCommandKind::Write)
        out.push_back(c.text.substr(0, c.text.size() - 1));
    return out;
  }
};

} // namespace memedit::test
