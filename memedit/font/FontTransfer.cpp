/*
 * Holds the font transfer table and the reply checks that the editor's state machine uses.
 * fontTransferStep maps a COM_TYPE value, whether it is sending or awaiting a reply, to its row.
 * fontStartState finds the first row of a transfer. The OK checks look for "OK" at fixed offsets,
 * and fontBulkProgress gives the bar value.
 */
#include "memedit/font/FontTransfer.h"

#include <array>

namespace memedit {

namespace {

using enum FontTransferKind;
using enum FontFrame;

// Rows are kept in state order 1 to 8, so a row's index is its state minus 1. fontStartState
// relies on each transfer's identification row coming before its glyph row.
constexpr std::array<FontTransferStep, 8> kSteps = {{
    {kFontWriteIdent, Write, Ident, kFontIdentReplyLength, kFontWriteIdent, Ident},
    {kFontWriteGlyph, Write, SelectedWrite, kFontWriteReplyLength, kFontWriteGlyph, SelectedWrite},
    {kFontReadIdent, Read, Ident, kFontIdentReplyLength, kFontReadIdent, Ident},
    {kFontReadGlyph, Read, SelectedRead, kFontReadReplyLength, kFontReadGlyph, SelectedRead},
    {kFontWriteAllIdent, WriteAll, Ident, kFontIdentReplyLength, kFontWriteAllIdent, Ident},
    {kFontWriteAllGlyph, WriteAll, GlyphWrite, kFontWriteReplyLength, kFontWriteAllGlyph,
     GlyphWrite},
    {kFontReadAllIdent, ReadAll, Ident, kFontIdentReplyLength, kFontReadAllIdent, Ident},
    // A glyph read that fails starts Read ALL over from the identification.
    {kFontReadAllGlyph, ReadAll, GlyphRead, kFontReadReplyLength, kFontReadAllIdent, Ident},
}};

constexpr std::size_t kOkAtIdent = 13;
constexpr std::size_t kOkAtWrite = 77;

bool okAt(const Bytes &reply, std::size_t at) {
  // The reply needs at least at + 2 bytes; a shorter reply is refused and never read past its end.
  return reply.size() > at + 1 && reply[at] == 'O' && reply[at + 1] == 'K';
}

} // namespace

const FontTransferStep *fontTransferStep(int comType) {
  // For example 14 maps to 4 and 4 stays 4, while 0, 9, 10 and 19 all fall outside 1..8 and give
  // nullptr.
  const int state = comType > kFontAwaitingReply ? comType - kFontAwaitingReply : comType;
  if (state < kFontFirstState || state > kFontLastState)
    return nullptr;
  return &kSteps[static_cast<std::size_t>(state - kFontFirstState)];
}

FontState fontStartState(FontTransferKind transfer) {
  for (const auto &step : kSteps)
    if (step.transfer == transfer)
      return step.state;
  return kFontIdle;
}

bool isAcceptedFontIdentReply(const Bytes &reply) {
  return okAt(reply, kOkAtIdent);
}

bool isAcceptedFontWriteReply(const Bytes &reply) {
  return okAt(reply, kOkAtWrite);
}

int fontBulkProgress(int framesSent) {
  constexpr int kFull = 100;
  // Integer division: 1 frame gives 0, 2 give 50, 3 give 67 and 8 give 88. Zero or fewer frames
  // give 0.
  return framesSent > 0 ? kFull - kFull / framesSent : 0;
}

} // namespace memedit
