// The fonts the windows draw with: "~" is a tilde even right after Japanese text, and the
// Japanese characters are drawn too.

#include "QtTestMain.h"
#include "platform/ui/Fonts.h"

#include <QApplication>
#include <QFontInfo>
#include <QGlyphRun>
#include <QLineEdit>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The family that draws each character of `text` in `font`, in order.
std::vector<QString> familiesDrawing(const QString &text, const QFont &font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  std::vector<QString> families;
  for (int i = 0; i < text.size(); ++i)
    for (const QGlyphRun &run : layout.glyphRuns(i, 1))
      families.push_back(run.rawFont().familyName());
  return families;
}

TEST(Fonts, TildeAfterJapaneseTextIsATilde) {
  // The fonts are installed: each draws with itself, not a stand-in.
  const QStringList families = platform::textFontFamilies();
  ASSERT_EQ(families.size(), 2);
  const QFont latin(families[0]), japanese(families[1]);
  EXPECT_EQ(QFontInfo(latin).family(), families[0]);
  EXPECT_EQ(QFontInfo(japanese).family(), families[1]);
  EXPECT_TRUE(QRawFont::fromFont(latin).supportsCharacter(U'~'));
  EXPECT_TRUE(QRawFont::fromFont(japanese).supportsCharacter(U'局'));
  EXPECT_TRUE(QRawFont::fromFont(japanese).supportsCharacter(U'ｱ'));
  // The token ":1~" after a kana and after a kanji: the tilde comes from the Latin font (a
  // Japanese font draws it raised, like an overline), the Japanese characters from the
  // Japanese one.
  const QFont font = platform::textFont(8.0);
  for (const QString &text : {QStringLiteral("ｱ:1~"), QStringLiteral("局:1~")}) {
    const std::vector<QString> drawnBy = familiesDrawing(text, font);
    ASSERT_EQ(drawnBy.size(), 4u) << text.toStdString();
    EXPECT_EQ(drawnBy.front(), families[1]) << text.toStdString();
    EXPECT_EQ(drawnBy.back(), families[0]) << text.toStdString();
  }
}

TEST(Fonts, TextBoxesTakeThemFromTheApplication) {
  const QFont before = QApplication::font();
  platform::useTextFontsForApplication();
  QLineEdit box;
  EXPECT_EQ(box.font().families(), platform::textFontFamilies());
  EXPECT_EQ(box.font().pointSizeF(), before.pointSizeF()); // the size stays the desktop's
  QApplication::setFont(before);
}

} // namespace

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
