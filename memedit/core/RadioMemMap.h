#pragma once
// Where the radio keeps each region, and the frame builders of the regions without a codec of
// their own here.

#include "memedit/core/CloneFrames.h"
#include "memedit/core/ValueTables.h"

#include <array>
#include <cstdint>
#include <optional>

namespace memedit {

inline constexpr std::array<std::uint32_t, 3> kSetModeBlockAddress = {0x00000, 0x00040, 0x00080};
inline constexpr std::array<int, 3> kSetModeBlockBytes = {64, 64, 18};
inline constexpr std::array<std::uint32_t, 2> kGroupBlockAddress = {0x00100, 0x00130};
inline constexpr std::array<int, 2> kGroupBlockBytes = {48, 40};
inline constexpr std::uint32_t kOneTouchAddress = 0x00180;
inline constexpr int kOneTouchBytes = 27;
inline constexpr int kOneTouchKeyCount = 9;
inline constexpr std::uint32_t kTitleAddress = 0x001A0;
inline constexpr int kTitleBytes = 34;
inline constexpr std::array<std::uint32_t, 2> kBankBlockAddress = {0x00200, 0x00240};
inline constexpr int kBankBlockBytes = 64;
inline constexpr std::uint32_t kFontGlyphBase = 0x01000;
inline constexpr int kFontGlyphBytes = 32;
inline constexpr int kFontGlyphCount = 8;
inline constexpr std::array<std::uint32_t, 3> kDtmfFrameAddress = {0x01100, 0x01133, 0x01173};
inline constexpr std::array<int, 3> kDtmfFrameBytes = {51, 64, 50};
inline constexpr std::uint32_t kWriteProtectAddress = 0x1FE01;

// Receive buffer that the write-protect read and the glyph write set.
inline constexpr int kLargeReceiveBuffer = 180;

// One-touch keys.
struct OneTouchKey {
  std::uint8_t bank = 0;    // BankMap entry of the chosen bank position
  std::uint8_t channel = 0; // chosen channel position
  bool noSet = false;       // key not set: bank byte 0xFF
};
using OneTouchKeys = std::array<OneTouchKey, kOneTouchKeyCount>;
std::array<std::uint8_t, kOneTouchBytes> oneTouchBlock(const OneTouchKeys &keys);
Bytes oneTouchReadFrame();
Bytes oneTouchWriteFrame(const OneTouchKeys &keys); // 65 bytes

Bytes titleReadFrame();
// Block 0, 1; any other value asks for block 2.
Bytes setModeReadFrame(int block);
// Frame 0, 1; any other value asks for frame 2.
Bytes dtmfReadFrame(int blockNo);
Bytes writeProtectReadFrame();

// User glyphs: dots[row][column], 1 = set.
using GlyphDots = std::array<std::array<std::int16_t, 16>, 16>;
std::uint32_t fontGlyphAddress(int glyph);
std::array<std::uint8_t, kFontGlyphBytes> fontGlyphBytes(const GlyphDots &dots);
Bytes fontWriteFrame(int glyph, const GlyphDots &dots); // 75 bytes
Bytes fontReadFrame(int glyph);                         // 11 bytes
// The glyph held in the first 32 data bytes of a read reply (characters 13 to 76). Nothing
// when the reply is shorter or one of those 64 characters is not an upper-case hex digit:
// a garbled reply must not rewrite a glyph. The echo and the rest are not looked at.
std::optional<GlyphDots> decodeFontGlyph(const Bytes &reply);

// Bank sizes: block 0 holds banks 0..31, block 1 banks 32..49 and seven fixed words.
inline constexpr int kBanksInBlock0 = 32;
std::array<std::uint8_t, kBankBlockBytes> bankBlock(int block, const BankSizes &sizes);
// Block 0; any other value block 1.
Bytes bankReadFrame(int block);
Bytes bankWriteFrame(int block, const BankSizes &sizes); // 139 bytes
// Sets the sizes of the block's banks from an accepted read reply (12 bits each: the upper
// digit of the high byte is ignored). False, sizes untouched, when the reply is not accepted.
bool decodeBankBlock(const Bytes &reply143, int block, BankSizes &sizes);

} // namespace memedit
