#pragma once
// Texts that come from the radio or the user end up in fields of the memory and state files,
// whose lines are split at CR and LF: a control character in a name would start a line of its
// own (a name "AB" CR LF "COMPORT05" would pick the port at the next start). Such characters
// are therefore never written, and never shown in the channel table either.

#include <string>
#include <string_view>

namespace memedit {

// The text with every control character (0x00..0x1F) replaced by a blank. UTF-8 and Shift-JIS
// texts alike: neither uses those byte values inside a multi-byte character.
std::string blankControlChars(std::string_view text);

} // namespace memedit
