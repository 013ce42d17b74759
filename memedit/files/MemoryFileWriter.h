#pragma once
// The memory file (".K3"; the state file is one too): text lines in code page 932, each ended
// by CR LF, from the "Save Date and Time" header to "File End". Every line starts with a tag
// and continues with fixed-width fields, so the reader can take each field from its position.
//
// The line formats are plain functions (memfile::); memoryFileLines puts the lines of a
// MemoryFileContent in the file's order.

#include "memedit/core/ChannelLayout.h"
#include "memedit/files/MemoryFile.h"

#include <string>
#include <string_view>
#include <vector>

namespace memedit {

namespace memfile {

inline constexpr std::string_view kLineEnd = "\r\n";
inline constexpr std::string_view kHeaderTag = "Save Date and Time";
inline constexpr std::string_view kChannelTag = "CH";
inline constexpr std::string_view kBankTag = "BK";
inline constexpr std::string_view kOneTouchBankTag = "ONETOUCH_BANK";
inline constexpr std::string_view kOneTouchChannelTag = "ONETOUCH_CHDA";
inline constexpr std::string_view kDtmfMemoryTag = "NUM_DTMF";
inline constexpr std::string_view kDtmfTimingTag = "SET_DTMF";
inline constexpr std::string_view kTitleTag = "TITLE";
inline constexpr std::string_view kGroupTag = "GRD";
inline constexpr std::string_view kBankOffTag = "GRI";
inline constexpr std::string_view kSettingTag = "SD";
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

// "BK000n" and ten sizes of three digits; a bank of all 1,000 channels takes four.
std::string bankLine(int line, const std::array<int, kBanksPerLine> &sizes);
// tag and nine 3-digit fields.
std::string keyLine(std::string_view tag, const KeyFields &fields);
// "NUM_DTMF", "00", the memory number, the digits.
std::string dtmfMemoryLine(int memory, std::string_view digits);
std::string dtmfTimingLine(const std::array<int, kDtmfTimingCount> &positions);
std::string titleLine(std::string_view boxText);
std::string groupLine(int group, const BankFlags &flags);
std::string bankOffLine(const BankFlags &flags);
// "COMPORT" and the port number in two digits.
std::string comPortLine(int comPortNo);

} // namespace memfile

// Every line of the content in the file's order (UTF-8, without line ends). Free texts (names,
// DTMF digits, the title) never carry a control character into the file.
std::vector<std::string> memoryFileLines(const memfile::MemoryFileContent &content,
                                         std::string_view date, std::string_view time);

// The file's bytes: the lines with the current date and time in the user's regional formats,
// in code page 932 with CR LF.
std::string memoryFileBytes(const memfile::MemoryFileContent &content);

} // namespace memedit
