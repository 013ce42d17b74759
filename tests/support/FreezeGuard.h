#pragma once
// FreezeGuard: ends the test program when what it guards has not finished within its limit, so a
// wait that never ends (a handler spinning on a hung-up line, say) fails the run at once, with
// the name of what froze, instead of holding it up until the driver's time-out. Every wait of the
// tests that use it is bounded, so only a freeze of the program under test trips it.
//
//   FreezeGuard guard(std::chrono::seconds(60), "Start, before the erase frame's echo");
//   w->cmdXalit_Click();   // the guard is dismissed when it goes out of scope

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace testsupport {

class FreezeGuard {
public:
  // `what` names what froze; by default the running test.
  explicit FreezeGuard(std::chrono::seconds limit, std::string what = {})
      : name(what.empty() ? runningTest() : std::move(what)),
        worker([this, limit] { watch(limit); }) {}
  ~FreezeGuard() {
    {
      const std::lock_guard lock(mutex);
      finished = true;
    }
    over.notify_one();
    worker.join();
  }
  FreezeGuard(const FreezeGuard &) = delete;
  FreezeGuard &operator=(const FreezeGuard &) = delete;

private:
  static std::string runningTest() {
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test ? std::string(test->test_suite_name()) + "." + test->name() : std::string("?");
  }
  void watch(std::chrono::seconds limit) {
    std::unique_lock lock(mutex);
    if (over.wait_for(lock, limit, [this] { return finished; }))
      return;
    std::fprintf(stderr, "FROZEN: %s has not finished after %lld s\n", name.c_str(),
                 static_cast<long long>(limit.count()));
    std::fflush(stderr);
    std::abort();
  }

  const std::string name;
  std::mutex mutex;
  std::condition_variable over;
  bool finished = false;
  std::thread worker; // last: it starts once the rest is there
};

} // namespace testsupport
