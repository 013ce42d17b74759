#pragma once
// The ten DTMF auto-dialer memories and the five dialer settings, as the "DTMF" frame of the
// "Set Mode" page holds them, and the radio's 165-byte DTMF block that carries them in three
// frames (01100: timings and memories 0-2, 01133: memories 3-6, 01173: memories 7-9, dial
// channel, pause). Standard C++ only.
//
// Usage (the memory file's "NUM_DTMF" and "SET_DTMF" lines):
//   DtmfMemories m = form.setModePage->dtmfFrame()->memories(); // what the boxes hold
//   m.memory[j] (text), m.wait, m.head, m.burst, m.pause, m.dialCh (list positions)
//   dtmfCharsOnly(text)       // the characters a memory may hold, in order
//   isDtmfListPosition(DtmfList::Wait, n) // a position the list holds
//   form.setModePage->dtmfFrame()->setMemories(m);              // shows them all at once

#include "memedit/core/CloneFrames.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace memedit {

inline constexpr int kDtmfMemoryCount = 10;
inline constexpr int kDtmfMemoryLength = 16;
inline constexpr int kDtmfFrameCount = 3;
inline constexpr int kDtmfBlockBytes = 165;
inline constexpr std::uint8_t kDtmfEmptyCode = 0x11;

enum class DtmfList { Wait, Head, Burst, Pause, DialCh };
// Items of the lists: 11 wait times, 23 for head, burst and pause, 9 dial channels.
int dtmfListCount(DtmfList list);
bool isDtmfListPosition(DtmfList list, int position);

struct DtmfMemories {
  std::array<std::string, kDtmfMemoryCount> memory{}; // memory 0 is kept but never shown
  int wait = 1;                                       // COMMON_WAIT, "100ms"
  int head = 5;                                       // COMMON_HEAD, "120ms"
  int burst = 5;                                      // COMMON_BURST, "120ms"
  int pause = 2;                                      // COMMON_PAUSE, "60ms"
  int dialCh = 0;                                     // COMMON_DIAL_CH, "1Ch"

  bool operator==(const DtmfMemories &) const = default;
};

// The characters a memory holds: "0"-"9", "A"-"D", "*", "#", "-".
bool isDtmfChar(char c);
// Only those characters of `text`, in their order (lower case, blanks and every multi-byte
// character dropped). The length is not cut.
std::string dtmfCharsOnly(std::string_view text);
// What a write sends of a memory: its DTMF characters, at most 16.
std::string dtmfSendable(std::string_view text);

// Frame 0 and 1 as given; any other number is frame 2.
int dtmfFrameIndex(int frame);
// The data bytes of a frame (51, 64 or 50) built from the memories; a list position outside
// its list is sent as it is, so check with canWriteDtmf first.
Bytes dtmfFrameData(const DtmfMemories &m, int frame);
// "QX~F", the frame's address, "W", the digits, CR: 113, 139 or 111 bytes.
Bytes dtmfWriteFrame(const DtmfMemories &m, int frame);
// True when every list position is one its list holds.
bool canWriteDtmf(const DtmfMemories &m);

// ShowDtmfBlock on a copy: the frame's part of `m` from an accepted 143-byte read reply.
// Nullopt, nothing decided, when a digit used is not an upper-case hex digit or a timing byte
// is not a position of its list. A code of 0x11 or above adds nothing; decoding goes on.
std::optional<DtmfMemories> decodeDtmfFrame(const Bytes &reply, int frame, DtmfMemories m);

} // namespace memedit
