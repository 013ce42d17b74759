#include "platform/ui/Progress.h"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>
#include <vector>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// At most this often a bar paints a step in the middle of its range: ten times a second moves a
// bar smoothly to the eye, and each paint of a shown window costs the program and the display
// far more than the step of a transfer between two replies. The start and the end of the
// range, and any step back, paint at once.
constexpr std::chrono::milliseconds kPaintEvery{100};
// A step that comes sooner is painted by the next step that comes late enough, which a transfer
// soon sends; only when none follows this long does a timer of its own paint it (a timer per
// step would wake the program once more for each).
constexpr std::chrono::milliseconds kPaintAlone{250};

// Runs change on the widget without the paint it would schedule. Toggling the attribute itself
// (not setUpdatesEnabled) schedules no paint either.
template <typename Change> void withoutPaint(QWidget &widget, Change change) {
  const bool updatesWereOn = !widget.testAttribute(Qt::WA_UpdatesDisabled);
  widget.setAttribute(Qt::WA_UpdatesDisabled, true);
  change();
  if (updatesWereOn)
    widget.setAttribute(Qt::WA_UpdatesDisabled, false);
}

// What showProgress keeps for one bar: the value last painted, when, the paint that waits, and
// the boxes beside the bar that wait to be painted with it.
class ProgressPainter : public QObject {
public:
  explicit ProgressPainter(QProgressBar &b) : QObject(&b), bar(b) {
    // A plain bar takes a step forward from the event loop (see leavesToLoop).
    plain = dynamic_cast<const PlainProgressBar *>(&bar);
    if (plain)
      if (QAbstractEventDispatcher *loop = QAbstractEventDispatcher::instance(thread())) {
        connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, &ProgressPainter::flush);
        connect(loop, &QAbstractEventDispatcher::awake, this, &ProgressPainter::flush);
        defers = true;
      }
    later.setSingleShot(true);
    connect(&later, &QTimer::timeout, this, [this] {
      if (bar.value() != painted)
        paintNow(bar.value());
      else
        paintBoxes();
    });
    bar.installEventFilter(this);
  }

  // The box is painted with the bar's paint that waits, or else with the bar's next one.
  void paintWith(QWidget &box) {
    if (barPaintWaits) {
      box.update();
      return;
    }
    for (const auto &waiting : boxes)
      if (waiting == &box)
        return;
    boxes.emplace_back(&box);
    if (!later.isActive())
      later.start(kPaintAlone);
  }

  void show(int value) {
    if (!repaintsFor(value))
      return;
    const auto now = Clock::now();
    if (value == bar.minimum() || value == bar.maximum() || value < painted ||
        now - paintedAt >= kPaintEvery) {
      later.stop();
      paintNow(value);
    } else if (!later.isActive()) {
      later.start(kPaintAlone);
    }
  }

  // Whether a step to `value` is left to the event loop's next turn: a plain bar's step forward
  // inside its range, when nothing is told of the bar's value changes. Setting a QProgressBar's
  // value costs more than the rest of a transfer's step between a reply and the next command (the
  // bar works out whether to repaint, and tells the accessibility layer); the next turn of the
  // loop is the wait for the next reply, a fraction of a millisecond later, and nothing in
  // between reads the bar. (A percentage beside it takes the step first: showProgressText.)
  bool leavesToLoop(int value) const {
    const int from = waiting ? pending : bar.value();
    return defers && value > from && value > bar.minimum() && value < bar.maximum() &&
           !plain->valueWatched();
  }
  void defer(int value) {
    if (!waiting) {
      waiting = true;
      pendingFrom = bar.value();
      pendingRange = {bar.minimum(), bar.maximum()};
    }
    pending = value;
  }
  // Sets the step left to the loop, unless the bar has been set otherwise meanwhile.
  void flush() {
    if (!waiting)
      return;
    waiting = false;
    if (bar.value() != pendingFrom || pendingRange != std::pair(bar.minimum(), bar.maximum()))
      return;
    withoutPaint(bar, [&] { bar.setValue(pending); });
    show(pending);
  }
  void forgetPending() { waiting = false; }

private:
  void paintNow(int value) {
    painted = value;
    paintedAt = Clock::now();
    bar.update();
    barPaintWaits = true;
    paintBoxes();
  }

  void paintBoxes() {
    for (const auto &box : boxes)
      if (box)
        box->update();
    boxes.clear();
  }

  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Paint)
      barPaintWaits = false;
    return false;
  }

  // Whether the bar repaints for the step from the value last painted. A plain bar fills
  // continuously: whenever its fill would be wider or narrower. A bar that the style draws
  // repaints by the rule QProgressBar applies itself: the ends of the range always, otherwise
  // once the fill has moved by a chunk of the style's groove.
  bool repaintsFor(int value) {
    if (value == painted)
      return false;
    if (value == bar.minimum() || value == bar.maximum() || bar.isTextVisible())
      return true;
    if (const auto *plain = dynamic_cast<const PlainProgressBar *>(&bar))
      return painted < 0 || plain->fillWidth(value) != plain->fillWidth(painted);
    if (bar.size() != measuredAt) {
      QStyleOptionProgressBar opt;
      opt.initFrom(&bar);
      opt.minimum = bar.minimum();
      opt.maximum = bar.maximum();
      opt.progress = value;
      if (bar.orientation() == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
      const QRect groove = bar.style()->subElementRect(QStyle::SE_ProgressBarGroove, &opt, &bar);
      block = bar.orientation() == Qt::Horizontal ? groove.width() : groove.height();
      chunk = bar.style()->pixelMetric(QStyle::PM_ProgressBarChunkWidth, &opt, &bar);
      measuredAt = bar.size();
    }
    const long long steps = static_cast<long long>(bar.maximum()) - bar.minimum();
    return std::llabs(static_cast<long long>(value) - painted) * block > chunk * steps;
  }

  QProgressBar &bar;
  QTimer later;
  int painted = -1;
  Clock::time_point paintedAt{};
  // Set from paintNow until the bar has painted.
  bool barPaintWaits = false;
  std::vector<QPointer<QWidget>> boxes;
  QSize measuredAt;
  long long block = 0;
  long long chunk = 1;
  // A step left to the loop: the value, and the bar's value and range when it was left.
  const PlainProgressBar *plain = nullptr;
  bool defers = false;
  bool waiting = false;
  int pending = 0;
  int pendingFrom = 0;
  std::pair<int, int> pendingRange;
};

ProgressPainter &painterOf(QProgressBar &bar) {
  auto *painter = bar.findChild<ProgressPainter *>(QString(), Qt::FindDirectChildrenOnly);
  return painter ? *painter : *new ProgressPainter(bar);
}

} // namespace

void showProgress(QProgressBar &bar, int value) {
  ProgressPainter &painter = painterOf(bar);
  if (painter.leavesToLoop(value)) {
    painter.defer(value);
    return;
  }
  painter.forgetPending();
  if (value == bar.value())
    return;
  withoutPaint(bar, [&] { bar.setValue(value); });
  painter.show(value);
}

void showProgressText(QProgressBar &bar, QLineEdit &box, const QString &text, bool atOnce) {
  if (box.text() == text)
    return;
  // The bar shows the step the text tells of.
  ProgressPainter &painter = painterOf(bar);
  painter.flush();
  if (atOnce) {
    box.setText(text);
    return;
  }
  withoutPaint(box, [&] { box.setText(text); });
  painter.paintWith(box);
}

PlainProgressBar::PlainProgressBar(QWidget *parent) : QProgressBar(parent) {
  setTextVisible(false);
  // The frame and the background cover the bar whole: nothing behind it needs painting.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// The style's polish, when the bar is first shown, takes the bar for one that lets its window
// show through, and every paint of the bar would paint the window behind it first.
bool PlainProgressBar::event(QEvent *e) {
  const bool handled = QProgressBar::event(e);
  if (e->type() == QEvent::Polish || e->type() == QEvent::StyleChange)
    setAttribute(Qt::WA_OpaquePaintEvent);
  return handled;
}

QString PlainProgressBar::text() const {
  return {};
}

bool PlainProgressBar::valueWatched() const {
  return isSignalConnected(QMetaMethod::fromSignal(&QProgressBar::valueChanged));
}

QRect PlainProgressBar::inside() const {
  return rect().adjusted(1, 1, -1, -1);
}

int PlainProgressBar::fillWidth(int shown) const {
  const qint64 span = qint64(maximum()) - minimum();
  const qint64 done = qint64(shown) - minimum();
  if (span <= 0 || done <= 0)
    return 0;
  return static_cast<int>(std::min(done, span) * inside().width() / span);
}

void PlainProgressBar::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const QRect in = inside();
  p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
  p.fillRect(in, Qt::white);
  const int width = fillWidth(value());
  if (width > 0)
    p.fillRect(QRect(in.topLeft(), QSize(width, in.height())), QColor(0, 0, 0x80));
}

} // namespace platform
