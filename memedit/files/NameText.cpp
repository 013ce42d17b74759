#include "memedit/files/NameText.h"

#include "platform/text/ShiftJis.h"

namespace memedit {

namespace {

constexpr std::size_t kTokenLength = 3;

} // namespace

bool isTokenAt(std::string_view text, std::size_t i) {
  return i + kTokenLength <= text.size() && text[i] == ':' && text[i + 1] >= '1' &&
         text[i + 1] <= '8' && text[i + 2] == '~';
}

std::size_t radioNameBytes(std::string_view text) {
  std::size_t bytes = platform::text::toShiftJis(text).size();
  for (std::size_t i = 0; i < text.size(); ++i)
    if (isTokenAt(text, i))
      --bytes; // three ASCII bytes in the text, two in the radio
  return bytes;
}

std::string cutNameText(std::string_view text, std::size_t maxChars) {
  std::size_t chars = 0;
  std::size_t i = 0;
  while (i < text.size() && chars < maxChars) {
    if (isTokenAt(text, i)) {
      i += kTokenLength;
    } else {
      // One UTF-8 character: its lead byte and the continuation bytes after it.
      ++i;
      while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
        ++i;
    }
    ++chars;
  }
  return std::string(text.substr(0, i));
}

} // namespace memedit
