#pragma once
// The CSV channel list: the channel table as comma-separated text for a spreadsheet, and its
// import back into the table.
//
// Export: 1,624 lines (the heading row and rows 1..1,623), 14 quoted fields each, nothing
// escaped. Import: quotes are dropped anywhere, commas always split, data line k fills row k
// (k up to 1,603); afterwards every row 1..1,603 is tested and the rows that fail are emptied.

#include "memedit/core/ChannelLayout.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace memedit::csv {

inline constexpr int kImportRows = 1603;      // rows 1..1,603; the BUG rows are left alone
inline constexpr std::size_t kNameChars = 16; // a token counts as one

// ---- Export ------------------------------------------------------------------------------------

// Column 1 without its unit ("145.00000MHz" -> "145.00000"); three characters or fewer whole.
std::string exportFrequency(std::string_view cell);
// The stored name with every double-byte character as one blank.
std::string exportName(std::string_view memName);
// The line of a table row: `cells` are columns 0..12 as the table shows them; for a row above 0
// field 13 is the converted stored name, not the Name cell.
std::string csvLine(int row, const std::array<std::string, kColumnCount> &cells,
                    std::string_view memName);

// ---- Import ------------------------------------------------------------------------------------

// The file name ends in "CSV" (any case).
bool isCsvFileName(std::string_view name);
// The heading line without its commas is the 72-character heading text or 100 characters long.
bool isHeadingLine(std::string_view line);
// Shape and band test of a frequency field as typed in the list: a plain decimal number
// (isPlainNumber), at most four digits before the point and five after it, outside the bands
// the radio must not receive.
bool passesFrequencyTest(std::string_view field);
// Offset column test: empty, or 1-3 digits, ".", 3 digits, "MHz"; an 8-character one at most
// 5.000MHz.
bool passesOffsetTest(std::string_view cell);

// One table row as the import sees it: cells 1..12 and the per-channel arrays (row.memName is
// rebuilt from the Name cell at the end).
using ImportRows = std::vector<ChannelRow>; // index r - 1 for rows 1..1,603

// Fills rows from the data lines (lines[0] is the heading line, already tested) and runs the
// finishing passes over all rows. The lines are UTF-8 without line ends.
void importCsvLines(const std::vector<std::string> &lines, ImportRows &rows);

} // namespace memedit::csv
