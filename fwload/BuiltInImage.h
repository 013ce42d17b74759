#pragma once
// The firmware carried inside the program, version E4.11, as S-record lines.

#include "fwload/FlashImage.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace fwload {

inline constexpr std::int32_t BuiltInLineCount = 7931;

// The built-in lines, without line ends, in file order. The table is generated from
// image/firmware_E411.mot when the build is configured.
std::span<const std::string_view> BuiltInLines();
// The start-up load: clear the image, then parse every built-in line into it.
void loadBuiltInImage(FlashImage &image);

} // namespace fwload
