#include "platform/ui/Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace platform {

namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kFallbackDpi = 96.0; // no screen yet (or no GUI at all)

// The screen the windows are laid out for; none without a GUI application.
const QScreen *screen() {
  return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
             ? QGuiApplication::primaryScreen()
             : nullptr;
}

double dpiX() {
  const QScreen *s = screen();
  return s ? s->logicalDotsPerInchX() : kFallbackDpi;
}

double dpiY() {
  const QScreen *s = screen();
  return s ? s->logicalDotsPerInchY() : kFallbackDpi;
}

int scale(int value, double from, double to) {
  return static_cast<int>(std::lround(static_cast<double>(value) * to / from));
}

} // namespace

int twipsToPixelsX(int twips) {
  return scale(twips, kTwipsPerInch, dpiX());
}
int twipsToPixelsY(int twips) {
  return scale(twips, kTwipsPerInch, dpiY());
}
int pixelsToTwipsX(int pixels) {
  return scale(pixels, dpiX(), kTwipsPerInch);
}
int pixelsToTwipsY(int pixels) {
  return scale(pixels, dpiY(), kTwipsPerInch);
}

} // namespace platform
