#pragma once
// The nine one-touch keys as the radio's block shows them: the bank and channel bytes of each
// key from a read reply, and where a key lands in its bank and channel lists.

#include "memedit/core/CloneFrames.h"
#include "memedit/core/RadioMemMap.h"
#include "memedit/core/ValueTables.h"

#include <array>
#include <cstdint>
#include <optional>

namespace memedit {

inline constexpr std::uint8_t kOneTouchNotSet = 0xFF;

struct OneTouchKeyBytes {
  std::uint8_t bank = 0;
  std::uint8_t channel = 0;
};
using OneTouchBlockKeys = std::array<OneTouchKeyBytes, kOneTouchKeyCount>;

// True when every data digit of the first `dataBytes` bytes of a read reply is "0".."9" or
// "A".."F"; a reply that is not exactly what the radio sends is refused whole.
bool hasHexData(const Bytes &reply143, int dataBytes);

// The keys of an accepted read reply; none when a digit of the block is no hex digit.
std::optional<OneTouchBlockKeys> decodeOneTouchReply(const Bytes &reply143);

// Where a key read from the radio lands: "No Setting" and the first bank for 0xFF; the bank's
// list position and the channel (channel 0 when the bank has fewer channels); the first bank
// and channel 0, "No Setting" off, for a bank that holds no channels now.
struct OneTouchKeyShown {
  bool noSet = false;
  int bankPosition = 0;
  int channelPosition = 0;
};
OneTouchKeyShown shownKey(const OneTouchKeyBytes &key, const BankMapArray &bankMap,
                          const BankSizes &sizes);

} // namespace memedit
