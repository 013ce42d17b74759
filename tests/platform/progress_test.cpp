// Progress on a bar: the value is set at once, the paint waits for the event loop, and values
// set in one go are painted once.

#include "PaintCounter.h"
#include "QtTestMain.h"
#include "platform/ui/Progress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QThread>

#include <vector>

#include <gtest/gtest.h>

namespace {

// A window shown with a plain bar of 0 to 100 and a box beside it for the percentage, as the
// transfer windows have them.
struct BarWithText {
  BarWithText() {
    window.resize(400, 60);
    bar->setGeometry(10, 10, 300, 20);
    bar->setRange(0, 100);
    box->setGeometry(320, 10, 60, 20);
    window.show();
    QApplication::processEvents();
  }

  QWidget window;
  platform::PlainProgressBar *bar = new platform::PlainProgressBar(&window);
  QLineEdit *box = new QLineEdit(&window);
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

// A percentage beside the bar: its text is there at once, its paint goes with the bar's.
TEST(Progress, TheTextBesideTheBarIsPaintedWithTheBar) {
  BarWithText shown;
  platform::PlainProgressBar *bar = shown.bar;
  QLineEdit *box = shown.box;
  PaintCounter barPaints;
  PaintCounter boxPaints;
  bar->installEventFilter(&barPaints);
  box->installEventFilter(&boxPaints);

  // A bar step and its text in one go: both painted in the same pass.
  platform::showProgress(*bar, 40);
  platform::showProgressText(*bar, *box, QStringLiteral("40%"), false);
  EXPECT_EQ(box->text(), QStringLiteral("40%"));
  EXPECT_EQ(boxPaints.paints, 0);
  QApplication::processEvents();
  EXPECT_EQ(barPaints.paints, 1);
  EXPECT_EQ(boxPaints.paints, 1);

  // A text whose bar has painted already waits for the bar's next paint.
  platform::showProgressText(*bar, *box, QStringLiteral("41%"), false);
  EXPECT_EQ(box->text(), QStringLiteral("41%"));
  QApplication::processEvents();
  EXPECT_EQ(boxPaints.paints, 1);
  platform::showProgress(*bar, 10); // a step back paints at once
  QApplication::processEvents();
  EXPECT_EQ(barPaints.paints, 2);
  EXPECT_EQ(boxPaints.paints, 2);

  // With no bar paint to come, the text is painted on its own a little later.
  platform::showProgressText(*bar, *box, QStringLiteral("42%"), false);
  QElapsedTimer waited;
  waited.start();
  while (boxPaints.paints == 2 && waited.elapsed() < 5000)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_EQ(boxPaints.paints, 3);
  EXPECT_EQ(barPaints.paints, 2);

  // The first and the last text paint at once.
  platform::showProgressText(*bar, *box, QStringLiteral("100%"), true);
  QApplication::processEvents();
  EXPECT_EQ(boxPaints.paints, 4);

  // A box that goes away while its paint waits is forgotten.
  platform::showProgressText(*bar, *box, QStringLiteral("50%"), false);
  delete box;
  platform::showProgress(*bar, 0);
  QApplication::processEvents();
  EXPECT_EQ(barPaints.paints, 3);
}

// A plain bar that nobody watches takes a step forward when the event loop next turns (its wait
// for the next reply), or when the percentage beside it changes; a value set on the bar directly
// meanwhile stands.
TEST(Progress, APlainBarTakesAStepForwardWhenTheLoopTurns) {
  BarWithText shown;
  platform::PlainProgressBar *bar = shown.bar;
  QLineEdit *box = shown.box;

  platform::showProgress(*bar, 40);
  platform::showProgress(*bar, 45);
  QApplication::processEvents();
  EXPECT_EQ(bar->value(), 45);

  platform::showProgress(*bar, 50);
  platform::showProgressText(*bar, *box, QStringLiteral("50%"), false);
  EXPECT_EQ(bar->value(), 50);

  platform::showProgress(*bar, 60);
  bar->setValue(0); // as a transfer's end sets it
  QApplication::processEvents();
  EXPECT_EQ(bar->value(), 0);

  // The ends of the range, and a step back, are set at once.
  platform::showProgress(*bar, 100);
  EXPECT_EQ(bar->value(), 100);
  platform::showProgress(*bar, 30);
  EXPECT_EQ(bar->value(), 30);
}

// A bar without chunks paints every step its fill moves by, however small: the font editor's
// bulk transfer steps from 84 to 86, less than the style's chunk on a bar of its width.
TEST(Progress, APlainBarPaintsEveryStepItsFillMoves) {
  QWidget window;
  window.resize(400, 60);
  auto *bar = new platform::PlainProgressBar(&window);
  bar->setGeometry(10, 10, 369, 17);
  bar->setRange(0, 100);
  window.show();
  QApplication::processEvents();
  class PaintedValues : public QObject {
  public:
    std::vector<int> values;

  protected:
    bool eventFilter(QObject *watched, QEvent *e) override {
      if (e->type() == QEvent::Paint)
        values.push_back(static_cast<QProgressBar *>(watched)->value());
      return false;
    }
  } painted;
  bar->installEventFilter(&painted);

  const std::vector<int> steps = {50, 67, 75, 80, 84, 86, 88};
  for (const int value : steps) {
    QThread::msleep(110); // steps further apart than the bar's paints are
    platform::showProgress(*bar, value);
    QApplication::processEvents();
  }
  EXPECT_EQ(painted.values, steps);
  // Two values that fill the same pixels paint once.
  bar->setRange(0, 1000);
  QThread::msleep(110);
  platform::showProgress(*bar, 900);
  QApplication::processEvents();
  painted.values.clear();
  QThread::msleep(110);
  platform::showProgress(*bar, 901);
  QApplication::processEvents();
  EXPECT_TRUE(painted.values.empty());
}

// The plain bar is pixel for pixel the style-sheet bar it stands in for, at every value.
TEST(Progress, APlainBarLooksAsItsStyleSheetDrawsIt) {
  QWidget window;
  window.resize(400, 60);
  QProgressBar sheet(&window);
  sheet.setStyleSheet(
      QStringLiteral("QProgressBar { border: 1px solid #808080; background: white; }"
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
    // Pixel for pixel: the plain bar is opaque, so its grab may come in a format without alpha.
    EXPECT_EQ(plain.grab().toImage().convertToFormat(QImage::Format_RGB32),
              sheet.grab().toImage().convertToFormat(QImage::Format_RGB32))
        << value;
  }
}

} // namespace

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
