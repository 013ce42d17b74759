#include "memedit/font/FontTransfer.h"

#include <array>

namespace memedit {

namespace {

using enum FontTransferKind;
using enum FontFrame;

constexpr std::array<FontTransferStep, 8> kSteps = {{
    {1, Write, Ident, kFontIdentReplyLength, 1, Ident},
    {2, Write, SelectedWrite, kFontWriteReplyLength, 2, SelectedWrite},
    {3, Read, Ident, kFontIdentReplyLength, 3, Ident},
    {4, Read, SelectedRead, kFontReadReplyLength, 4, SelectedRead},
    {5, WriteAll, Ident, kFontIdentReplyLength, 5, Ident},
    {6, WriteAll, GlyphWrite, kFontWriteReplyLength, 6, GlyphWrite},
    {7, ReadAll, Ident, kFontIdentReplyLength, 7, Ident},
    // A glyph read that times out starts Read ALL over from the identification.
    {8, ReadAll, GlyphRead, kFontReadReplyLength, 7, Ident},
}};

constexpr std::size_t kOkAtIdent = 13;
constexpr std::size_t kOkAtWrite = 77;

bool okAt(const Bytes &reply, std::size_t at) {
  return reply.size() > at + 1 && reply[at] == 'O' && reply[at + 1] == 'K';
}

} // namespace

const FontTransferStep *fontTransferStep(int comType) {
  const int state = comType > kFontAwaitingReply ? comType - kFontAwaitingReply : comType;
  if (state < kFontFirstState || state > kFontLastState)
    return nullptr;
  return &kSteps[static_cast<std::size_t>(state - kFontFirstState)];
}

int fontStartState(FontTransferKind transfer) {
  for (const auto &step : kSteps)
    if (step.transfer == transfer)
      return step.state;
  return 0;
}

bool isAcceptedFontIdentReply(const Bytes &reply) {
  return okAt(reply, kOkAtIdent);
}

bool isAcceptedFontWriteReply(const Bytes &reply) {
  return okAt(reply, kOkAtWrite);
}

int fontBulkProgress(int framesSent) {
  constexpr int kFull = 100;
  return framesSent > 0 ? kFull - kFull / framesSent : 0;
}

} // namespace memedit
