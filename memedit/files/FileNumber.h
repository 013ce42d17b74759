#pragma once
// Numbers in the fixed-width fields of the memory file and the CSV list, read the forgiving way
// the files have always been read: blanks are ignored wherever they stand, an optional sign,
// digits and an optional fraction or exponent are taken up to the first character that cannot
// continue the number, and a text without digits reads as 0.

#include <optional>
#include <string_view>

namespace memedit::memfile {

// The number at the start of text, as a double (0 when there is none).
double numberValue(std::string_view text);
// numberValue rounded to the nearest integer, a half to the even neighbour; none when the
// value does not fit a 16-bit signed integer (the fields were read into one).
std::optional<int> fieldNumber(std::string_view text);

} // namespace memedit::memfile
