/*
 * Measures and shapes the name boxes' UTF-8 text. A name is counted in Shift-JIS bytes, with each
 * user-glyph token counting 2, and that count drives the key filter and the token buttons.
 */
#include "memedit/editor/NameRules.h"

#include "memedit/core/CharTable.h"
#include "memedit/core/MemRecordCodec.h"
#include "platform/text/ShiftJis.h"

namespace memedit {

namespace {

constexpr std::size_t kTokenLength = 3;
constexpr int kSingleByteLimit = 0x100;
constexpr int kDoubleByteRoom = kNameBytes - 1;
constexpr int kTokenRoom = kNameBytes - 2;

// Is there a token ":1~" .. ":8~" at position p?
bool tokenAt(std::string_view text, std::size_t p) {
  // The length test comes first, so the three character checks never read past the end.
  return p + kTokenLength <= text.size() && text[p] == ':' && text[p + 1] >= '1' &&
         text[p + 1] <= '8' && text[p + 2] == '~';
}

bool isSingleByte(char32_t ch) {
  const int code = platform::text::shiftJisCode(ch);
  return code >= 0 && code < kSingleByteLimit;
}

} // namespace

int nameCount(std::string_view text) {
  // A token's three single-byte characters count 3, and the second loop takes 1 off, so "AB:1~"
  // counts 5 - 1 = 4.
  int count = 0;
  for (const char32_t ch : platform::text::toCodePoints(text))
    count += isSingleByte(ch) ? 1 : 2;
  // Token characters are ASCII, so byte positions of the UTF-8 text find them all.
  for (std::size_t p = 0; p < text.size(); ++p)
    if (tokenAt(text, p))
      --count;
  return count;
}

bool nameKeyAccepted(std::string_view text, char32_t key) {
  if (key == kKeyCtrlV)
    return false;
  if (key == U'\b')
    return true;
  const int count = nameCount(text);
  // A double-byte key needs two free bytes: at a count of 15, a single-byte key still fits into
  // 16, but a double-byte one is refused.
  if (!isSingleByte(key))
    return count < kDoubleByteRoom;
  return count < kNameBytes;
}

std::optional<std::string> nameWithToken(std::string_view text, int k) {
  // A token adds 2 to the count, so a text counting 14 still takes one and ends at 16.
  if (k < 0 || k >= kTokenButtons || nameCount(text) > kTokenRoom)
    return std::nullopt;
  std::string out(text);
  out += ':';
  out += static_cast<char>('1' + k);
  out += '~';
  return out;
}

std::string FilterNameText(std::string_view text) {
  std::string out;
  for (const char32_t ch : platform::text::toCodePoints(text))
    if (isAllowedNameChar(ch))
      platform::text::appendUtf8(out, ch);
  return out;
}

std::string cutNameToSlots(std::string_view text) {
  std::string out;
  int slots = 0;
  std::size_t p = 0;
  while (p < text.size() && slots < kNameSlots16) {
    std::size_t length = kTokenLength;
    if (!tokenAt(text, p)) {
      // One UTF-8 character: its lead byte tells its length.
      const auto lead = static_cast<unsigned char>(text[p]);
      // A token copies its 3 bytes but takes only one slot, so a cut name with tokens can run past
      // 16 bytes.
      length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    }
    out.append(text.substr(p, length));
    p += length;
    ++slots;
  }
  return out;
}

std::string NameToMemName(std::string_view text) {
  return tokensToNames(text);
}

} // namespace memedit
