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

// DetailState, the detail dialog's hand-off code: what the write-back does with the record.
inline constexpr std::uint8_t kDetailNothing = 0;        // Cancel or the close box
inline constexpr std::uint8_t kDetailEmptyMain = 1;      // empty memory 1, write memory 2
inline constexpr std::uint8_t kDetailEmptySub = 2;       // write memory 1, empty memory 2
inline constexpr std::uint8_t kDetailBoth = 3;           // write both memories
inline constexpr std::uint8_t kDetailEmptyBoth = 5;      // empty both memories
inline constexpr std::uint8_t kDetailMainEmptyInOk = 50; // only while OK runs
inline constexpr std::uint8_t kDetailSingle = 100;       // write memory 1 (not a Dual pair)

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

  // The detail record, beside EditIndex and GridBusy: the detail dialog's OK leaves one channel
  // (memory 1) or a Dual pair (memory 2: the names with 2) here for the write-back, with the
  // hand-off code DetailState (kDetail... above).
  std::string DetailFreq, DetailFreq2, DetailStep, DetailStep2, DetailShiftFreq, DetailShiftFreq2;
  std::string DetailTxTone, DetailTxTone2, DetailRxTone, DetailRxTone2, DetailDcs, DetailDcs2;
  std::string DetailCarrier, DetailCarrier2, DetailName, DetailName2;
  std::uint8_t DetailMode = 0, DetailMode2 = 0, DetailToneType = 0, DetailToneType2 = 0;
  std::uint8_t DetailShiftDir = 0, DetailShiftDir2 = 0, DetailSkip = 0, DetailSkip2 = 0;
  std::uint8_t DetailTxToneIdx = 0, DetailTxToneIdx2 = 0, DetailRxToneIdx = 0, DetailRxToneIdx2 = 0;
  std::uint8_t DetailDcsIdx = 0, DetailDcsIdx2 = 0, DetailCarrierIdx = 0, DetailCarrierIdx2 = 0;
  std::uint8_t DetailStepIdx = 0, DetailStepIdx2 = 0;
  std::int16_t DetailIndex = 0;
  std::uint8_t DetailState = 0;

  // Start values of channel indexes 0..1622: tones 8, carrier 28, everything else 0, no name.
  void setChannelStartValues();
  // One channel's array entries as a ChannelRow (cells left empty), and back.
  void copyArraysTo(int channelIndex, ChannelRow &row) const;
  void copyArraysFrom(int channelIndex, const ChannelRow &row);
};

// The one instance, alive for the whole run of the program.
SharedState &shared();

} // namespace memedit
