#pragma once
// The "Set Mode" page (A_FRAME(3)) and the hub of the set-mode boxes: it holds the settings
// image, every set-mode box of both panels by table row (the "Setting" frame registers its
// own), the DTMF frame, the scan-timer boxes and the page's "Write", "Read" and "Reset".
//
// Usage (the memory file):
//   SetModePositions p = form.setModePage->positions();  // every box's list position
//   ... mergeSettingLine(p, parsed) for each "SD" line of a checked file ...
//   form.setModePage->applyPositions(p);                 // Language first, -1 keeps a box
//   form.setModePage->dtmfFrame()->memories() / setMemories(m)

#include "memedit/settings/SetModeImage.h"
#include "memedit/settings/SetModeTable.h"

#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace memedit {

class DtmfFrame;
class Form1;

class SetModePage : public QWidget {
  Q_OBJECT
public:
  explicit SetModePage(Form1 &form, QWidget *parent = nullptr);

  // ---- Boxes of both panels -----------------------------------------------------------------
  QComboBox *box(int row) const;
  QComboBox *box(BoxArray array, int index = 0) const;
  // Makes a label and a box for every table row of `panel` in the frames `layoutOf` gives.
  void createBoxes(Panel panel, const std::function<QGridLayout *(const char *frame)> &layoutOf);
  SetModePositions positions() const;
  // Selects every position of `p` (Language first, so the texts switch before the others are
  // set); kKeepPosition (-1) leaves a box as it is.
  void applyPositions(const SetModePositions &p);
  // The captions and word lists of the language (0 Japanese, else English), positions kept.
  void applyLanguageTexts(int language);

  // ---- Handlers -------------------------------------------------------------------------------
  void Set_Mode_Read_Click();
  void Set_Mode_Write_Click();
  void Set_Mode_Clear_Click();
  void SETTING_RESET_Click(); // the "Setting" frame's Reset, which also covers boxes of this page
  void Set_Mode_Display_Click(int index);
  void Set_Mode_Scan_Check_Click();
  void Set_Mode_Scan_Time_LostFocus();
  // The set-up's start positions (Language at "Japanese"; the set-up ends by choosing English).
  void presetBoxes();
  void enableControls(); // what TusinEnd enables

  DtmfFrame *dtmfFrame() const { return dtmf; }

  SettingImageBytes SettingImage{}; // the radio's settings as last read

  QPushButton *Set_Mode_Write = nullptr;
  QPushButton *Set_Mode_Read = nullptr;
  QPushButton *Set_Mode_Clear = nullptr;
  QCheckBox *Set_Mode_Scan_Check = nullptr;
  QLineEdit *Set_Mode_Scan_Time = nullptr;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QGroupBox *frame(const char *name, const char *caption, QGridLayout *&layout);
  void createScanTimer(QGridLayout *layout);
  void resetScanTimer();
  void applyResets(int SetModeBox::*column);

  Form1 &form;
  std::array<QComboBox *, kSetModeBoxCount> boxes{};
  DtmfFrame *dtmf = nullptr;
};

} // namespace memedit
