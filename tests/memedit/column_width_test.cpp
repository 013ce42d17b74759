// The channel table shows every text a column can hold, in the fonts the program draws with.

#include "form1_test_support.h"

#include "memedit/core/ChannelLayout.h"
#include "memedit/core/ColumnTexts.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Fonts.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>

namespace memedit::test {
namespace {

using ColumnWidthTest = FormTest;

// Pixels column c of the grid gives its texts.
int shownWidth(const platform::FlexGrid &grid, int c) {
  return c == kColLabel ? grid.verticalHeader()->width()
                        : grid.horizontalHeader()->sectionSize(c - 1);
}

TEST_F(ColumnWidthTest, EveryTextFitsItsColumn) {
  Form1 &f = makeForm();
  const platform::FlexGrid &grid = *f.MSFlexGrid1;
  const QFontMetrics metrics(grid.font());
  // The room a cell leaves around its text on either side.
  const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
  // What the laid-out widths cut short with this platform's fonts.
  const std::pair<int, const char *> named[] = {
      {kColFreq, "1295.00000MHz"},   {kColStep, "100KHz"},
      {kColShiftFreq, "999.995MHz"}, {kColToneType, "Tone/DCS"},
      {kColLabel, "Dual99(Main) "},  {kColName, ":1~:2~:3~:4~:5~:6~:7~:8~"},
  };
  for (const auto &[c, text] : named)
    EXPECT_LE(metrics.horizontalAdvance(QString::fromUtf8(text)) + 2 * margin, shownWidth(grid, c))
        << text;
  for (int c = 0; c < kColumnCount; ++c) {
    if (c == kColCarrier)
      continue;
    EXPECT_GE(grid.colWidth(c), kColumnWidthsTwips[c]) << c; // never narrower than laid out
    int widest = metrics.horizontalAdvance(QString::fromStdString(kColumnHeadings[c]));
    for (const std::string &text : columnCellTexts(c))
      widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(text)));
    if (c == kColName) // sixteen slots of the widest thing a slot can show
      for (const std::string &slot : nameSlotTexts())
        widest =
            std::max(widest, metrics.horizontalAdvance(QString::fromStdString(slot).repeated(16)));
    EXPECT_LE(widest + 2 * margin, shownWidth(grid, c)) << "column " << c;
  }
  // The carrier column stays out of sight.
  EXPECT_EQ(grid.colWidth(kColCarrier), 1);
  EXPECT_LE(shownWidth(grid, kColCarrier), 1);
}

TEST(ColumnTexts, CoverWhatTheTableShows) {
  const auto has = [](int col, const std::string &text) {
    const auto texts = columnCellTexts(col);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  };
  EXPECT_TRUE(has(kColFreq, "8888.88888MHz"));
  EXPECT_TRUE(has(kColLabel, "Bank999-999"));
  EXPECT_TRUE(has(kColLabel, "Bank111-1"));
  EXPECT_TRUE(has(kColLabel, "Dual88(Main) "));
  EXPECT_TRUE(has(kColLabel, "PRG - 88B"));
  EXPECT_TRUE(has(kColLabel, "CALL-VHF"));
  EXPECT_TRUE(has(kColMode, "NFM"));
  EXPECT_TRUE(has(kColToneType, "Train"));
  EXPECT_TRUE(has(kColStep, "100KHz"));
  EXPECT_TRUE(has(kColShiftFreq, "999.999MHz"));
  const auto slotTexts = nameSlotTexts();
  for (const char *slot : {":8~", "局", "ｱ", "W", "Ｊ"})
    EXPECT_TRUE(std::find(slotTexts.begin(), slotTexts.end(), std::string(slot)) != slotTexts.end())
        << slot;
}

TEST_F(ColumnWidthTest, TableDrawsWithTheProgramsFonts) {
  Form1 &f = makeForm();
  EXPECT_EQ(f.MSFlexGrid1->font().families(), platform::textFontFamilies());
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
