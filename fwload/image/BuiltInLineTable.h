#pragma once
// The lines of firmware_E411.mot, compiled into the program (the table is generated from the
// file when the build is configured).

#include <span>
#include <string_view>

namespace fwload {

std::span<const std::string_view> BuiltInLineTable();

} // namespace fwload
