#pragma once
// Numbers in the fixed-width fields of the memory file and the CSV list, read the forgiving way
// the files have always been read: blanks are ignored wherever they stand, an optional sign,
// digits and an optional fraction or exponent are taken up to the first character that cannot
// continue the number, and a text without digits reads as 0. The CSV list's frequencies need
// the value beyond 16 bits, so they take numberValue.

#include <optional>
#include <string_view>

namespace memedit::memfile {

// The number at the start of text, as a double (0 when there is none).
double numberValue(std::string_view text);
// A fixed-width field of the memory file: the set-mode lines' number reading (readFileNumber),
// rounded to the nearest integer, none when the value does not fit 16 bits.
std::optional<int> fieldNumber(std::string_view text);

} // namespace memedit::memfile
