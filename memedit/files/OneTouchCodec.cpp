/*
 * Reads the one-touch keys from a read reply and places each key in the bank and channel lists.
 * decodeOneTouchReply first checks the reply with isAcceptedReadReply and hasHexData, then takes
 * three data bytes per key and keeps the first two. shownKey places those bytes against the
 * current bank map and bank sizes.
 */
#include "memedit/files/OneTouchCodec.h"

#include "memedit/settings/SetModeImage.h"

namespace memedit {

namespace {

constexpr int kKeyBytes = 3; // bank, channel, 0x00

} // namespace

bool hasHexData(const Bytes &reply143, int dataBytes) {
  // Each data byte is two ASCII hex digits after the data start, so 10 bytes need 20 digits and
  // the reply must reach at least start + 20.
  const std::size_t end = kReadReplyDataStart + 2 * static_cast<std::size_t>(dataBytes);
  if (reply143.size() < end)
    return false;
  for (std::size_t i = kReadReplyDataStart; i < end; ++i)
    if (!isUpperHexDigit(reply143[i]))
      return false;
  return true;
}

std::optional<OneTouchBlockKeys> decodeOneTouchReply(const Bytes &reply143) {
  if (!isAcceptedReadReply(reply143) || !hasHexData(reply143, kOneTouchBytes))
    return std::nullopt;
  OneTouchBlockKeys keys{};
  // Keys are three data bytes apart: key k's bank is data byte 3k and its channel 3k + 1, so key 2
  // uses bytes 6 and 7.
  for (int k = 0; k < kOneTouchKeyCount; ++k) {
    keys[k].bank = readReplyDataByte(reply143, kKeyBytes * k);
    keys[k].channel = readReplyDataByte(reply143, kKeyBytes * k + 1);
  }
  return keys;
}

OneTouchKeyShown shownKey(const OneTouchKeyBytes &key, const BankMapArray &bankMap,
                          const BankSizes &sizes) {
  OneTouchKeyShown shown;
  if (key.bank == kOneTouchNotSet) {
    shown.noSet = true;
    return shown;
  }
  // The map lists banks up to the first kNoBank, and the walk stops there. A bank byte that is not
  // found before that point falls through with the defaults: first bank, channel 0, noSet off.
  for (int p = 0; p < kBankCount && bankMap[p] != kNoBank; ++p) {
    if (bankMap[p] != key.bank)
      continue;
    shown.bankPosition = p;
    // sizes is indexed by bank number, not list position; a channel at or past that size leaves
    // channel 0.
    if (key.channel < sizes[bankMap[p]])
      shown.channelPosition = key.channel;
    return shown;
  }
  return shown;
}

} // namespace memedit
