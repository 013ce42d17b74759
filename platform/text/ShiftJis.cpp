/*
 * Converts text between UTF-8 and Shift JIS (code page 932) and tells which of the two a byte
 * string holds. Bytes below 0x80 and the half-width katakana bytes map to Unicode by arithmetic,
 * while double-byte codes are looked up in the decoding table by lead row and trail slot. Encoding
 * uses a reverse map built once on first use, which leaves out the decode-only codes. A character
 * with no code becomes '?', and bytes with no character become U+FFFD.
 */
#include "platform/text/ShiftJis.h"

#include "platform/text/Cp932Table.h"

#include <algorithm>
#include <unordered_map>

namespace platform::text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char kUnencodable = '?';
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

constexpr std::uint8_t kFirstKana = 0xA1;
constexpr std::uint8_t kLastKana = 0xDF;
// Bytes 0xA1..0xDF map one to one onto U+FF61..U+FF9F, so byte 0xB1 gives U+FF61 + 0x10 = U+FF71.
constexpr char32_t kFirstKanaChar = 0xFF61; // half-width katakana run in code order

bool isKanaByte(std::uint8_t b) {
  return b >= kFirstKana && b <= kLastKana;
}

bool isTrailByte(std::uint8_t b) {
  // 0x7F is refused even inside the trail range, so a lead byte followed by it stands alone.
  return b >= cp932::kFirstTrail && b <= cp932::kLastTrail && b != 0x7F;
}

int leadIndex(std::uint8_t lead) {
  // Precondition: `lead` is a lead byte. 0x81..0x9F take rows 0..0x1E, and 0xE0 continues at row
  // 0x1F.
  return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 0x1F;
}

std::uint8_t leadOfIndex(int index) {
  // Inverse of leadIndex: row 0x1E gives 0x9F and row 0x1F gives 0xE0.
  return static_cast<std::uint8_t>(index < 0x1F ? 0x81 + index : 0xE0 + index - 0x1F);
}

// Unicode of a double-byte code, or 0 when the code is no character.
char32_t decodeDouble(std::uint8_t lead, std::uint8_t trail) {
  // Keeps the table index in range; a zero entry in the table is also no character.
  if (!isLeadByte(lead) || !isTrailByte(trail))
    return 0;
  return cp932::kDoubleByte[leadIndex(lead)][trail - cp932::kFirstTrail];
}

// Built once from the decoding table; codes that only decode are left out, so each
// character encodes to the code its code page prefers.
const std::unordered_map<char32_t, std::uint16_t> &encodeTable() {
  static const std::unordered_map<char32_t, std::uint16_t> table = [] {
    std::unordered_map<char32_t, std::uint16_t> t;
    t.reserve(10000);
    const auto *first = cp932::kDecodeOnly;
    const auto *last = cp932::kDecodeOnly + cp932::kDecodeOnlyCount;
    for (int li = 0; li < cp932::kLeadCount; ++li) {
      for (int slot = 0; slot < cp932::kTrailSlots; ++slot) {
        const char32_t ch = cp932::kDoubleByte[li][slot];
        if (ch == 0)
          continue;
        const auto code =
            static_cast<std::uint16_t>(leadOfIndex(li) << 8 | (slot + cp932::kFirstTrail));
        // A linear search of the decode-only list for every entry, paid only once because the
        // table is static.
        if (std::find(first, last, code) != last)
          continue;
        t.emplace(ch, code);
      }
    }
    return t;
  }();
  return table;
}

// One UTF-8 sequence starting at s[i]; advances i. Returns kReplacement for a malformed one.
char32_t nextUtf8(std::string_view s, std::size_t &i) {
  // Precondition: i < s.size(). A bad first byte advances i by one only, so the next byte starts
  // afresh.
  const auto b0 = static_cast<std::uint8_t>(s[i++]);
  if (b0 < 0x80)
    return b0;
  int extra = 0;
  char32_t ch = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, ch = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, ch = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, ch = b0 & 0x07, min = 0x10000;
  } else {
    return kReplacement;
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<std::uint8_t>(s[i]) & 0xC0) != 0x80)
      return kReplacement;
    ch = ch << 6 | (static_cast<std::uint8_t>(s[i++]) & 0x3F);
  }
  // Rejects overlong forms (C0 80 yields 0, below min 0x80), values past U+10FFFF and surrogates.
  if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
    return kReplacement;
  return ch;
}

} // namespace

// Four-byte output assumes ch is at most U+10FFFF, which nextUtf8 and the tables keep.
void appendUtf8(std::string &out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | ch >> 6);
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | ch >> 12);
    out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | ch >> 18);
    out += static_cast<char>(0x80 | (ch >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

std::u32string toCodePoints(std::string_view utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();)
    out.push_back(nextUtf8(utf8, i));
  return out;
}

bool isLeadByte(std::uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

int shiftJisCode(char32_t ch) {
  if (ch < 0x80)
    return static_cast<int>(ch);
  // 0xDF - 0xA1 = 62, so U+FF61..U+FF9F (63 characters) encode to 0xA1..0xDF.
  if (ch >= kFirstKanaChar && ch <= kFirstKanaChar + (kLastKana - kFirstKana))
    return static_cast<int>(ch - kFirstKanaChar) + kFirstKana;
  const auto &table = encodeTable();
  const auto it = table.find(ch);
  // -1 means no code; toShiftJis writes '?' for it.
  return it == table.end() ? -1 : it->second;
}

char32_t charForShiftJisCode(int code) {
  if (code < 0)
    return kReplacement;
  if (code < 0x80)
    return static_cast<char32_t>(code);
  // Single bytes 0x80..0xFF outside the kana range, a lone lead byte included, have no character.
  if (code < 0x100)
    return isKanaByte(static_cast<std::uint8_t>(code)) ? kFirstKanaChar + (code - kFirstKana)
                                                       : kReplacement;
  if (code > 0xFFFF)
    return kReplacement;
  const char32_t ch =
      decodeDouble(static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code & 0xFF));
  return ch == 0 ? kReplacement : ch;
}

std::string toShiftJis(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    // An invalid UTF-8 sequence arrives as U+FFFD, which encodes only if the table maps it, else
    // to '?'.
    const int code = shiftJisCode(nextUtf8(utf8, i));
    if (code < 0) {
      out += kUnencodable;
    } else if (code < 0x100) {
      out += static_cast<char>(code);
    } else {
      out += static_cast<char>(code >> 8);
      out += static_cast<char>(code & 0xFF);
    }
  }
  return out;
}

std::string fromShiftJis(std::string_view sjis) {
  std::string out;
  out.reserve(sjis.size() * 3 / 2);
  std::size_t i = 0;
  while (i < sjis.size()) {
    const auto b = static_cast<std::uint8_t>(sjis[i]);
    // A lead byte without a proper trail byte stands alone (and decodes to U+FFFD), so the
    // next byte is read afresh.
    const bool pair =
        isLeadByte(b) && i + 1 < sjis.size() && isTrailByte(static_cast<std::uint8_t>(sjis[i + 1]));
    appendUtf8(out,
               charForShiftJisCode(pair ? (b << 8) | static_cast<std::uint8_t>(sjis[i + 1]) : b));
    i += pair ? 2 : 1;
  }
  return out;
}

bool isShiftJisText(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (!isLeadByte(b)) {
      // NUL and any byte with no single-byte character fail; other control bytes below 0x80 pass.
      if (b == 0 || charForShiftJisCode(b) == kReplacement)
        return false;
      ++i;
      continue;
    }
    // Unlike fromShiftJis, a lead byte here must be followed by a byte that decodes with it to a
    // character.
    if (i + 1 >= bytes.size() || decodeDouble(b, static_cast<std::uint8_t>(bytes[i + 1])) == 0)
      return false;
    i += 2;
  }
  return true;
}

bool isWideUtf8(std::string_view bytes) {
  bool wide = false;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t start = i;
    if (nextUtf8(bytes, i) == kReplacement)
      return false;
    // Only a sequence of three or four bytes makes the text wide, so pure ASCII or two-byte text
    // gives false. Any malformed sequence fails the whole check.
    wide = wide || i - start >= 3;
  }
  return wide;
}

bool hasUtf8ByteOrderMark(std::string_view bytes) {
  return bytes.starts_with(kUtf8ByteOrderMark);
}

} // namespace platform::text
