#pragma once
// The fonts every window draws its texts with, chosen here once.
//
// Japanese fonts draw U+007E ("~") raised like an overline, and Qt draws a "~" that follows
// Japanese text with the font of that text: the name token ":1~" after a kana showed as ":1‾".
// So a Latin font comes first and draws every character it has ("~", letters, digits), and a
// Japanese font draws the kana and kanji the first one lacks.

#include <QFont>
#include <QStringList>

namespace platform {

// "DejaVu Sans", then "IPAPGothic" (both installed by scripts/install-deps.sh).
QStringList textFontFamilies();
// A font of those families at this size in points.
QFont textFont(double pointSize);
// Makes those families the application's default font at the default size, so every text box,
// list and label of the program uses them. Needs the application object.
void useTextFontsForApplication();

} // namespace platform
