/*
 * Carries the opening title between the title box, the radio's block and a read reply. Box text is
 * limited and counted by the NameText token rules, and tokensToNames turns it into circled digits.
 * titleBlock packs the result as 16 two-byte Shift-JIS codes followed by the slide bytes, and
 * titleWriteFrame wraps that block for the radio. decodeTitleReply does the reverse and rebuilds
 * both the converted text and the box text. The key filters check the counted length before a
 * character or token goes in.
 */
#include "memedit/files/TitleCodec.h"

#include "memedit/core/CharTable.h"
#include "memedit/core/MemRecordCodec.h"
#include "memedit/files/NameText.h"
#include "memedit/files/OneTouchCodec.h"
#include "platform/text/ShiftJis.h"

namespace memedit {

namespace {

constexpr int kCodeBytes = 2 * kTitleChars; // 32
constexpr int kSlideByte = kCodeBytes;      // 32 and 33
constexpr std::uint8_t kSlideOn = 0x11;
constexpr int kPasteKey = 22;
constexpr int kBackspaceKey = 8;
constexpr int kLastSingleByte = 255;
constexpr char kUnknownChar = '?';

} // namespace

int titleCountedLength(std::string_view boxText) {
  return static_cast<int>(radioNameBytes(boxText));
}

std::string limitTitleText(std::string_view boxText) {
  return cutNameText(filterNameText(boxText), kTitleChars);
}

std::string convertTitle(std::string_view boxText) {
  return tokensToNames(boxText);
}

TitleBlockBytes titleBlock(std::string_view converted, bool slideOn) {
  TitleBlockBytes block{};
  int slot = 0;
  // Slots fill in code-point order until all 16 are used, and further characters are dropped.
  // Unused slots stay zero, which decodeTitleReply skips on the way back.
  for (const char32_t c : platform::text::toCodePoints(converted)) {
    if (slot == kTitleChars)
      break;
    int code = platform::text::shiftJisCode(c);
    // A character that has no Shift-JIS code is stored as '?', so every slot holds a code.
    if (code < 0)
      code = kUnknownChar;
    // Low byte first: a code 0x1234 is stored as 0x34 then 0x12.
    block[2 * slot] = static_cast<std::uint8_t>(code & 0xFF);
    block[2 * slot + 1] = static_cast<std::uint8_t>(code >> 8);
    ++slot;
  }
  block[kSlideByte] = block[kSlideByte + 1] = slideOn ? kSlideOn : 0x00;
  return block;
}

Bytes titleWriteFrame(std::string_view converted, bool slideOn) {
  const TitleBlockBytes block = titleBlock(converted, slideOn);
  return writeFrame(kTitleAddress, Bytes(block.begin(), block.end()));
}

std::optional<TitleRead> decodeTitleReply(const Bytes &reply143) {
  if (!isAcceptedReadReply(reply143) || !hasHexData(reply143, kTitleBytes))
    return std::nullopt;
  TitleRead title;
  // Only the high digit of the first slide byte is looked at.
  title.slideOn = reply143[kReadReplyDataStart + 2 * kSlideByte] == '1';
  for (int i = 0; i < kTitleChars; ++i) {
    // Rebuilt low byte first, as titleBlock wrote it: bytes 0x34 and 0x12 give 0x1234.
    const int code =
        readReplyDataByte(reply143, 2 * i) + 256 * readReplyDataByte(reply143, 2 * i + 1);
    if (code != 0)
      platform::text::appendUtf8(title.converted, platform::text::charForShiftJisCode(code));
  }
  title.boxText = shownRadioText(title.converted);
  return title;
}

bool titleAcceptsKey(std::string_view boxText, int shiftJisCode) {
  // Checked before the length, so paste is refused even in an empty box and Backspace is accepted
  // even in a full one.
  if (shiftJisCode == kPasteKey)
    return false;
  if (shiftJisCode == kBackspaceKey)
    return true;
  const int counted = titleCountedLength(boxText);
  // At a counted length of 15, a single-byte key still fits (15 + 1 = 16) but a double-byte key
  // does not (15 + 2 = 17).
  if (shiftJisCode >= 1 && shiftJisCode <= kLastSingleByte)
    return counted <= kTitleMaxCountedLength - 1;
  return counted <= kTitleMaxCountedLength - 2 && isInCharTable(shiftJisCode);
}

bool titleAcceptsToken(std::string_view boxText) {
  return titleCountedLength(boxText) <= kTitleMaxCountedLength - 1;
}

} // namespace memedit
