#pragma once
// Texts that go into a line of a file: a control character (0x00-0x1F) would end or break the
// line, so it goes in as a blank.

#include <string>
#include <string_view>

namespace memedit {

std::string blankControlChars(std::string_view text);

} // namespace memedit
