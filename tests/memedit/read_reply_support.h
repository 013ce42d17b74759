#pragma once
// Read replies as the radio sends them, for tests that feed a decoder.

#include "memedit/core/CloneFrames.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace memedit::test {

// Two upper-case hex digits per byte.
template <typename ByteRange> std::string hexDigitsOf(const ByteRange &bytes) {
  std::string s;
  for (const std::uint8_t b : bytes) {
    const auto d = hexByte(b);
    s += static_cast<char>(d[0]);
    s += static_cast<char>(d[1]);
  }
  return s;
}

// The echo of `command`, two filler bytes, the data digits, CR LF.
inline Bytes readReplyWithDigits(const Bytes &command, std::string_view digits) {
  Bytes reply = command;
  reply.push_back(kCr);
  reply.push_back(kLf);
  reply.insert(reply.end(), digits.begin(), digits.end());
  reply.push_back(kCr);
  reply.push_back(kLf);
  return reply;
}

} // namespace memedit::test
