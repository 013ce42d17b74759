#include "memedit/core/ColumnFit.h"

#include "memedit/core/ChannelLayout.h"
#include "memedit/core/ColumnTexts.h"
#include "memedit/core/MemRecordCodec.h"
#include "platform/ui/FlexGrid.h"

#include <QFontMetrics>

#include <algorithm>

namespace memedit {

namespace {

// The text that is widest in the font. The cells of one column share their margins, so only
// this one needs the grid's exact measure. A single character needs no text layout, which keeps
// this quick over the ~1,000 characters a name slot can hold.
QString widestText(const QFontMetrics &metrics, const std::vector<std::string> &texts) {
  QString widest;
  int widestAdvance = -1;
  for (const std::string &text : texts) {
    const QString shown = QString::fromStdString(text);
    const int advance =
        shown.size() == 1 ? metrics.horizontalAdvance(shown[0]) : metrics.horizontalAdvance(shown);
    if (advance > widestAdvance) {
      widestAdvance = advance;
      widest = shown;
    }
  }
  return widest;
}

} // namespace

int fittedColumnWidth(const platform::FlexGrid &grid, int col) {
  const int laidOut = kColumnWidthsTwips[col];
  if (col == kColCarrier)
    return laidOut;
  int width = laidOut;
  if (!kColumnHeadings[col].empty())
    width =
        std::max(width, grid.textWidthTwips(0, col, QString::fromStdString(kColumnHeadings[col])));
  const QFontMetrics metrics(grid.font());
  // A name is at its widest with the widest thing a slot can show in every slot.
  const QString widest = col == kColName ? widestText(metrics, nameSlotTexts()).repeated(kNameSlots)
                                         : widestText(metrics, columnCellTexts(col));
  if (!widest.isEmpty())
    width = std::max(width, grid.textWidthTwips(kFirstBankRow, col, widest));
  return width;
}

} // namespace memedit
