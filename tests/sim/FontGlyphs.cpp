/*
 * Converts 16 by 16 dot grids to and from the radio's 32-byte glyph layout in the simulated
 * radio's memory, and builds sample patterns. presetUserGlyph packs a grid and userGlyph unpacks
 * it with the same byte-and-bit formula, so the two round-trip. The plural forms run over all
 * eight glyphs in order.
 */
#include "tests/sim/FontGlyphs.h"

namespace sim {

namespace {

constexpr int kSize = 16;
constexpr int kHalf = 8;

std::uint32_t glyphAddress(int glyph) {
  // No range check on glyph: glyph 3 lands at 0x01000 + 32 * 3 = 0x01060.
  return kUserGlyphBase + kUserGlyphBytes * static_cast<std::uint32_t>(glyph);
}

} // namespace

void presetUserGlyph(CloneRadio &radio, int glyph, const GlyphRows &dots) {
  std::vector<std::uint8_t> bytes(kUserGlyphBytes, 0);
  // Only an entry of exactly 1 sets a dot; other values leave it off. Row 10, column 4 goes to
  // byte 16 + 4 = 20, bit 10 % 8 = 2.
  for (int r = 0; r < kSize; ++r)
    for (int c = 0; c < kSize; ++c)
      if (dots[r][c] == 1)
        bytes[static_cast<std::size_t>(r < kHalf ? c : kSize + c)] |=
            static_cast<std::uint8_t>(1u << (r % kHalf));
  radio.setMemory(glyphAddress(glyph), bytes);
}

void presetUserGlyphs(CloneRadio &radio, const UserGlyphs &glyphs) {
  for (int g = 0; g < kUserGlyphCount; ++g)
    presetUserGlyph(radio, g, glyphs[static_cast<std::size_t>(g)]);
}

GlyphRows userGlyph(const CloneRadio &radio, int glyph) {
  const auto bytes = radio.memory(glyphAddress(glyph), kUserGlyphBytes);
  GlyphRows dots{};
  for (int r = 0; r < kSize; ++r)
    for (int c = 0; c < kSize; ++c) {
      const std::uint8_t byte = bytes[static_cast<std::size_t>(r < kHalf ? c : kSize + c)];
      // Any value other than 1 in the written grid reads back as 0.
      dots[r][c] = (byte >> (r % kHalf)) & 1u ? 1 : 0;
    }
  return dots;
}

UserGlyphs userGlyphs(const CloneRadio &radio) {
  UserGlyphs glyphs{};
  for (int g = 0; g < kUserGlyphCount; ++g)
    glyphs[static_cast<std::size_t>(g)] = userGlyph(radio, g);
  return glyphs;
}

UserGlyphs sampleUserGlyphs() {
  UserGlyphs glyphs{};
  for (int g = 0; g < kUserGlyphCount; ++g) {
    GlyphRows &dots = glyphs[static_cast<std::size_t>(g)];
    for (int i = 0; i < kSize; ++i) {
      dots[0][i] = dots[kSize - 1][i] = dots[i][0] = dots[i][kSize - 1] = 1;
      // The diagonal wraps at the right edge, so each glyph's diagonal differs.
      dots[i][(i + g) % kSize] = 1;
    }
    // Filled block spans rows 2 to 2 + g and columns 2 to 5 + g; glyph 0 gets one row of four
    // dots.
    for (int r = 2; r < 3 + g; ++r)
      for (int c = 2; c < 6 + g; ++c)
        dots[r][c] = 1;
  }
  return glyphs;
}

} // namespace sim
