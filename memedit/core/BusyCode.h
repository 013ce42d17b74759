#pragma once
// The busy codes of the main window's transfers: TusinState holds one while a transfer or a
// file command runs, 0 when the window is idle. The numbers are the program's own; a running
// transfer shows which step it is in by them.

#include <cstdint>

namespace memedit {

enum class BusyCode : std::int16_t {
  Idle = 0,
  MemoryWrite = 3,
  BankRead = 5,
  BankBlock0ReadCmd = 6,
  BankBlock1ReadCmd = 7,
  BankWrite = 8,
  OneTouchWrite = 50,
  OneTouchRead = 52,
  DtmfRead = 54,
  DtmfWrite = 58,
  TitleWrite = 102,
  TitleWriteCmd = 103,
  TitleRead = 104,
  TitleReadCmd = 105,
  PassBlocks = 200,
  PassLast = 201,
  OneMemoryWrite = 230,
  MemoryRead = 232,
  SetModeWrite = 234,
  SetModeRead = 251,
  BetweenSteps = 300,
  GroupGlyphPhase = 303,
  WriteProtectReadCmd = 600,
  FileCommand = 700,
};

// The number TusinState holds for `code`.
constexpr std::int16_t busyNumber(BusyCode code) {
  return static_cast<std::int16_t>(code);
}

} // namespace memedit
