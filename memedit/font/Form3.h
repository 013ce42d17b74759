#pragma once
// Form3: the version box. It shows the program's title, its version line and date, and two
// pictures drawn for it; OK or the close box closes it. It keeps no state.

#include <QDialog>

class QLabel;
class QPushButton;

namespace memedit {

class Form3 : public QDialog {
  Q_OBJECT
public:
  explicit Form3(QWidget *parent = nullptr);

  QLabel *Image1 = nullptr;        // tall picture at the left
  QLabel *Image2 = nullptr;        // wide picture, 218 x 43 pixels
  QLabel *Label2 = nullptr;        // the program's title
  QLabel *Label3 = nullptr;        // "Version 1_4"
  QLabel *Label5 = nullptr;        // "2009/08/11"
  QPushButton *Command1 = nullptr; // "OK"

  void Command1_Click();
};

} // namespace memedit
