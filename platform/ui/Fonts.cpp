/*
 * Hands out the two font families, either as one font at a given size or as the application's
 * default font.
 */
#include "platform/ui/Fonts.h"

#include <QApplication>

namespace platform {

QStringList textFontFamilies() {
  return {QStringLiteral("DejaVu Sans"), QStringLiteral("IPAPGothic")};
}

QFont textFont(double pointSize) {
  QFont font;
  font.setFamilies(textFontFamilies());
  font.setPointSizeF(pointSize);
  return font;
}

void useTextFontsForApplication() {
  // Starts from the current default font so its size and style stay; only the families change.
  QFont font = QApplication::font();
  font.setFamilies(textFontFamilies());
  QApplication::setFont(font);
}

} // namespace platform
