#pragma once
// The font editor's transfer, described once as data: for every state of COM_TYPE that waits
// for its frame to leave (1 to 8), what was sent, how long the whole reply is and what a
// failed try (a time-out, or a reply that fails the link's checks) sends again. State n + 10 waits
// for the reply to the frame of state n and shares its row. Standard C++ only.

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

// The values of COM_TYPE, with the program's numbers: in state n a frame has been output and its
// send event is awaited; in state awaitingReply(n) its reply.
enum FontState : int {
  kFontIdle = 0,
  kFontWriteIdent = 1,
  kFontWriteGlyph = 2,
  kFontReadIdent = 3,
  kFontReadGlyph = 4,
  kFontWriteAllIdent = 5,
  kFontWriteAllGlyph = 6,
  kFontReadAllIdent = 7,
  kFontReadAllGlyph = 8,
};

inline constexpr int kFontAwaitingReply = 10; // state n + 10 awaits the reply of state n
inline constexpr int kFontFirstState = kFontWriteIdent;
inline constexpr int kFontLastState = kFontReadAllGlyph;

constexpr int awaitingReply(FontState state) {
  return state + kFontAwaitingReply;
}

struct FontTransferStep {
  FontState state;           // 1..8
  FontTransferKind transfer; // the transfer the state belongs to
  FontFrame sent;            // the frame just output in this state
  std::size_t replyLength;   // the receive event is raised on the whole reply
  FontState timeOutState;    // the state a failed try sets before it sends again
  FontFrame timeOutFrame;    // what a failed try sends again
};

// The row of state 1..8 or 11..18; nullptr for idle and any other value.
const FontTransferStep *fontTransferStep(int comType);

// The start state of each transfer.
FontState fontStartState(FontTransferKind transfer);

// "OK" at 13 and 14 of the identification reply, at 77 and 78 of a glyph write reply.
bool isAcceptedFontIdentReply(const Bytes &reply);
bool isAcceptedFontWriteReply(const Bytes &reply);

// The progress bar of a bulk transfer after its n-th frame (n = 1..8): 100 - 100 \ n.
int fontBulkProgress(int framesSent);

} // namespace memedit
