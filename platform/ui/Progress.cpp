#include "platform/ui/Progress.h"

#include <QProgressBar>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QVariant>

#include <cstdlib>

namespace platform {

namespace {

// The value the bar was last asked to paint.
constexpr const char *kPaintedValue = "qzk3PaintedProgress";

// Whether the bar repaints for the step from `painted` to `value`, by the rule QProgressBar
// applies itself: the ends of the range always, otherwise once the fill has moved by a chunk of
// the style's groove.
bool barRepaintsFor(const QProgressBar &bar, int painted, int value) {
  if (value == painted)
    return false;
  if (value == bar.minimum() || value == bar.maximum() || bar.isTextVisible())
    return true;
  QStyleOptionProgressBar opt;
  opt.initFrom(&bar);
  opt.minimum = bar.minimum();
  opt.maximum = bar.maximum();
  opt.progress = value;
  if (bar.orientation() == Qt::Horizontal)
    opt.state |= QStyle::State_Horizontal;
  const QRect groove = bar.style()->subElementRect(QStyle::SE_ProgressBarGroove, &opt, &bar);
  const long long block = bar.orientation() == Qt::Horizontal ? groove.width() : groove.height();
  const long long chunk = bar.style()->pixelMetric(QStyle::PM_ProgressBarChunkWidth, &opt, &bar);
  const long long steps = static_cast<long long>(bar.maximum()) - bar.minimum();
  return std::llabs(static_cast<long long>(value) - painted) * block > chunk * steps;
}

} // namespace

void showProgress(QProgressBar &bar, int value) {
  if (value == bar.value())
    return;
  const QVariant painted = bar.property(kPaintedValue);
  const bool repaint = !painted.isValid() || barRepaintsFor(bar, painted.toInt(), value);
  // Toggling the attribute itself (not setUpdatesEnabled) schedules no paint.
  const bool updatesWereOn = !bar.testAttribute(Qt::WA_UpdatesDisabled);
  bar.setAttribute(Qt::WA_UpdatesDisabled, true);
  bar.setValue(value); // its own repaint does nothing now
  if (updatesWereOn)
    bar.setAttribute(Qt::WA_UpdatesDisabled, false);
  if (repaint) {
    bar.setProperty(kPaintedValue, value);
    bar.update();
  }
}

} // namespace platform
