#pragma once
// The image of the radio's program flash: 256 KiB at flash addresses 0xC0000..0xFFFFF, kept as
// 16-byte lines with one "used" flag per line. Erase and programming work on 1,024-byte blocks
// of 64 lines, and only blocks that hold a used line are programmed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fwload {

inline constexpr std::uint32_t kFirstLine = 0xC000;
inline constexpr std::uint32_t kLastLine = 0xFFFF;
inline constexpr std::uint32_t kLineCount = kLastLine - kFirstLine + 1; // 16,384
inline constexpr std::uint32_t kLineBytes = 16;
inline constexpr std::uint32_t kFirstAddress = kFirstLine * kLineBytes;                // 0xC0000
inline constexpr std::uint32_t kLastAddress = kLastLine * kLineBytes + kLineBytes - 1; // 0xFFFFF
inline constexpr std::uint8_t kErasedByte = 0xFF;

inline constexpr std::uint32_t kBlockLines = 64;
inline constexpr std::uint32_t kBlockBytes = kBlockLines * kLineBytes; // 1,024
inline constexpr std::uint32_t kBlockCount = kLineCount / kBlockLines; // 256
// The top four blocks (lines 0xFF00..0xFFFF) are the boot block; it is programmed only in
// boot-block mode.
inline constexpr std::uint32_t kBootBlockFirstLine = 0xFF00;
inline constexpr std::uint32_t kNormalLastLine = kBootBlockFirstLine - 1; // 0xFEFF

using FlashLine = std::array<std::uint8_t, kLineBytes>;

class FlashImage {
public:
  FlashImage(); // starts cleared

  // Every byte 0xFF and no line in use.
  void ClearFlashImage();

  static bool isImageLine(std::uint32_t line) { return line >= kFirstLine && line <= kLastLine; }
  static bool isImageAddress(std::uint32_t address) {
    return address >= kFirstAddress && address <= kLastAddress;
  }

  // Stores one parsed byte. A value below 0xFF marks the line used; storing 0xFF leaves the flag
  // as it was. Returns false (and stores nothing) for an address outside the image.
  bool storeByte(std::uint32_t line, std::uint32_t column, std::uint8_t value);
  bool storeAt(std::uint32_t address, std::uint8_t value) {
    return storeByte(address / kLineBytes, address % kLineBytes, value);
  }

  // Readers take image lines / addresses only (callers check with isImageLine/isImageAddress).
  std::uint8_t byte(std::uint32_t line, std::uint32_t column) const;
  std::uint8_t at(std::uint32_t address) const {
    return byte(address / kLineBytes, address % kLineBytes);
  }
  const FlashLine &line(std::uint32_t line) const;
  bool LineUsed(std::uint32_t line) const;

  // Number of bytes stored since the last clear, whatever their value: a file that stores none
  // is refused.
  std::size_t storedByteCount() const { return storedBytes_; }
  std::size_t usedLineCount() const;

  // Same bytes and same used flags; how the bytes got there does not count.
  bool operator==(const FlashImage &other) const {
    return lines_ == other.lines_ && used_ == other.used_;
  }

private:
  std::vector<FlashLine> lines_;
  std::vector<bool> used_;
  std::size_t storedBytes_ = 0;
};

// ---- blocks -------------------------------------------------------------------------------

// First line of block k (0..255): 0xC000 + 64k.
constexpr std::uint32_t blockFirstLine(std::uint32_t block) {
  return kFirstLine + block * kBlockLines;
}
// Last line that erase and programming cover: 0xFFFF in boot-block mode, else 0xFEFF.
constexpr std::uint32_t lastProgramLine(bool bootBlockMode) {
  return bootBlockMode ? kLastLine : kNormalLastLine;
}
// True when any of the 64 lines from firstLine on is used.
bool blockHoldsData(const FlashImage &image, std::uint32_t firstLine);
// First lines of every block that ProgramFlash sends, in ascending order.
std::vector<std::uint32_t> blocksToProgram(const FlashImage &image, bool bootBlockMode);
// True when a run in this mode would program at least one line. Without one, Start would
// erase the radio's flash and leave it empty.
bool holdsLineToProgram(const FlashImage &image, bool bootBlockMode);
// The status text of a block or line: the line in upper-case hex followed by "0" ("C0000").
std::string lineAddressText(std::uint32_t line);

// ---- hexadecimal text ---------------------------------------------------------------------

// The value of one hexadecimal digit, either case; -1 for any other character.
int hexDigitValue(char c);

// ---- byte sum -----------------------------------------------------------------------------

// Reads an address box: hexadecimal digits in either case, blanks ignored, reading stops at the
// first other character; no digit reads as 0. Saturates instead of overflowing.
std::uint64_t readHexAddressText(std::string_view text);
// Sum of the image bytes from first to last, both included, after clipping the range to
// 0xC0000..0xFFFFF. An empty range sums to 0.
std::uint32_t imageByteSum(const FlashImage &image, std::uint64_t first, std::uint64_t last);
// Upper-case hexadecimal without leading zeros ("0" for zero), as the CHECK SUM box shows it.
std::string formatCheckSum(std::uint32_t sum);

// ---- dump ---------------------------------------------------------------------------------

inline constexpr std::string_view kDumpHeading =
    "ADDR   0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F\r\n";
// "C0000  FF FF ... FF\r\n": address, one blank, then a blank and two digits per byte.
std::string formatDumpLine(const FlashImage &image, std::uint32_t line);

} // namespace fwload
