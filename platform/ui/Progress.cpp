#include "platform/ui/Progress.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// At most this often a bar paints a step in the middle of its range (the eye sees no
// difference); the start and the end of the range, and any step back, paint at once.
constexpr std::chrono::milliseconds kPaintEvery{50};
// A step that comes sooner is painted by the next step that comes late enough, which a transfer
// soon sends; only when none follows this long does a timer of its own paint it (a timer per
// step would wake the program once more for each).
constexpr std::chrono::milliseconds kPaintAlone{250};

// What showProgress keeps for one bar: the value last painted, when, the paint that waits, and
// the boxes beside the bar that wait to be painted with it.
class ProgressPainter : public QObject {
public:
  explicit ProgressPainter(QProgressBar &b) : QObject(&b), bar(b) {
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
};

ProgressPainter &painterOf(QProgressBar &bar) {
  auto *painter = bar.findChild<ProgressPainter *>(QString(), Qt::FindDirectChildrenOnly);
  return painter ? *painter : *new ProgressPainter(bar);
}

// Runs change on the widget without the paint it would schedule. Toggling the attribute itself
// (not setUpdatesEnabled) schedules no paint either.
template <typename Change> void withoutPaint(QWidget &widget, Change change) {
  const bool updatesWereOn = !widget.testAttribute(Qt::WA_UpdatesDisabled);
  widget.setAttribute(Qt::WA_UpdatesDisabled, true);
  change();
  if (updatesWereOn)
    widget.setAttribute(Qt::WA_UpdatesDisabled, false);
}

} // namespace

void showProgress(QProgressBar &bar, int value) {
  if (value == bar.value())
    return;
  ProgressPainter &painter = painterOf(bar);
  withoutPaint(bar, [&] { bar.setValue(value); });
  painter.show(value);
}

void showProgressText(QProgressBar &bar, QLineEdit &box, const QString &text, bool atOnce) {
  if (box.text() == text)
    return;
  if (atOnce) {
    box.setText(text);
    return;
  }
  withoutPaint(box, [&] { box.setText(text); });
  painterOf(bar).paintWith(box);
}

PlainProgressBar::PlainProgressBar(QWidget *parent) : QProgressBar(parent) {
  setTextVisible(false);
  // The frame and the background cover the bar whole: nothing behind it needs painting.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QString PlainProgressBar::text() const {
  return {};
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
