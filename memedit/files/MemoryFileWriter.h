#pragma once
// The memory file (".K3"; the state file is one too): text lines in code page 932, each ended
// by CR LF, from the "Save Date and Time" header to "File End". Every line starts with a tag
// and continues with fixed-width fields, so the reader can take each field from its position.
//
// The line formats are plain functions (memfile::); WriteMemoryFile collects the lines from the
// main window as the user sees it and writes them.

#include "memedit/core/ChannelLayout.h"

#include <string>
#include <string_view>
#include <vector>

namespace memedit {

class Form1;

namespace memfile {

inline constexpr std::string_view kLineEnd = "\r\n";
inline constexpr std::string_view kHeaderTag = "Save Date and Time";
inline constexpr std::string_view kChannelTag = "CH";
inline constexpr std::string_view kComPortTag = "COMPORT";
inline constexpr std::string_view kFileEndLine = "File End";

// value in `width` decimal digits with leading zeros.
std::string numberField(int value, int width);

// "Save Date and Time", a blank, the date, a blank, the time.
std::string headerLine(std::string_view date, std::string_view time);

// The "CH" line of channel index i (UTF-8; the name is copied unchanged):
//   1-2 "CH" | 3-6 index | 7-16 frequency "0145.50000" | 17 mode | 18-19 step | 20-21 carrier |
//   22 tone type | 23-24 Tx tone | 25-26 Rx tone | 27-29 DCS | 30 shift | 31-37 offset
//   "000.600" | 38 skip | 39.. name
// Mode, tone type and shift are the cell texts' positions in the screen-order lists (0 for a
// text not in the list); step, carrier, tones and DCS come from the per-channel arrays.
std::string FormatChannelLine(int channelIndex, const ChannelRow &channel);
// The frequency cell without "MHz", zero-padded to 10 characters; "0000.00000" for a cell of
// a length the table never shows.
std::string frequencyField(std::string_view cell);
// The offset cell without "MHz", zero-padded to 7 characters; "000.000" for a cell of another
// length.
std::string offsetField(std::string_view cell);

// "COMPORT" and the port number in two digits.
std::string comPortLine(int comPortNo);

} // namespace memfile

// Every line of the window's memory file in order (UTF-8, without line ends).
std::vector<std::string> memoryFileLines(const Form1 &form, std::string_view date,
                                         std::string_view time);

// Writes the window's complete memory file to form.SaveFileName, replacing the file; a control
// character in any field is written as a blank (blankControlChars). Shows no message. Returns false
// when the file cannot be written; a file that was there stays as it was. Afterwards the grid's
// current row is the one before, with the selection on columns 12 back to 1.
bool WriteMemoryFile(Form1 &form);

} // namespace memedit
