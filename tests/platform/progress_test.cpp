// Progress on a bar: the value is set at once, the paint waits for the event loop, and values
// set in one go are painted once.

#include "QtTestMain.h"
#include "platform/ui/Progress.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace {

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

TEST(Progress, TheValueIsSetAtOnceAndPaintedOnceFromTheEventLoop) {
  QWidget window;
  window.resize(400, 60);
  auto *bar = new QProgressBar(&window);
  bar->setGeometry(10, 10, 300, 20);
  bar->setTextVisible(false);
  bar->setRange(0, 100);
  window.show();
  QApplication::processEvents();
  PaintCounter counter;
  bar->installEventFilter(&counter);

  platform::showProgress(*bar, 40);
  EXPECT_EQ(bar->value(), 40);
  EXPECT_EQ(counter.paints, 0); // not inside the call
  QApplication::processEvents();
  EXPECT_EQ(counter.paints, 1);

  // A step back and the end of the range, set in one go: one paint, of the last value.
  platform::showProgress(*bar, 10);
  platform::showProgress(*bar, 100);
  EXPECT_EQ(bar->value(), 100);
  QApplication::processEvents();
  EXPECT_EQ(counter.paints, 2);

  // Setting the value it has paints nothing.
  platform::showProgress(*bar, 100);
  QApplication::processEvents();
  EXPECT_EQ(counter.paints, 2);
}

// The plain bar is pixel for pixel the style-sheet bar it stands in for, at every value.
TEST(Progress, APlainBarLooksAsItsStyleSheetDrawsIt) {
  QWidget window;
  window.resize(400, 60);
  QProgressBar sheet(&window);
  sheet.setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid #808080; background: white; }"
                                     "QProgressBar::chunk { background: #000080; }"));
  platform::PlainProgressBar plain(&window);
  for (QProgressBar *bar : {&sheet, static_cast<QProgressBar *>(&plain)}) {
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->resize(369, 17);
  }
  window.show();
  QApplication::processEvents();
  for (int value : {0, 1, 3, 50, 88, 99, 100}) {
    sheet.setValue(value);
    plain.setValue(value);
    EXPECT_EQ(plain.grab().toImage(), sheet.grab().toImage()) << value;
  }
}

} // namespace

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
