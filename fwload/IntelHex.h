#pragma once
// Intel HEX lines into the flash image.

#include "fwload/SRecord.h"

#include <cstdint>
#include <string_view>

namespace fwload {

// What one file's records carry into the lines after them: the extended segment address of the
// last type 02 record (0 at the start of a file).
struct HexContext {
  std::uint32_t segment = 0;
};

inline constexpr std::string_view kHexEndOfFileLine = ":00000001FF";

// One Intel HEX line (without its line end) into the image. A data record's address is
// segment x 16 + load offset. Type 02 sets the segment (checksum checked), 01 and 03 are accepted
// and store nothing, 04..09 are refused with 10. Tests run in a fixed order and the first failure
// wins; a refused line stores nothing.
ParseResult ParseHexLine(std::string_view line, FlashImage &image, HexContext &context);

} // namespace fwload
