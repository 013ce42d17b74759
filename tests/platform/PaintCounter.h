#pragma once
// Counts the paint events of the widgets it is installed on as an event filter.

#include <QEvent>
#include <QObject>

class PaintCounter : public QObject {
public:
  int paints = 0;

protected:
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() == QEvent::Paint)
      ++paints;
    return false;
  }
};
