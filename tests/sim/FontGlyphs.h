#pragma once
// The eight user glyphs in the simulated radio's memory, as dots: 32 bytes at 0x01000 + 32 * g;
// byte c is column c of rows 0 to 7, byte 16 + c column c of rows 8 to 15, bit b the row b of
// its half. Written from the radio's layout on their own, so a test compares memedit's codec
// with an independent reading.

#include "tests/sim/CloneRadio.h"

#include <array>
#include <cstdint>

namespace sim {

inline constexpr int kUserGlyphCount = 8;
inline constexpr std::uint32_t kUserGlyphBase = 0x01000;
inline constexpr std::uint32_t kUserGlyphBytes = 32;

using GlyphRows = std::array<std::array<std::int16_t, 16>, 16>; // [row][column], 1 = dot on
using UserGlyphs = std::array<GlyphRows, kUserGlyphCount>;

void presetUserGlyph(CloneRadio &radio, int glyph, const GlyphRows &dots);
void presetUserGlyphs(CloneRadio &radio, const UserGlyphs &glyphs);
GlyphRows userGlyph(const CloneRadio &radio, int glyph);
UserGlyphs userGlyphs(const CloneRadio &radio);

// Distinct patterns for tests: glyph g gets a frame, a diagonal and g + 1 filled rows.
UserGlyphs sampleUserGlyphs();

} // namespace sim
