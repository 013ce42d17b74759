// The shared variables are reset before each test. ctest runs every test in a program of its
// own, where a second test could never see what a first one left; so this test runs two tests
// of its own, one after the other in one run of this program: the first spoils the variables,
// the second must find them as a fresh program has them.

#include "memedit/core/SharedState.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace memedit {
namespace {

// Set for the run that holds the two tests; they exist only there.
constexpr const char *kPairVariable = "QZK3_SHARED_STATE_PAIR";

class SpoilSharedState : public ::testing::Test {
  void TestBody() override {
    shared().ComPortNo = 7;
    shared().BankOff[3] = 1;
    shared().MemName[5] = "LEFT";
    shared().FontDots[2][4][6] = 1;
  }
};

class FindSharedStateFresh : public ::testing::Test {
  void TestBody() override {
    const SharedState fresh;
    EXPECT_EQ(shared().ComPortNo, fresh.ComPortNo);
    EXPECT_EQ(shared().BankOff, fresh.BankOff);
    EXPECT_EQ(shared().MemName, fresh.MemName);
    EXPECT_EQ(shared().FontDots, fresh.FontDots);
  }
};

// Registered before main() runs, in this order, and only in the run that asks for them.
[[maybe_unused]] const bool kPairRegistered = [] {
  if (std::getenv(kPairVariable) == nullptr)
    return false;
  ::testing::RegisterTest("SharedStatePair", "first", nullptr, nullptr, __FILE__, __LINE__,
                          []() -> ::testing::Test * { return new SpoilSharedState; });
  ::testing::RegisterTest("SharedStatePair", "second", nullptr, nullptr, __FILE__, __LINE__,
                          []() -> ::testing::Test * { return new FindSharedStateFresh; });
  return true;
}();

TEST(SharedStateReset, aTestFindsThemFreshWhateverTheTestBeforeItLeft) {
  const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command =
      std::string(kPairVariable) + "=1 '" + program + "' --gtest_filter='SharedStatePair.*' 2>&1";
  FILE *run = ::popen(command.c_str(), "r");
  ASSERT_NE(run, nullptr);
  std::string output;
  std::array<char, 4096> chunk{};
  while (std::fgets(chunk.data(), static_cast<int>(chunk.size()), run) != nullptr)
    output += chunk.data();
  const int status = ::pclose(run);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[       OK ] SharedStatePair.first"), std::string::npos) << output;
  EXPECT_NE(output.find("[       OK ] SharedStatePair.second"), std::string::npos) << output;
}

} // namespace
} // namespace memedit
