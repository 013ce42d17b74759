#pragma once
// BankPage: the "Bank Setting" page of the main window (A_FRAME 1). The 50 bank sizes live in
// its sliders Slider1(0..49), each with its number box Text1(b); Total_Mem shows their sum,
// red and with "Bank Write" disabled whenever it is not 1,000.
//
// Every change the user makes to a slider (a drag, a click on the track, keys) runs
// Slider1_Click. Sizes set from code (Bank Read, Reset, the memory file's "BK" lines) go through
// applySizes, which sets sliders and boxes directly and runs no handler, so nothing recounts
// behind the caller's back; the caller recounts (recount) or shows a total (showTotal) itself.
//
// Transfers pump events, so while the main window's TusinState is not 0 the page ignores the
// user's edits: a moved slider snaps back, boxes take no keys and get their size back when
// left, and "Up", "Down" and "Reset" do nothing.

#include "memedit/core/ValueTables.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <string>

class QLineEdit;
class QPushButton;
class QSlider;

namespace platform {
class TextBox;
}

namespace memedit {

class Form1;

class BankPage : public QWidget {
  Q_OBJECT
public:
  BankPage(Form1 &form, QWidget *parent);

  // ---- Controls ---------------------------------------------------------------------------
  std::array<QSlider *, kBankCount> Slider1{};         // 0 to 1,000, small step 1, large step 5
  std::array<platform::TextBox *, kBankCount> Text1{}; // the size as decimal digits
  QLineEdit *Total_Mem = nullptr;                      // the total; typed keys are discarded
  QPushButton *WRITE_BANK = nullptr;                   // "Bank Write"
  QPushButton *READ_BANK = nullptr;                    // "Bank Read"
  std::array<QPushButton *, 2> BANK_UP{};              // "Up", "Down"
  QPushButton *Bank_Clear = nullptr;                   // "Reset"
  QPushButton *GROUP_SET = nullptr;                    // "Bank_Link"

  // ---- Sizes from code --------------------------------------------------------------------
  BankSizes sizes() const; // the sliders' values
  // Sets every slider and box; no handler runs, the total is left as it is.
  void applySizes(const BankSizes &sizes);
  // The total of the boxes into Total_Mem, with its colour and "Bank Write".
  void recount();
  // Writes a total into Total_Mem: window-text colour and "Bank Write" enabled at 1,000,
  // red and disabled otherwise.
  void showTotal(std::int64_t total);
  // The numeric value of Total_Mem's text (the total other operations go by).
  std::int64_t shownTotal() const;
  bool totalIsComplete() const;
  // Banks 0 to 9 at 100, the rest at 0, "1000", "Bank Write" enabled.
  void bankReset();

  // ---- Handlers ---------------------------------------------------------------------------
  void Slider1_Click(int b);
  void Slider1_Scroll(int b) { Slider1_Click(b); }
  void Slider1_GotFocus(int b);
  // Returns the key to let into the box, 0 when it is discarded; Enter applies the box.
  int Text1_KeyPress(int b, int keyAscii);
  void Text1_LostFocus(int b);
  void BANK_UP_Click(int index);
  void Bank_Clear_Click();

  // ---- Transfers (BankTransfer.cpp) -------------------------------------------------------
  void READ_BANK_Click();
  void WRITE_BANK_Click();

  // ---- The group dialog (GroupSet.cpp) ----------------------------------------------------
  // "Bank_Link": opens the group dialog. True when the dialog's automatic read of read-all
  // (AllSeq = 1) completed; AllSeq alone cannot tell, since a write sets it too.
  bool GROUP_SET_Click();

  // Set-up: keyboard order of the sliders; end of a transfer: the page's buttons again.
  void presetTabOrder();
  void enableControls();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  bool busy() const;
  void setSize(int b, int size);
  void sliderMoved(int b, int value);
  void applyBox(int b, int size, const std::string &text);

  Form1 &form;
  std::array<int, kBankCount> held{}; // each slider's value as the page last set or accepted
  bool settingFromCode = false;
};

} // namespace memedit
