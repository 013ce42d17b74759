// The shared variables are reset before each test: the first test spoils them, the second
// (run after it in the same program, in file order) finds them as a fresh program has them.

#include "memedit/core/SharedState.h"

#include <gtest/gtest.h>

namespace memedit {
namespace {

TEST(SharedStateReset, aTestLeavesSharedVariablesChanged) {
  shared().ComPortNo = 7;
  shared().BankOff[3] = 1;
  shared().MemName[5] = "LEFT";
  shared().FontDots[2][4][6] = 1;
  SUCCEED();
}

TEST(SharedStateReset, theNextTestFindsThemFresh) {
  const SharedState fresh;
  EXPECT_EQ(shared().ComPortNo, fresh.ComPortNo);
  EXPECT_EQ(shared().BankOff, fresh.BankOff);
  EXPECT_EQ(shared().MemName, fresh.MemName);
  EXPECT_EQ(shared().FontDots, fresh.FontDots);
}

} // namespace
} // namespace memedit
