// When the simulated radio answers, on computed times: no test here waits for anything.
#include "tests/sim/AnswerQueue.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace sim {
namespace {

using Clock = AnswerQueue::Clock;
using Bytes = AnswerQueue::Bytes;

const Clock::time_point t0 = Clock::now();

TEST(AnswerTiming, PicksTheLateCommandsByNumberAndPeriod) {
  struct Case {
    int from, every;
    std::vector<std::uint64_t> late; // among commands 1..12
  };
  const Case cases[] = {
      {0, 0, {}},
      {3, 0, {3}},
      {0, 5, {5, 10}},
      {4, 3, {4, 7, 10}},
      {1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " every " << c.every);
    AnswerTiming timing;
    timing.lateFrom = c.from;
    timing.lateEvery = c.every;
    std::vector<std::uint64_t> late;
    for (std::uint64_t i = 1; i <= 12; ++i)
      if (timing.isLate(i))
        late.push_back(i);
    EXPECT_EQ(late, c.late);
  }
}

// The case that fools a program: command 1 is late, command 2 comes in meanwhile. Its answer
// waits for the late one to be out, then takes its own processing time.
TEST(AnswerQueue, AnAnswerQueuesBehindALateOneAndTakesItsOwnProcessingTime) {
  AnswerQueue q;
  AnswerTiming timing;
  timing.processing = 5ms;
  timing.lateFrom = 1;
  timing.lateBy = 1000ms;
  q.setTiming(timing);

  EXPECT_TRUE(q.push(t0, {Bytes{'A'}, {}, {}, {}}));
  EXPECT_FALSE(q.push(t0 + 300ms, {Bytes{'B'}, {}, {}, {}}));
  ASSERT_FALSE(q.empty());
  EXPECT_EQ(q.due(), t0 + 1000ms);
  EXPECT_EQ(q.take(), Bytes{'A'});
  q.sent(t0 + 1003ms); // the late answer took 3 ms on the wire
  EXPECT_EQ(q.due(), t0 + 1008ms);
  EXPECT_EQ(q.take(), Bytes{'B'});
  q.sent(t0 + 1010ms);
  EXPECT_TRUE(q.empty());

  // A command that comes once the radio is idle again is answered its processing time after it.
  EXPECT_FALSE(q.push(t0 + 2000ms, {Bytes{'C'}, {}, {}, {}}));
  EXPECT_EQ(q.due(), t0 + 2005ms);
}

TEST(AnswerQueue, TheDefaultAnswersAtOnceInOrder) {
  AnswerQueue q;
  EXPECT_FALSE(q.push(t0, {Bytes{'A'}, {}, {}, {}}));
  EXPECT_EQ(q.due(), t0);
  q.take();
  q.sent(t0 + 2ms);
  EXPECT_FALSE(q.push(t0 + 1ms, {Bytes{'B'}, {}, {}, {}})); // came in while A was going out
  EXPECT_EQ(q.due(), t0 + 2ms);
}

TEST(AnswerQueue, ATailFollowsItsPauseAfterTheHeadIsOutAndHoldsUpTheNextAnswer) {
  AnswerQueue q;
  q.push(t0, {Bytes{'O', 'K'}, Bytes{'\r', '\n'}, 300ms, {}});
  q.push(t0 + 10ms, {Bytes{'N'}, {}, {}, {}});
  EXPECT_EQ(q.due(), t0);
  EXPECT_EQ(q.take(), (Bytes{'O', 'K'}));
  q.sent(t0 + 1ms);
  EXPECT_EQ(q.due(), t0 + 301ms);
  EXPECT_EQ(q.take(), (Bytes{'\r', '\n'}));
  q.sent(t0 + 302ms);
  EXPECT_EQ(q.due(), t0 + 302ms);
  EXPECT_EQ(q.take(), Bytes{'N'});
  EXPECT_TRUE(q.empty());
}

TEST(AnswerQueue, AnAnswersOwnDelayReplacesTheTimingAndSettingTheTimingCountsAnew) {
  AnswerQueue q;
  AnswerTiming timing;
  timing.lateFrom = 2;
  timing.lateBy = 50ms;
  q.setTiming(timing);
  EXPECT_FALSE(q.push(t0, {Bytes{'A'}, {}, {}, 300ms}));
  EXPECT_EQ(q.due(), t0 + 300ms);
  q.take();
  q.sent(t0 + 300ms);
  EXPECT_TRUE(q.push(t0 + 400ms, {Bytes{'B'}, {}, {}, {}})) << "the first one was counted";
  EXPECT_EQ(q.due(), t0 + 450ms);
  q.setTiming(timing);
  EXPECT_FALSE(q.push(t0 + 500ms, {Bytes{'C'}, {}, {}, {}}));
  EXPECT_TRUE(q.push(t0 + 500ms, {Bytes{'D'}, {}, {}, {}}));
  EXPECT_EQ(q.timing().lateBy, 50ms);
}

} // namespace
} // namespace sim
