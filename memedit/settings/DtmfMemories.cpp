/*
 * Turns the DTMF memories and dialer settings into the data bytes of the radio's three DTMF
 * frames, and turns a read reply back into them. A memory goes out as one code per character,
 * padded with the empty code to 16 bytes. Frame 0 starts with the wait, head and burst positions,
 * and frame 2 ends with the dial channel and pause. Decoding checks the reply's digits and fills
 * the frame's part of a copy. It refuses the whole copy when any list position is outside its
 * list.
 */
#include "memedit/settings/DtmfMemories.h"

#include "memedit/core/RadioMemMap.h"

namespace memedit {

namespace {

// A digit is its own value and 'A' to 'D' are 0x0A to 0x0D. These three codes follow in the order
// of the table in charsOf: '*' 0x0E, '#' 0x0F, '-' 0x10.
constexpr std::uint8_t kDashCode = 0x10;
constexpr std::uint8_t kStarCode = 0x0E;
constexpr std::uint8_t kHashCode = 0x0F;
constexpr int kLetterCodeBase = 0x0A;

// Memories of each frame: first memory and how many.
constexpr std::array<std::pair<int, int>, kDtmfFrameCount> kFrameMemories = {
    {{0, 3}, {3, 4}, {7, 3}}};

std::uint8_t codeOf(char c) {
  if (c == '-')
    return kDashCode;
  if (c == '*')
    return kStarCode;
  if (c == '#')
    return kHashCode;
  if (c >= 'A' && c <= 'D')
    return static_cast<std::uint8_t>(kLetterCodeBase + (c - 'A'));
  return static_cast<std::uint8_t>(c - '0');
}

// Each code below the empty code 0x11 indexes the table; 0x11 and above add nothing. So codes 1,
// 2, 0x0E and thirteen 0x11 read back as "12*".
std::string charsOf(const Bytes &codes) {
  static constexpr char kChars[] = "0123456789ABCD*#-";
  std::string text;
  for (const std::uint8_t code : codes)
    if (code < kDtmfEmptyCode)
      text += kChars[code];
  return text;
}

void appendMemory(Bytes &data, const std::string &text) {
  const std::string chars = dtmfSendable(text);
  for (const char c : chars)
    data.push_back(codeOf(c));
  // Every memory fills exactly 16 bytes. dtmfSendable has already cut the text to 16, so "12*"
  // gives three codes and 13 empty codes.
  data.insert(data.end(), kDtmfMemoryLength - chars.size(), kDtmfEmptyCode);
}

// A frame of `bytes` data bytes takes two digits per byte from the data start. Every one of them
// must be upper-case hex before anything is decoded.
bool digitsValid(const Bytes &reply, int bytes) {
  const std::size_t end = kReadReplyDataStart + 2 * static_cast<std::size_t>(bytes);
  if (reply.size() < end)
    return false;
  for (std::size_t i = kReadReplyDataStart; i < end; ++i) {
    const std::uint8_t c = reply[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
      return false;
  }
  return true;
}

} // namespace

// These counts match the items DtmfFrame's lists show. Wait is 50ms plus 100 to 1000ms, which is
// 11. The time lists are 20-200ms, 300-900ms and 1.0-2.0s, which is 10+7+6 = 23. Dial channel is
// 1Ch to 9Ch, which is 9.
int dtmfListCount(DtmfList list) {
  switch (list) {
  case DtmfList::Wait:
    return 11;
  case DtmfList::Head:
  case DtmfList::Burst:
  case DtmfList::Pause:
    return 23;
  case DtmfList::DialCh:
    return 9;
  }
  return 0;
}

bool isDtmfListPosition(DtmfList list, int position) {
  return position >= 0 && position < dtmfListCount(list);
}

bool isDtmfChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'D') || c == '*' || c == '#' || c == '-';
}

std::string dtmfCharsOnly(std::string_view text) {
  std::string out;
  for (const char c : text)
    if (isDtmfChar(c)) // bytes of multi-byte UTF-8 characters are never DTMF characters
      out += c;
  return out;
}

std::string dtmfSendable(std::string_view text) {
  std::string chars = dtmfCharsOnly(text);
  if (chars.size() > static_cast<std::size_t>(kDtmfMemoryLength))
    chars.resize(kDtmfMemoryLength);
  return chars;
}

int dtmfFrameIndex(int frame) {
  return frame == 0 || frame == 1 ? frame : 2;
}

// Frame 0 is 3 timing bytes plus memories 0-2 (3 + 48 = 51 bytes). Frame 1 is memories 3-6 (64).
// Frame 2 is memories 7-9 plus dial channel and pause (48 + 2 = 50). Positions are cast to a byte
// as they are.
Bytes dtmfFrameData(const DtmfMemories &m, int frame) {
  const int f = dtmfFrameIndex(frame);
  Bytes data;
  if (f == 0)
    for (const int v : {m.wait, m.head, m.burst})
      data.push_back(static_cast<std::uint8_t>(v));
  const auto [first, count] = kFrameMemories[static_cast<std::size_t>(f)];
  for (int j = first; j < first + count; ++j)
    appendMemory(data, m.memory[static_cast<std::size_t>(j)]);
  if (f == 2) {
    data.push_back(static_cast<std::uint8_t>(m.dialCh + 1));
    data.push_back(static_cast<std::uint8_t>(m.pause));
  }
  return data;
}

Bytes dtmfWriteFrame(const DtmfMemories &m, int frame) {
  return writeFrame(kDtmfFrameAddress[static_cast<std::size_t>(dtmfFrameIndex(frame))],
                    dtmfFrameData(m, frame));
}

bool canWriteDtmf(const DtmfMemories &m) {
  return isDtmfListPosition(DtmfList::Wait, m.wait) && isDtmfListPosition(DtmfList::Head, m.head) &&
         isDtmfListPosition(DtmfList::Burst, m.burst) &&
         isDtmfListPosition(DtmfList::Pause, m.pause) &&
         isDtmfListPosition(DtmfList::DialCh, m.dialCh);
}

std::optional<DtmfMemories> decodeDtmfFrame(const Bytes &reply, int frame, DtmfMemories m) {
  const int f = dtmfFrameIndex(frame);
  const int bytes = kDtmfFrameBytes[static_cast<std::size_t>(f)];
  if (!digitsValid(reply, bytes))
    return std::nullopt;
  Bytes data;
  for (int k = 0; k < bytes; ++k)
    data.push_back(readReplyDataByte(reply, k));
  std::size_t at = 0;
  if (f == 0) {
    m.wait = data[0];
    m.head = data[1];
    m.burst = data[2];
    at = 3;
  }
  const auto [first, count] = kFrameMemories[static_cast<std::size_t>(f)];
  for (int j = first; j < first + count; ++j, at += kDtmfMemoryLength)
    m.memory[static_cast<std::size_t>(j)] =
        charsOf(Bytes(data.begin() + static_cast<std::ptrdiff_t>(at),
                      data.begin() + static_cast<std::ptrdiff_t>(at + kDtmfMemoryLength)));
  if (f == 2) {
    // The dial channel travels one-based, so a byte of 9 becomes position 8. A received 0 has no
    // one-based position and is read as the first channel.
    m.dialCh = data[at] > 0 ? data[at] - 1 : 0;
    m.pause = data[at + 1];
  }
  // The check covers the whole copy, not just this frame's fields. A position already out of range
  // in the `m` passed in is therefore also a refusal.
  if (!canWriteDtmf(m))
    return std::nullopt;
  return m;
}

} // namespace memedit
