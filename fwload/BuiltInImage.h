#pragma once
// The firmware carried inside the program, version E4.11, as S-record lines.

#include "fwload/FlashImage.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fwload {

inline constexpr std::int32_t BuiltInLineCount = 7931;

// The built-in lines, without line ends, in file order.
std::span<const std::string_view> BuiltInLines();
// A copy of the built-in lines, as the start-up load stores them.
std::vector<std::string> StoreBuiltInLines();
// The start-up load: clear the image, then parse every built-in line into it.
void LoadBuiltInImage(FlashImage &image);

} // namespace fwload
