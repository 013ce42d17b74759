#include "memedit/core/ColumnFit.h"

#include "memedit/core/ChannelLayout.h"
#include "memedit/core/ColumnTexts.h"
#include "memedit/core/MemRecordCodec.h"
#include "platform/ui/FlexGrid.h"

#include <QFontMetrics>

#include <algorithm>

namespace memedit {

namespace {

// The widest slot text in every slot of a name.
QString widestName(const QFont &font) {
  const QFontMetrics metrics(font);
  QString widest;
  int widestAdvance = -1;
  for (const std::string &text : nameSlotTexts()) {
    const QString slot = QString::fromStdString(text);
    const int advance = metrics.horizontalAdvance(slot);
    if (advance > widestAdvance) {
      widestAdvance = advance;
      widest = slot;
    }
  }
  return widest.repeated(kNameSlots);
}

} // namespace

int fittedColumnWidth(const platform::FlexGrid &grid, int col) {
  const int laidOut = ColumnWidthsTwips[col];
  if (col == kColCarrier)
    return laidOut;
  int width = laidOut;
  if (!ColumnHeadings[col].empty())
    width =
        std::max(width, grid.textWidthTwips(0, col, QString::fromStdString(ColumnHeadings[col])));
  for (const std::string &text : columnCellTexts(col))
    width = std::max(width, grid.textWidthTwips(kFirstBankRow, col, QString::fromStdString(text)));
  if (col == kColName)
    width = std::max(width, grid.textWidthTwips(kFirstBankRow, col, widestName(grid.font())));
  return width;
}

} // namespace memedit
