#pragma once
// The "Setting" frame of the "Common Set" page: the set-mode boxes of the Setting panel, whose
// boxes live in the SetModePage's table of boxes, with the frame's own "Write", "Read" and
// "Reset". Read-all and write-all run SETTING_READ_Click and SETTING_WRITE_Click as a step.

#include <QGroupBox>

class QPushButton;

namespace memedit {

class Form1;
class SetModePage;

class SettingFrame : public QGroupBox {
  Q_OBJECT
public:
  SettingFrame(Form1 &form, SetModePage &page, QWidget *parent = nullptr);

  void SETTING_READ_Click();  // the settings read; the DTMF boxes are left as they are
  void SETTING_WRITE_Click(); // the settings write with the DTMF frames
  void SETTING_RESET_Click();

  QPushButton *SETTING_WRITE = nullptr;
  QPushButton *SETTING_READ = nullptr;
  QPushButton *SETTING_RESET = nullptr;

private:
  Form1 &form;
  SetModePage &page;
};

} // namespace memedit
