#pragma once
// The "CH" line of the memory file: one channel in fixed-width fields after its tag, described
// once as a table of fields (MemoryFileChannelLine.cpp) that the writer and the reader both
// follow.
//
//   1-2 "CH" | 3-6 index | 7-16 frequency "0145.50000" | 17 mode | 18-19 step | 20-21 carrier |
//   22 tone type | 23-24 Tx tone | 25-26 Rx tone | 27-29 DCS | 30 shift | 31-37 offset
//   "000.600" | 38 skip | 39.. name
//
// Positions count characters (a double-byte character counts one); the fields in front of the
// name are ASCII in any line the writer makes.

#include "memedit/core/ChannelLayout.h"
#include "memedit/files/MemoryFile.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace memedit::memfile {

// Name and title texts hold at most this many Shift-JIS bytes, a token counting as the two bytes
// of its glyph's code (radioNameBytes): what the radio's 16 codes can hold.
inline constexpr std::size_t kMaxNameBytes = 32;

// The "CH" line of channel index i (UTF-8; the name is copied unchanged). Mode, tone type and
// shift are the cell texts' positions in the screen-order lists (0 for a text not in the list);
// step, carrier, tones and DCS come from the per-channel arrays.
std::string FormatChannelLine(int channelIndex, const ChannelRow &channel);

// The "CH" line's channel, or none when the line is bad (index outside 0..1622, a value outside
// its table, a step of 16 or more, a name over 32 bytes as the radio counts them, a number not
// in the form the writer gives its field, a line that ends before the skip field: every field
// in front of the name is written whole). A line of 38 characters has no name.
std::optional<FileChannel> parseChannelLine(std::string_view line);

// The frequency cell without "MHz", zero-padded to 10 characters; "0000.00000" for a cell of
// a length the table never shows.
std::string frequencyField(std::string_view cell);
// The offset cell without "MHz", zero-padded to 7 characters; "000.000" for a cell of another
// length.
std::string offsetField(std::string_view cell);

} // namespace memedit::memfile
