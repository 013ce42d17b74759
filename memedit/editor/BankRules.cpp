/*
 * Every function here is a free function that keeps no state, so the bank page, its transfers and
 * the tab strip can call them in any order. Both box corrections turn text into a number through
 * numericValueOfText and then into a size and its new text through appliedValue. decodeBankSizes
 * validates a whole reply before it changes the caller's sizes.
 */
#include "memedit/editor/BankRules.h"

#include "memedit/core/RadioMemMap.h"

#include <algorithm>

namespace memedit {

namespace {

constexpr int kKeyBackspace = 8;
constexpr int kKeyEnter = 13;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The text is rebuilt from the size, so "0050" becomes "50" and a value of 1200 becomes size 100
// with text "100".
AppliedBox appliedValue(std::int64_t value) {
  const int size = value > kMaxBankSize ? kOversizeBoxValue : static_cast<int>(value);
  return {size, std::to_string(size)};
}

} // namespace

std::int64_t numericValueOfText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ')
    ++i;
  std::int64_t value = 0;
  for (; i < text.size() && isDigit(text[i]); ++i)
    value = std::min(kTextValueCap, value * 10 + (text[i] - '0'));
  return value;
}

std::int64_t bankTotalOf(const BankSizes &sizes) {
  std::int64_t total = 0;
  for (const int size : sizes)
    total += size;
  return total;
}

bool isCompleteTotal(std::int64_t total) {
  return total == kMaxBankSize;
}

BoxKey filterBoxKey(int keyAscii, int boxLength) {
  // A digit is refused once the box holds four characters, whatever those characters are;
  // backspace is always let through.
  if (keyAscii >= '0' && keyAscii <= '9')
    return boxLength < kBankBoxMaxChars ? BoxKey::Accept : BoxKey::Discard;
  if (keyAscii == kKeyEnter)
    return BoxKey::Apply;
  if (keyAscii == kKeyBackspace)
    return BoxKey::Accept;
  return BoxKey::Discard;
}

AppliedBox applyBoxOnEnter(std::string_view text) {
  return appliedValue(numericValueOfText(text));
}

AppliedBox applyBoxOnLeave(std::string_view text) {
  // Unlike Enter, digits anywhere in the text are kept: " 1a2" gives 12 here but 1 on Enter.
  std::string digits;
  for (const char c : text)
    if (isDigit(c))
      digits += c;
  return appliedValue(numericValueOfText(digits));
}

BankStep stepBank(int size, std::int64_t shownTotal, int direction) {
  // The total is moved by one along with the size, not recounted; at 1,000 up or 0 down both come
  // back unchanged.
  if (direction == kBankUp && size < kMaxBankSize)
    return {true, size + 1, shownTotal + 1};
  if (direction == kBankDown && size > 0)
    return {true, size - 1, shownTotal - 1};
  return {false, size, shownTotal};
}

bool hasHexDataDigits(const Bytes &reply) {
  // The length is checked before any data byte is read.
  if (reply.size() < kReadReplyLength)
    return false;
  for (std::size_t i = 0; i < 2 * kBankBlockBytes; ++i) {
    const std::uint8_t c = reply[kReadReplyDataStart + i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
      return false;
  }
  return true;
}

bool decodeBankSizes(const Bytes &reply, int block, BankSizes &sizes) {
  if (!isAcceptedReadReply(reply) || !hasHexDataDigits(reply))
    return false;
  // Decoding into a copy leaves the caller's sizes as they were when the block or a size above
  // 1,000 is refused.
  BankSizes decoded = sizes;
  if (!decodeBankBlock(reply, block, decoded))
    return false;
  for (const int size : decoded)
    if (size > kMaxBankSize)
      return false;
  sizes = decoded;
  return true;
}

TabDecision decideTab(int clickedTab, int currentTab, std::int64_t total) {
  // Clicking the shown tab gives the default, Ignore with no page work.
  if (clickedTab == currentTab)
    return {};
  TabDecision d;
  if (isCompleteTotal(total))
    d.guard = TabGuard::Show;
  else
    d.guard = clickedTab == kTabBank ? TabGuard::ResetThenShow : TabGuard::Ask;
  // Tab 4 gets the guard but no page work.
  if (clickedTab == kTabMemory)
    d.work = PageWork::Relabel;
  else if (clickedTab == kTabCommonSet)
    d.work = PageWork::RebuildOneTouch;
  return d;
}

} // namespace memedit
