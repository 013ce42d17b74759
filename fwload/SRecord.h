#pragma once
// Motorola S-record lines into the flash image, and the codes every firmware line parser
// reports.

#include "fwload/FlashImage.h"

#include <cstdint>
#include <string_view>

namespace fwload {

// Outcome of one line parse: 0 accepted, 1..10 refused (the number the load error shows), or
// kOutOfImage for a data byte addressed outside 0xC0000..0xFFFFF, which is not a numbered code:
// the loader reports it as "File Open Error".
using ParseResult = std::int16_t;

namespace ParseCode {
inline constexpr ParseResult kAccepted = 0;
inline constexpr ParseResult kShortLine = 1;      // Intel HEX: under 13 chars, not the EOF line
inline constexpr ParseResult kCountAbove16 = 2;   // Intel HEX
inline constexpr ParseResult kLengthMismatch = 3; // line length does not match the byte count
inline constexpr ParseResult kTypeNotZero = 4;    // Intel HEX: first type digit not "0"
inline constexpr ParseResult kLineOutside = 5;    // Intel HEX: data line outside the image
inline constexpr ParseResult kStartAbove15 = 6;   // Intel HEX
inline constexpr ParseResult kRunsPastLine = 7;   // Intel HEX: start byte + count above 16
inline constexpr ParseResult kBadChecksum = 8;
inline constexpr ParseResult kNoStartMark = 9;  // no leading "S" / ":"
inline constexpr ParseResult kTypeRefused = 10; // Intel HEX: record type 04..09
} // namespace ParseCode
inline constexpr ParseResult kOutOfImage = -1;

// Reads a fixed-position field as hexadecimal (either case) up to its first non-hex character;
// a field past the end of the line or starting with another character reads as 0.
std::uint32_t readHexField(std::string_view line, std::size_t position, std::size_t length);

// One S-record line (without its line end) into the image. S1/S2/S3 records store their data;
// S0 and S4..S9 are accepted and store nothing. A data record whose length or checksum does not
// match is refused (3, 8) and stores nothing; so does one that leaves the image (kOutOfImage).
ParseResult ParseMotLine(std::string_view line, FlashImage &image);

} // namespace fwload
