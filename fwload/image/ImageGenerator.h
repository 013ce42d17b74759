#pragma once
// Builds the synthetic firmware image that stands in for the radio's real E4.11 firmware: an
// S-record file with the structure the flash writer's tests and the radio expect (record sizes,
// alignment, used lines and blocks), filled with deterministic bytes.

#include <string>

namespace fwload {

// The whole file, one record per line, each line ended by LF.
std::string makeFirmwareImageText();

} // namespace fwload
