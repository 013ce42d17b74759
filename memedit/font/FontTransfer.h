#pragma once
// The font editor's transfer, described once as data: for every state of COM_TYPE that waits
// for its frame to leave (1 to 8), what was sent, how long the whole reply is and what a
// time-out sends again. State n + 10 waits for the reply to the frame of state n and shares
// its row. Standard C++ only.

#include "memedit/core/CloneFrames.h"

#include <cstddef>

namespace memedit {

enum class FontTransferKind { Write, Read, WriteAll, ReadAll };

// The frames the editor sends.
enum class FontFrame {
  Ident,         // the identification, sent as 11 bytes (byte 10 stale)
  SelectedWrite, // the write frame of the glyph selected in the list
  SelectedRead,  // the read frame of the selected glyph
  GlyphWrite,    // the write frame of glyph FontWriteNo (after the step back on a time-out)
  GlyphRead,     // the read frame of glyph FontReadNo - 1
};

// Replies as the editor receives them: its identification goes out with 11 bytes, so the echo
// is one longer than the main window's and "OK" stands at 13 and 14.
inline constexpr std::size_t kFontIdentFrameLength = 11;
inline constexpr std::size_t kFontIdentReplyLength = 17;
inline constexpr std::size_t kFontWriteFrameLength = 75;
inline constexpr std::size_t kFontWriteReplyLength = 81;
inline constexpr std::size_t kFontReadReplyLength = 143;

struct FontTransferStep {
  int state;                 // 1..8
  FontTransferKind transfer; // the transfer the state belongs to
  FontFrame sent;            // the frame just output in this state
  std::size_t replyLength;   // the receive event is raised on the whole reply
  int timeOutState;          // the state a time-out sets before it sends again
  FontFrame timeOutFrame;    // what the time-out sends
};

inline constexpr int kFontAwaitingReply = 10; // state n + 10 awaits the reply of state n
inline constexpr int kFontFirstState = 1;
inline constexpr int kFontLastState = 8;

// The row of state 1..8 or 11..18; nullptr for idle and any other value.
const FontTransferStep *fontTransferStep(int comType);

// The start state of each transfer.
int fontStartState(FontTransferKind transfer);

// "OK" at 13 and 14 of the identification reply, at 77 and 78 of a glyph write reply.
bool isAcceptedFontIdentReply(const Bytes &reply);
bool isAcceptedFontWriteReply(const Bytes &reply);

// The progress bar of a bulk transfer after its n-th frame (n = 1..8): 100 - 100 \ n.
int fontBulkProgress(int framesSent);

} // namespace memedit
