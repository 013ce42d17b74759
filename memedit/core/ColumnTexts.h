#pragma once
// What each column of the channel table can show, for fitting the column widths: the widths the
// table was laid out with cut "1295.00000MHz" or "Tone/DCS" short in the fonts of this platform.

#include <string>
#include <vector>

namespace memedit {

// Every form of text a cell of column `col` (0..12) can show, rows 1 to 1,623, with its digits
// made each digit in turn ("8888.88888MHz"), so the widest digit counts however the font
// draws digits. The heading
// is not included (kColumnHeadings), nor are names: see nameSlotTexts.
std::vector<std::string> columnCellTexts(int col);
// What one of a name's slots (kNameSlots) can show in the name column: each character a name
// can hold, and the user glyphs' tokens ":1~" .. ":8~". The widest name is the widest of these
// in every slot.
std::vector<std::string> nameSlotTexts();

} // namespace memedit
