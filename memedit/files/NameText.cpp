#include "memedit/files/NameText.h"

#include "memedit/core/CharTable.h"
#include "platform/text/ShiftJis.h"

namespace memedit {

namespace {

constexpr std::size_t kTokenLength = 3;

} // namespace

std::string filterNameText(std::string_view text) {
  std::string out;
  for (const char32_t c : platform::text::toCodePoints(text)) {
    if (c < 0x20)
      out += ' ';
    else if (isAllowedNameChar(c))
      platform::text::appendUtf8(out, c);
  }
  return out;
}

bool isTokenAt(std::string_view text, std::size_t i) {
  return i + kTokenLength <= text.size() && text[i] == ':' && text[i + 1] >= '1' &&
         text[i + 1] <= '8' && text[i + 2] == '~';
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
