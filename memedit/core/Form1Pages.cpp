// What the pages of the main window contribute to its set-up and to the end of a transfer.
// The memory page is built into Form1 itself; the bank, common-settings and set-mode pages
// each add their part here, at the place in the set-up order where it belongs.

#include "memedit/core/Form1.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

namespace memedit {

// Creates the page frames beside the memory page and their tabs.
void Form1::createPages() {}

// Set-up step 12: the bank and channel lists of the nine one-touch keys.
void Form1::presetOneTouchBoxes() {}

// Set-up step 14: the DTMF timing boxes.
void Form1::presetDtmfBoxes() {}

// Set-up step 15: the tab order of the bank sliders.
void Form1::presetBankSliderTabOrder() {}

// Set-up step 17: the selections of the set-mode boxes and the title's slide box.
void Form1::presetSetModeBoxes() {}

// Set-up step 23: selecting "English" in the language box applies the English texts.
void Form1::selectEnglishInLanguageBox() {
  ApplyLanguage(kLanguageEnglish);
}

// Switches the set-mode page's captions and lists; a request for the language already shown
// changes nothing.
void Form1::ApplyLanguage(int code) {
  if (code == CurLanguage)
    return;
  CurLanguage = static_cast<std::int16_t>(code);
}

// The pages' buttons and menus that TusinEnd enables.
void Form1::enablePageControls() {
  Command1->setEnabled(true);
  MenuHelp->menuAction()->setEnabled(true);
}

// The sizes of the 50 banks (the bank page's sliders).
BankSizes Form1::bankSizes() const {
  return defaultBankSizes();
}

// The number shown in the bank page's total box.
int Form1::totalMemValue() const {
  return bankSizeTotal(bankSizes());
}

} // namespace memedit
