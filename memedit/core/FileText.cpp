#include "memedit/core/FileText.h"

namespace memedit {

std::string blankControlChars(std::string_view text) {
  std::string result(text);
  for (char &c : result)
    if (static_cast<unsigned char>(c) < 0x20)
      c = ' ';
  return result;
}

} // namespace memedit
