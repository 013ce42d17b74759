#pragma once
// The module of variables that all of memedit's windows share. The main window, its pages and
// its dialogs read and write them directly; each dialog keeps only its own working state.
// Standard C++ only, so the file codecs and the editors' pure logic can take it as it is.

#include "memedit/core/ChannelLayout.h"
#include "memedit/core/RadioMemMap.h"

#include <array>
#include <cstdint>
#include <string>

namespace memedit {

inline constexpr int kGroupCount = 11; // Group0 .. Group9 and GroupB

struct SharedState {
  // Per-channel arrays, indexed by channel index (table row - 1), 0..1623; index 1623 belongs
  // to no row.
  std::array<std::uint8_t, kChannelArraySize> TxToneIdx{};
  std::array<std::uint8_t, kChannelArraySize> RxToneIdx{};
  std::array<std::uint8_t, kChannelArraySize> DcsIdx{};
  std::array<std::uint8_t, kChannelArraySize> CarrierIdx{};
  std::array<std::uint8_t, kChannelArraySize> StepIdx{};
  std::array<std::uint8_t, kChannelArraySize> MemUsed{}; // 1 = the channel holds data
  // Names as the radio stores them (UTF-8, user glyphs as "①".."⑧"); index 1624 is a work
  // string of the title editor.
  std::array<std::string, kMemNameArraySize> MemName{};

  std::int16_t ComPortNo = 1;         // the one COM port of all of memedit's ports
  std::uint8_t AllSeq = 0;            // set while read-all drives the font editor and groups
  std::int16_t EditIndex = 0;         // channel index last opened in the detail dialog
  std::uint8_t GridBusy = 0;          // 1 while the detail write-back changes the table
  std::uint8_t SuppressBankClick = 0; // 10 makes the one-touch bank list's click do nothing
  std::int16_t DtmfBlockNo = 0;       // DTMF frame (0..2) that the read command asks for
  std::int16_t ShownGlyph = 0;        // glyph painted in the font editor; 10 = none
  std::array<std::uint8_t, kBankCount> BankOff{};                              // 1 = bank empty
  std::array<std::array<std::uint8_t, kBankCount>, kGroupCount> GroupMatrix{}; // group x bank
  std::array<GlyphDots, kFontGlyphCount> FontDots{}; // glyph, row, column; 1 = dot set

  // Start values of channel indexes 0..1622: tones 8, carrier 28, everything else 0, no name.
  void setChannelStartValues();
  // One channel's array entries as a ChannelRow (cells left empty), and back.
  void copyArraysTo(int channelIndex, ChannelRow &row) const;
  void copyArraysFrom(int channelIndex, const ChannelRow &row);
};

// The one instance, alive for the whole run of the program.
SharedState &shared();

} // namespace memedit
