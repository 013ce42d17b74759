/*
 * Builds the read and write frames for the radio's smaller regions: one-touch keys, title, set
 * mode, DTMF, write protect, user font glyphs and bank sizes. Read frames are just readFrame at
 * the region's address. Write frames first lay the values out in a byte block, then wrap it with
 * writeFrame. The glyph encoder and decoder share glyphBit, and the bank encoder and decoder share
 * the block helpers and bankWordOffset, so both directions keep the same layout. For bank blocks,
 * any number other than 0 means block 1.
 */
#include "memedit/core/RadioMemMap.h"

#include <algorithm>

namespace memedit {

namespace {

constexpr std::uint8_t kKeyNotSet = 0xFF;
constexpr int kOneTouchKeyBytes = 3;
constexpr int kGlyphRows = 16;
constexpr int kGlyphColumns = 16;
constexpr int kGlyphHalfRows = 8;
constexpr int kBankWordBytes = 2;
// Block 1 ends its sizes with seven words the radio expects as they are.
constexpr std::array<std::uint16_t, 7> kBankFixedWords = {100, 200, 100, 3, 100, 100, 20};
constexpr int kBanksInBlock1 = kBankCount - kBanksInBlock0;

int blockIndex(int block) {
  return block == 0 ? 0 : 1;
}

// Bank j's word within its block.
int bankWordOffset(int bank) {
  // Banks from kBanksInBlock0 on count again from 0 in block 1: bank 5 is at byte 10, bank 35 at
  // byte 6.
  return kBankWordBytes * (bank < kBanksInBlock0 ? bank : bank - kBanksInBlock0);
}

int firstBankOf(int block) {
  return blockIndex(block) == 0 ? 0 : kBanksInBlock0;
}
int bankCountOf(int block) {
  return blockIndex(block) == 0 ? kBanksInBlock0 : kBanksInBlock1;
}

} // namespace

std::array<std::uint8_t, kOneTouchBytes> oneTouchBlock(const OneTouchKeys &keys) {
  std::array<std::uint8_t, kOneTouchBytes> block{};
  for (int k = 0; k < kOneTouchKeyCount; ++k) {
    // Three bytes a key: bank (0xFF when not set), channel and a zero; nine keys fill the 27
    // bytes.
    block[kOneTouchKeyBytes * k] = keys[k].noSet ? kKeyNotSet : keys[k].bank;
    block[kOneTouchKeyBytes * k + 1] = keys[k].channel;
    block[kOneTouchKeyBytes * k + 2] = 0x00;
  }
  return block;
}

Bytes oneTouchReadFrame() {
  return readFrame(kOneTouchAddress);
}

Bytes oneTouchWriteFrame(const OneTouchKeys &keys) {
  const auto block = oneTouchBlock(keys);
  return writeFrame(kOneTouchAddress, Bytes(block.begin(), block.end()));
}

Bytes titleReadFrame() {
  return readFrame(kTitleAddress);
}

Bytes setModeReadFrame(int block) {
  return readFrame(kSetModeBlockAddress[block == 0 || block == 1 ? block : 2]);
}

Bytes dtmfReadFrame(int blockNo) {
  return readFrame(kDtmfFrameAddress[blockNo == 0 || blockNo == 1 ? blockNo : 2]);
}

Bytes writeProtectReadFrame() {
  return readFrame(kWriteProtectAddress);
}

std::uint32_t fontGlyphAddress(int glyph) {
  // Glyphs are 32 bytes apart: glyph 3 starts at 0x01000 + 96 = 0x01060.
  return kFontGlyphBase + static_cast<std::uint32_t>(kFontGlyphBytes * glyph);
}

namespace {

// Where dot (r, c) lies in the glyph's 32 bytes: byte c holds column c of the upper eight
// rows, byte 16 + c the lower eight; bit r is row r of its half. Encoder and decoder share it.
struct GlyphBit {
  int byte;
  std::uint8_t mask;
};
GlyphBit glyphBit(int r, int c) {
  // Example: dot (10, 3) is in the lower half, byte 16 + 3 = 19, mask 1 << 2 = 0x04.
  return {r < kGlyphHalfRows ? c : kGlyphColumns + c,
          static_cast<std::uint8_t>(1 << (r % kGlyphHalfRows))};
}

} // namespace

std::array<std::uint8_t, kFontGlyphBytes> fontGlyphBytes(const GlyphDots &dots) {
  std::array<std::uint8_t, kFontGlyphBytes> bytes{};
  for (int c = 0; c < kGlyphColumns; ++c)
    for (int r = 0; r < kGlyphRows; ++r)
      if (dots[r][c] == 1) {
        const GlyphBit at = glyphBit(r, c);
        bytes[at.byte] |= at.mask;
      }
  return bytes;
}

Bytes fontReadFrame(int glyph) {
  return readFrame(fontGlyphAddress(glyph));
}

std::optional<GlyphDots> decodeFontGlyph(const Bytes &reply) {
  // Each data byte is two hex characters, so the 32 glyph bytes need 64 characters after the data
  // start.
  constexpr std::size_t kGlyphDigitsEnd = kReadReplyDataStart + 2 * kFontGlyphBytes;
  if (reply.size() < kGlyphDigitsEnd)
    return std::nullopt;
  const auto isDigit = [](std::uint8_t ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F');
  };
  if (!std::all_of(reply.begin() + kReadReplyDataStart, reply.begin() + kGlyphDigitsEnd, isDigit))
    return std::nullopt;
  GlyphDots dots{};
  for (int c = 0; c < kGlyphColumns; ++c)
    for (int r = 0; r < kGlyphRows; ++r) {
      const GlyphBit at = glyphBit(r, c);
      // Decoded dots are always 0 or 1.
      dots[r][c] = (readReplyDataByte(reply, at.byte) & at.mask) != 0 ? 1 : 0;
    }
  return dots;
}

Bytes fontWriteFrame(int glyph, const GlyphDots &dots) {
  const auto bytes = fontGlyphBytes(dots);
  return writeFrame(fontGlyphAddress(glyph), Bytes(bytes.begin(), bytes.end()));
}

// Sizes go out as exact 16-bit words, low byte first; the radio reads them back with 12 bits.
std::array<std::uint8_t, kBankBlockBytes> bankBlock(int block, const BankSizes &sizes) {
  std::array<std::uint8_t, kBankBlockBytes> bytes{};
  const int first = firstBankOf(block);
  for (int j = first; j < first + bankCountOf(block); ++j) {
    const int size = sizes[j];
    const int offset = bankWordOffset(j);
    // Only the low four bits of the high byte are kept: 300 becomes 44, 1, and anything above
    // 4,095 loses its upper bits.
    bytes[offset] = static_cast<std::uint8_t>(size % 256);
    bytes[offset + 1] = static_cast<std::uint8_t>((size / 256) & 0x0F);
  }
  if (blockIndex(block) == 1) {
    // The fixed words follow the last bank word of block 1, also low byte first.
    int offset = kBankWordBytes * kBanksInBlock1;
    for (const std::uint16_t word : kBankFixedWords) {
      bytes[offset++] = static_cast<std::uint8_t>(word & 0xFF);
      bytes[offset++] = static_cast<std::uint8_t>(word >> 8);
    }
  }
  return bytes;
}

Bytes bankReadFrame(int block) {
  return readFrame(kBankBlockAddress[blockIndex(block)]);
}

Bytes bankWriteFrame(int block, const BankSizes &sizes) {
  const auto bytes = bankBlock(block, sizes);
  return writeFrame(kBankBlockAddress[blockIndex(block)], Bytes(bytes.begin(), bytes.end()));
}

bool decodeBankBlock(const Bytes &reply143, int block, BankSizes &sizes) {
  // A rejected reply returns before any size is written.
  if (!isAcceptedReadReply(reply143))
    return false;
  const int first = firstBankOf(block);
  for (int j = first; j < first + bankCountOf(block); ++j) {
    const int word = bankWordOffset(j);
    const int low = readReplyDataByte(reply143, word);
    // The upper digit of the high byte is ignored, so a size is 0 to 4,095.
    const int high = hexDigitValue(readReplyLowChar(reply143, word + 1)) & 0x0F;
    // Example: low byte 0x2C (44) and the high byte's low digit 1 give 44 + 256 = 300.
    sizes[j] = low + 256 * high;
  }
  return true;
}

} // namespace memedit
