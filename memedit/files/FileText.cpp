/*
 * Copies the text with each byte below 0x20 turned into a blank.
 */
#include "memedit/files/FileText.h"

namespace memedit {

std::string blankControlChars(std::string_view text) {
  std::string out(text);
  for (char &c : out)
    if (static_cast<unsigned char>(c) < 0x20)
      c = ' ';
  return out;
}

} // namespace memedit
