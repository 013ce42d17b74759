#include "memedit/core/FileText.h"

#include "memedit/core/CharTable.h"
#include "platform/text/ShiftJis.h"

#include <cstdint>

namespace memedit {

std::string blankControlChars(std::string_view text) {
  std::string result(text);
  for (char &c : result)
    if (static_cast<unsigned char>(c) < 0x20)
      c = ' ';
  return result;
}

namespace {

// True when every code of code page 932 text is one a writer puts in a file: a single byte, or
// a pair of CharTable. A character the code page has twice (NEC and IBM extensions) counts only
// by the code it is written with.
bool holdsOnlyFileCodes(std::string_view sjis) {
  for (std::size_t i = 0; i < sjis.size();) {
    const auto lead = static_cast<std::uint8_t>(sjis[i]);
    if (!platform::text::isLeadByte(lead) || i + 1 >= sjis.size()) {
      ++i;
      continue;
    }
    if (!isInCharTable(lead << 8 | static_cast<std::uint8_t>(sjis[i + 1])))
      return false;
    i += 2;
  }
  return true;
}

} // namespace

bool isFileTextChar(char32_t ch) {
  return isAllowedNameChar(ch);
}

std::string fileLineBytes(std::string_view line) {
  std::string kept;
  for (const char32_t c : platform::text::toCodePoints(blankControlChars(line)))
    if (isFileTextChar(c))
      platform::text::appendUtf8(kept, c);
  return platform::text::toShiftJis(kept);
}

bool isOwnFileText(std::string_view bytes) {
  using namespace platform::text;
  if (hasUtf8ByteOrderMark(bytes) || !isShiftJisText(bytes))
    return false;
  return !isWideUtf8(bytes) || holdsOnlyFileCodes(bytes);
}

} // namespace memedit
