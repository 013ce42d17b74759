// The bank page's rules as plain functions: numbers of the boxes, the key filter, the
// corrections on Enter and on leaving a box, "Up" / "Down", the tab table and the bank reply.

#include "memedit/editor/BankRules.h"

#include "memedit/core/ChannelLayout.h"
#include "memedit/core/RadioMemMap.h"

#include "read_reply_support.h"

#include <gtest/gtest.h>

namespace memedit {
namespace {

// Leading spaces are skipped, then digits are read up to the first other character; a sign or a
// tab gives 0, and an overlong number gives kTextValueCap.
TEST(BankRules, NumericValueOfText) {
  const struct {
    const char *text;
    std::int64_t value;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"0050", 50},
      {"  12", 12},
      {"1a2b", 1},
      {" 999 9", 999},
      {"-5", 0},
      {"\t7", 0},
      {"1000", 1000},
      {"2500", 2500},
      {"99999999999999999999999999", kTextValueCap},
  };
  for (const auto &c : cases)
    EXPECT_EQ(numericValueOfText(c.text), c.value) << c.text;
}

// The second argument is the box's current length: below four characters a digit is accepted,
// Backspace (8) is always accepted, and 13 applies the box.
TEST(BankRules, KeyFilter) {
  EXPECT_EQ(filterBoxKey('7', 3), BoxKey::Accept);  // "999" takes a digit
  EXPECT_EQ(filterBoxKey('7', 4), BoxKey::Discard); // "1000" does not
  EXPECT_EQ(filterBoxKey(8, 4), BoxKey::Accept);    // Backspace
  EXPECT_EQ(filterBoxKey(13, 0), BoxKey::Apply);
  for (const int key : {int{'a'}, int{' '}, int{'-'}, int{'.'}, 0xFF10 /* full-width 0 */})
    EXPECT_EQ(filterBoxKey(key, 0), BoxKey::Discard) << key;
}

// Enter reads only up to the first non-digit ("1a2b" gives 1), leaving keeps every ASCII digit
// (12); both turn values over 1000 into 100, and the text is always the size in plain decimal.
TEST(BankRules, BoxCorrections) {
  const struct {
    const char *text;
    int enterSize;
    int leaveSize;
  } cases[] = {
      {"0050", 50, 50},     {"", 0, 0},         {"2500", 100, 100},
      {"1000", 1000, 1000}, {"1001", 100, 100}, {"1a2b", 1, 12},
      {"１２", 0, 0},       {" 42", 42, 42},    {"123456789012345678901234567890", 100, 100},
  };
  for (const auto &c : cases) {
    const AppliedBox enter = applyBoxOnEnter(c.text);
    EXPECT_EQ(enter.size, c.enterSize) << c.text;
    EXPECT_EQ(enter.text, std::to_string(c.enterSize)) << c.text;
    const AppliedBox leave = applyBoxOnLeave(c.text);
    EXPECT_EQ(leave.size, c.leaveSize) << c.text;
    EXPECT_EQ(leave.text, std::to_string(c.leaveSize)) << c.text;
  }
}

TEST(BankRules, UpDownAndTotals) {
  // Up on size 3 gives 4 and moves the total from 1000 to 1001.
  EXPECT_EQ(stepBank(3, 1000, kBankUp).total, 1001);
  EXPECT_EQ(stepBank(3, 1000, kBankUp).size, 4);
  // A bank at 1000 cannot go up, and a bank at 0 cannot go down; in that case the total is
  // returned as it was.
  EXPECT_FALSE(stepBank(1000, 1000, kBankUp).changed);
  EXPECT_FALSE(stepBank(0, 990, kBankDown).changed);
  EXPECT_EQ(stepBank(0, 990, kBankDown).total, 990);
  EXPECT_EQ(stepBank(5, 1001, kBankDown).total, 1000);

  EXPECT_EQ(bankTotalOf(defaultBankSizes()), 1000);
  BankSizes many{};
  for (int b = 0; b < 33; ++b)
    many[b] = 1000;
  EXPECT_EQ(bankTotalOf(many), 33000);
  // Only the exact sum 1000 counts as complete.
  EXPECT_FALSE(isCompleteTotal(33000));
  EXPECT_TRUE(isCompleteTotal(1000));
}

TEST(BankRules, TabTable) {
  const struct {
    int clicked, current;
    std::int64_t total;
    TabGuard guard;
    PageWork work;
  } cases[] = {
      {2, 2, 990, TabGuard::Ignore, PageWork::None},
      {1, 1, 1000, TabGuard::Ignore, PageWork::None},
      {2, 1, 990, TabGuard::ResetThenShow, PageWork::None},
      {2, 0, 1010, TabGuard::ResetThenShow, PageWork::None},
      {1, 2, 990, TabGuard::Ask, PageWork::Relabel},
      {3, 2, 0, TabGuard::Ask, PageWork::RebuildOneTouch},
      {4, 2, 33000, TabGuard::Ask, PageWork::None},
      {1, 2, 1000, TabGuard::Show, PageWork::Relabel},
      {3, 0, 1000, TabGuard::Show, PageWork::RebuildOneTouch},
      {4, 1, 1000, TabGuard::Show, PageWork::None},
  };
  for (const auto &c : cases) {
    const TabDecision d = decideTab(c.clicked, c.current, c.total);
    EXPECT_EQ(d.guard, c.guard) << c.clicked << " from " << c.current;
    // For Ignore the work is not checked, since nothing is shown.
    if (c.guard != TabGuard::Ignore) {
      EXPECT_EQ(d.work, c.work) << c.clicked << " from " << c.current;
    }
  }
}

// A block 1 reply carrying `words` for banks 32.. and zeros after.
Bytes bankReply(int block, const std::vector<std::string> &words) {
  // Four-digit words padded with '0' up to 128 digits make 32 words; in block 1 these cover bank
  // 32 onward, so the second word is bank 33.
  std::string digits;
  for (const auto &w : words)
    digits += w;
  digits.resize(128, '0');
  return test::readReplyWithDigits(bankReadFrame(block), digits);
}

TEST(BankRules, BankReplyChecks) {
  BankSizes sizes = defaultBankSizes();
  // E8 03 with an upper digit of F in the high byte: 1,000, the F is ignored.
  ASSERT_TRUE(decodeBankSizes(bankReply(1, {"0000", "E8F3"}), 1, sizes));
  EXPECT_EQ(sizes[33], 1000);
  EXPECT_EQ(sizes[0], 100); // block 0 untouched

  // Each bad reply must fail as a whole and leave every size untouched.
  const BankSizes before = sizes;
  const Bytes tooBig = bankReply(1, {"D007"});       // 2,000
  const Bytes lowerCase = bankReply(1, {"e803"});    // not a digit of the radio
  const Bytes fourThousand = bankReply(1, {"FF0F"}); // 4,095
  Bytes noCrLf = bankReply(1, {});
  noCrLf[141] = '0';
  Bytes badFiller = bankReply(0, {});
  badFiller[13 + 127] = 'G';
  for (const Bytes *r : std::initializer_list<const Bytes *>{&tooBig, &lowerCase, &fourThousand,
                                                             &noCrLf, &badFiller}) {
    // badFiller was built as a block 0 reply, so it is decoded as block 0.
    EXPECT_FALSE(decodeBankSizes(*r, r == &badFiller ? 0 : 1, sizes));
    EXPECT_EQ(sizes, before);
  }
}

} // namespace
} // namespace memedit
