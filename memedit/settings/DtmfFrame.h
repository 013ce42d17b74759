#pragma once
// The "DTMF" frame of the "Set Mode" page: the ten memory boxes (memory 0 is never shown but
// read, saved and written like the others), the five dialer lists and the frame's own
// "Reset", "Read" and "Write". The boxes are the program's only copy of the DTMF memories.

#include "memedit/settings/DtmfMemories.h"

#include <QGroupBox>

#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace memedit {

class Form1;

class DtmfFrame : public QGroupBox {
  Q_OBJECT
public:
  explicit DtmfFrame(Form1 &form, QWidget *parent = nullptr);

  // What the boxes hold, and all of it shown at once.
  DtmfMemories memories() const;
  void setMemories(const DtmfMemories &m);

  void RESET_DTMF_Click();
  void READ_DTMF_Click();
  void WRITE_DTMF_Click();
  // The typing rule of a memory box: true when the typed character may go in (a DTMF character
  // while the box holds fewer than 16, or a backspace). The box's validator keeps every other
  // way in to the same characters.
  static bool acceptsKey(const QLineEdit *box, QChar key);
  // Ctrl+V in a memory box: the clipboard's DTMF characters, cut to the room left.
  static void pasteAsTyped(QLineEdit *box);

  std::array<QLineEdit *, kDtmfMemoryCount> COMMON_DTMF{};
  QComboBox *COMMON_WAIT = nullptr;
  QComboBox *COMMON_HEAD = nullptr;
  QComboBox *COMMON_BURST = nullptr;
  QComboBox *COMMON_PAUSE = nullptr;
  QComboBox *COMMON_DIAL_CH = nullptr;
  QPushButton *RESET_DTMF = nullptr;
  QPushButton *READ_DTMF = nullptr;
  QPushButton *WRITE_DTMF = nullptr;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  Form1 &form;
};

} // namespace memedit
