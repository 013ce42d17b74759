/*
 * Keeps captions as written and sizes buttons to them: literalCaption doubles each ampersand, and
 * captionWidth adds the text width to the margin, frame and default-button room the style
 * reserves.
 */
#include "platform/ui/Captions.h"

#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace platform {

QString literalCaption(const QString &caption) {
  QString shown = caption;
  shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return shown;
}

int captionWidth(const QPushButton &button) {
  QStyleOptionButton opt;
  opt.initFrom(&button);
  opt.text = button.text();
  if (button.autoDefault())
    opt.features |= QStyleOptionButton::AutoDefaultButton;
  const QStyle *style = button.style();
  // With Qt::TextShowMnemonic a doubled "&&" is measured as the one "&" that is drawn.
  int width = button.fontMetrics().size(Qt::TextShowMnemonic, button.text()).width() +
              style->pixelMetric(QStyle::PM_ButtonMargin, &opt, &button) +
              2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &button);
  if (button.autoDefault())
    width += 2 * style->pixelMetric(QStyle::PM_ButtonDefaultIndicator, &opt, &button);
  return width;
}

} // namespace platform
