#pragma once
// The opening title: the box text (user glyphs as the tokens ":1~" to ":8~"), the converted
// title (glyphs as the circled digits "①" to "⑧", one radio code each) and the radio's 34-byte
// block: 16 codes low byte first, then the slide flag.

#include "memedit/core/CloneFrames.h"
#include "memedit/core/RadioMemMap.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace memedit {

inline constexpr int kTitleChars = 16;
inline constexpr std::size_t kTitleWriteFrameLength = writeFrameLength(kTitleBytes); // 79
inline constexpr int kTitleMaxCountedLength = 16;

using TitleBlockBytes = std::array<std::uint8_t, kTitleBytes>;

// Shift-JIS bytes of the box, a token counting 2.
int titleCountedLength(std::string_view boxText);
// What the title box holds, however the text came (a file, the radio): characters the radio can
// show, then at most 16 of them (a token counting as one), so the box, the file and the radio
// keep the same title.
std::string limitTitleText(std::string_view boxText);
// Tokens to circled digits.
std::string convertTitle(std::string_view boxText);

TitleBlockBytes titleBlock(std::string_view converted, bool slideOn);
Bytes titleWriteFrame(std::string_view converted, bool slideOn);

struct TitleRead {
  std::string converted; // circled digits, every code as the radio keeps it
  std::string boxText;   // tokens, as a file keeps the title (shownRadioText)
  bool slideOn = false;
};
// An accepted read reply; none when a digit of the block is no hex digit. Zero codes are skipped
// wherever they stand.
std::optional<TitleRead> decodeTitleReply(const Bytes &reply143);

// The typing filter of the box: key 22 (Ctrl+V) refused, Backspace accepted, a single-byte
// character while the counted length is at most 15, a double-byte one (its Shift-JIS code) of
// CharTable while it is at most 14.
bool titleAcceptsKey(std::string_view boxText, int shiftJisCode);
// A token button appends its token while the counted length is at most 15.
bool titleAcceptsToken(std::string_view boxText);

} // namespace memedit
