// Every memedit test starts from the shared variables as a fresh program has them: the
// windows keep state there (banks, glyphs, the COM port), and a test must not pass or fail
// because of what the test before it left behind. Linked into every memedit test program.

#include "memedit/core/SharedState.h"

#include <gtest/gtest.h>

namespace {

class SharedStateReset : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo &) override {
    memedit::shared() = memedit::SharedState{};
  }
};

// Registered before main() runs, so test programs with their own main() get it too.
const bool kRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new SharedStateReset);
  return true;
}();

} // namespace
