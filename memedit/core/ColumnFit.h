#pragma once
// The channel table's column widths: the widths it was laid out with, widened where a text the
// column can show would not fit in the font in use.

namespace platform {
class FlexGrid;
}

namespace memedit {

// Twips for column `col` of the channel table: its laid-out width (kColumnWidthsTwips) or the
// width its heading and its widest possible cell text need, whichever is larger. The carrier
// column keeps its 1 twip: it is hidden on purpose.
int fittedColumnWidth(const platform::FlexGrid &grid, int col);

} // namespace memedit
