#pragma once
// A drop-down list whose selection changes only when the user picks an item (with the mouse,
// or the arrow keys as every list allows): typed characters are swallowed, where Qt's own combo
// box would jump to the item that begins with the typed letter.

#include <QComboBox>

namespace platform {

class PickOnlyComboBox : public QComboBox {
  Q_OBJECT
public:
  explicit PickOnlyComboBox(QWidget *parent = nullptr);

protected:
  void keyPressEvent(QKeyEvent *event) override;
};

} // namespace platform
