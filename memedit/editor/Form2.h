#pragma once
// Form2 "Memory Setting": the detail dialog of one channel, or of both channels of a Dual pair
// side by side. The plain controls hold memory 1, the controls named with "_2" memory 2. OK
// leaves the entry in the detail record of the shared variables with the hand-off code
// DetailState, and sets MemUsed and MemName itself; Cancel and the close box leave code 0. The
// dialog never shows a message: a refused entry is emptied or replaced without a word.
//
// The main window creates a fresh instance for every opening, fills it (fillMemory), sizes it
// (setWidthTwips) and runs it modally.

#include "memedit/editor/DetailRules.h"

#include <QDialog>

#include <array>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace platform {
class RichTextBox;
class TextBox;
} // namespace platform

namespace memedit {

class Form2 : public QDialog {
  Q_OBJECT
public:
  explicit Form2(QWidget *parent = nullptr);
  ~Form2() override;

  // ---- Controls, memory 1 -----------------------------------------------------------------
  QLabel *Label2 = nullptr; // the row label
  platform::TextBox *DETAIL_FREQ_1 = nullptr;
  platform::TextBox *DETAIL_FREQ_2 = nullptr;
  std::array<QRadioButton *, 4> DETAIL_MODE{};
  std::array<QRadioButton *, 16> DETAIL_STEP{};
  std::array<QRadioButton *, 6> PALSE_TYPE{}; // item 5 "Train" is not shown
  QComboBox *TX_TONE_COMBO = nullptr;
  QComboBox *RX_TONE_COMBO = nullptr;
  QComboBox *DCS_COMBO = nullptr;
  QComboBox *TRAIN_COMBO = nullptr; // not shown
  std::array<QRadioButton *, 3> DETAIL_SHIFT{};
  platform::TextBox *DETAIL_SHIFT_FREQ_1 = nullptr;
  platform::TextBox *DETAIL_SHIFT_FREQ_2 = nullptr;
  QCheckBox *DETAIL_SKIP = nullptr;
  platform::RichTextBox *DETAIL_NAME = nullptr;
  std::array<QPushButton *, 8> Command1{};
  QPushButton *DETAIL_CLEAR = nullptr;

  // ---- Controls, memory 2 -----------------------------------------------------------------
  QLabel *Label3 = nullptr;
  platform::TextBox *DETAIL_FREQ_1_2 = nullptr;
  platform::TextBox *DETAIL_FREQ_2_2 = nullptr;
  std::array<QRadioButton *, 4> DETAIL_MODE_2{};
  std::array<QRadioButton *, 16> DETAIL_STEP_2{};
  std::array<QRadioButton *, 6> PALSE_TYPE_2{};
  QComboBox *TX_TONE_COMBO_2 = nullptr;
  QComboBox *RX_TONE_COMBO_2 = nullptr;
  QComboBox *DCS_COMBO_2 = nullptr;
  QComboBox *TRAIN_COMBO_2 = nullptr;
  std::array<QRadioButton *, 3> DETAIL_SHIFT_2{};
  platform::TextBox *DETAIL_SHIFT_FREQ_1_2 = nullptr;
  platform::TextBox *DETAIL_SHIFT_FREQ_2_2 = nullptr;
  QCheckBox *DETAIL_SKIP_2 = nullptr;
  platform::RichTextBox *DETAIL_NAME_2 = nullptr;
  std::array<QPushButton *, 8> Command1_2{};
  QPushButton *DETAIL_CLEAR_2 = nullptr;

  QPushButton *DETAIL_ENTER = nullptr;  // "OK"
  QPushButton *DETAIL_CANCEL = nullptr; // "Cancel"

  // ---- Set-up by the main window ----------------------------------------------------------
  // Puts a row's values into memory 0 (memory 1) or 1 (memory 2); choosing the step option
  // records its index as a click does. The list indexes filled here are the ones a list with
  // no selection keeps at OK.
  void fillMemory(int memory, const MemoryControls &values);
  // Width of the dialog in twips: memory 2 shows only when the dialog is wide enough for it.
  void setWidthTwips(int twips);
  int widthTwips() const { return widthInTwips; }
  // Left edge of a control in twips, within the dialog.
  static void setLeftTwips(QWidget *control, int twips);

  // ---- Event procedures -------------------------------------------------------------------
  void DETAIL_ENTER_Click();
  void DETAIL_CANCEL_Click();
  void DETAIL_CLEAR_Click();
  void DETAIL_CLEAR_2_Click();
  void DETAIL_STEP_Click(int Index);
  void DETAIL_STEP_2_Click(int Index);
  void DETAIL_FREQ_1_KeyPress(int &KeyAscii);
  void DETAIL_FREQ_2_KeyPress(int &KeyAscii);
  void DETAIL_FREQ_1_2_KeyPress(int &KeyAscii);
  void DETAIL_FREQ_2_2_KeyPress(int &KeyAscii);
  void DETAIL_SHIFT_FREQ_1_KeyPress(int &KeyAscii);
  void DETAIL_SHIFT_FREQ_2_KeyPress(int &KeyAscii);
  void DETAIL_SHIFT_FREQ_1_2_KeyPress(int &KeyAscii);
  void DETAIL_SHIFT_FREQ_2_2_KeyPress(int &KeyAscii);
  void DETAIL_SHIFT_FREQ_1_LostFocus();
  void DETAIL_SHIFT_FREQ_1_2_LostFocus();
  void DETAIL_SHIFT_FREQ_2_LostFocus();
  void DETAIL_SHIFT_FREQ_2_2_LostFocus();
  void TX_TONE_COMBO_KeyPress(int &KeyAscii);
  void RX_TONE_COMBO_KeyPress(int &KeyAscii);
  void DCS_COMBO_KeyPress(int &KeyAscii);
  void TX_TONE_COMBO_2_KeyPress(int &KeyAscii);
  void RX_TONE_COMBO_2_KeyPress(int &KeyAscii);
  void DCS_COMBO_2_KeyPress(int &KeyAscii);
  void Command1_Click(int Index);
  void Command1_2_Click(int Index);
  void DETAIL_NAME_KeyPress(int &KeyAscii);
  void DETAIL_NAME_2_KeyPress(int &KeyAscii);

  // The close box and Escape count as Cancel.
  void reject() override;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  // One memory's controls, so both memories share the code.
  struct Panel {
    QWidget *column = nullptr;
    QLabel *rowLabel = nullptr;
    platform::TextBox *freqMhz = nullptr, *freqDecimals = nullptr;
    std::array<QRadioButton *, 4> mode{};
    std::array<QRadioButton *, 16> step{};
    std::array<QRadioButton *, 6> toneType{};
    QComboBox *txTone = nullptr, *rxTone = nullptr, *dcs = nullptr, *carrier = nullptr;
    std::array<QRadioButton *, 3> shift{};
    platform::TextBox *offsetMhz = nullptr, *offsetKhz = nullptr;
    QCheckBox *skip = nullptr;
    platform::RichTextBox *name = nullptr;
    std::array<QPushButton *, 8> token{};
    QPushButton *clear = nullptr;
  };
  // The list indexes a memory was opened with.
  struct OpenedLists {
    int txTone = 8, rxTone = 8, dcs = 0, carrier = 28;
  };

  void buildPanel(int memory);
  void bindMemory1();
  void bindMemory2();
  void showControls(int memory, const MemoryControls &values);
  void numberKey(NumberBox box, platform::TextBox *control, int &KeyAscii);
  void offsetMhzLostFocus(int memory);
  void offsetKhzLostFocus(int memory);
  void clearMemory(int memory);
  void tokenButton(int memory, int k);
  void nameKey(int memory, int &KeyAscii);
  // Steps A, B3 to B9 for one memory; true when it came out with a frequency.
  bool acceptMemory(int memory, MemoryKind kind, int channelIndex);

  std::array<Panel, 2> panels;
  std::array<OpenedLists, 2> opened;
  QWidget *buttonStrip = nullptr;
  int widthInTwips = 0;
};

} // namespace memedit
