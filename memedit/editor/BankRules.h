#pragma once
// The rules of the bank page: the numbers its boxes hold, the corrections a box gets when it is
// applied, "Up" / "Down" on the shown total, when the total is complete, and what a click on a
// tab of the main window does with the total. Standard C++ only.

#include "memedit/core/CloneFrames.h"
#include "memedit/core/ValueTables.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace memedit {

inline constexpr int kMaxBankSize = 1000;
// A box applied with a value above 1,000 reads this (100, not 1,000).
inline constexpr int kOversizeBoxValue = 100;
// A box takes no further digit once it holds this many characters.
inline constexpr int kBankBoxMaxChars = 4;
// The numeric value of a text stops growing here, so a long pasted digit string cannot
// overflow; it is simply far above any bank size.
inline constexpr std::int64_t kTextValueCap = 999'999'999;

// The number formed by the leading decimal digits of a text, blanks before them skipped;
// 0 without such digits. At most kTextValueCap.
std::int64_t numericValueOfText(std::string_view text);

// The total the page shows: the sum of the boxes' values (at least 32 bits, no overflow).
std::int64_t bankTotalOf(const BankSizes &sizes);
bool isCompleteTotal(std::int64_t total);

// Text1_KeyPress: what a typed character does to a box holding `boxLength` characters.
enum class BoxKey { Accept, Discard, Apply };
BoxKey filterBoxKey(int keyAscii, int boxLength);

// A box applied: its new text and the size its slider takes.
struct AppliedBox {
  int size = 0;
  std::string text;
};
// Enter: the numeric value of the text as it stands (above 1,000 gives 100).
AppliedBox applyBoxOnEnter(std::string_view text);
// Leaving the box: only the characters "0" to "9" are kept, then as on Enter.
AppliedBox applyBoxOnLeave(std::string_view text);

// "Up" (direction 0) or "Down" (1) on the focused bank: the bank's size and the shown total.
// `changed` is false at the ends (1,000 up, 0 down); the colour is set again in any case.
struct BankStep {
  bool changed = false;
  int size = 0;
  std::int64_t total = 0;
};
inline constexpr int kBankUp = 0;
inline constexpr int kBankDown = 1;
BankStep stepBank(int size, std::int64_t shownTotal, int direction);

// A bank block read from the radio: the reply must be accepted (length, CR LF), its 128 data
// digits must all be "0".."9" or "A".."F", and no size may be above 1,000 (the sliders hold no
// more). Otherwise the reply counts as a failed try and `sizes` is left untouched; else the
// block's banks are set.
bool decodeBankSizes(const Bytes &reply, int block, BankSizes &sizes);
// True when every data digit of a read reply is an upper-case hex digit.
bool hasHexDataDigits(const Bytes &reply);

// TabStrip1_Click: tabs 1 "Memory", 2 "Bank", 3 "Common Set", 4 "Set Mode".
inline constexpr int kTabMemory = 1;
inline constexpr int kTabBank = 2;
inline constexpr int kTabCommonSet = 3;
inline constexpr int kTabSetMode = 4;
enum class TabGuard {
  Ignore,        // the tab of the page already shown
  Show,          // the total is complete
  ResetThenShow, // to "Bank" with a wrong total: reset without asking
  Ask,           // elsewhere with a wrong total: "Bank Total Error. Init Data?"
};
enum class PageWork { None, Relabel, RebuildOneTouch };
struct TabDecision {
  TabGuard guard = TabGuard::Ignore;
  PageWork work = PageWork::None;
};
TabDecision decideTab(int clickedTab, int currentTab, std::int64_t total);

} // namespace memedit
