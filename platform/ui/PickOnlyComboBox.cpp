#include "platform/ui/PickOnlyComboBox.h"

#include <QKeyEvent>

namespace platform {

PickOnlyComboBox::PickOnlyComboBox(QWidget *parent) : QComboBox(parent) {
  setEditable(false);
}

void PickOnlyComboBox::keyPressEvent(QKeyEvent *event) {
  // A key that types a character (letters, digits, blanks, punctuation) selects nothing.
  const QString text = event->text();
  if (!text.isEmpty() && text.at(0).isPrint()) {
    event->accept();
    return;
  }
  QComboBox::keyPressEvent(event);
}

} // namespace platform
