#pragma once
// The memory file (".K3"; the state file is one too): text lines in code page 932, each ended
// by CR LF, from the "Save Date and Time" header to "File End". Every line starts with a tag
// and continues with fixed-width fields, so the reader can take each field from its position.
//
// The line formats are plain functions (memfile::); memoryFileLines puts the lines of a
// MemoryFileContent in the file's order.

#include "memedit/core/ChannelLayout.h"
#include "memedit/files/MemoryFile.h"
#include "memedit/files/MemoryFileChannelLine.h"

#include <string>
#include <string_view>
#include <vector>

namespace memedit {

namespace memfile {

inline constexpr std::string_view kLineEnd = "\r\n";
inline constexpr std::string_view kHeaderTag = "Save Date and Time";
inline constexpr std::string_view kChannelTag = "CH"; // its fields: MemoryFileChannelLine.h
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
