/*
 * Works out when each answer part goes out: push turns a command's answer into a job of one or two
 * timed parts, and the serving thread then calls due, take and sent in that order for each part.
 * Only `plan` and `answered` are held under the mutex; the job deque and `lastOut` are used
 * without it.
 */
#include "tests/sim/AnswerQueue.h"

#include <algorithm>

namespace sim {

bool AnswerTiming::isLate(std::uint64_t index) const {
  // With lateFrom 4 and lateEvery 2, `from` is 4; index 6 gives past 2, and 2 % 2 == 0, so it is
  // late, while index 5 gives past 1 and is not. With lateEvery 0, only index == from is late.
  const int from = lateFrom > 0 ? lateFrom : lateEvery;
  if (from <= 0 || index < static_cast<std::uint64_t>(from))
    return false;
  const std::uint64_t past = index - static_cast<std::uint64_t>(from);
  return lateEvery > 0 ? past % static_cast<std::uint64_t>(lateEvery) == 0 : past == 0;
}

void AnswerQueue::setTiming(const AnswerTiming &timing) {
  std::lock_guard lock(mutex);
  plan = timing;
  answered = 0;
}

AnswerTiming AnswerQueue::timing() const {
  std::lock_guard lock(mutex);
  return plan;
}

bool AnswerQueue::push(Clock::time_point completedAt, Answer answer) {
  bool late = false;
  std::chrono::milliseconds processing{0};
  {
    std::lock_guard lock(mutex);
    // The increment comes first, so the first answer after setTiming is index 1.
    late = plan.isLate(++answered);
    processing = late ? plan.lateBy : plan.processing;
  }
  if (answer.processing) {
    processing = *answer.processing;
    late = false; // the caller's own delay, not the timing's
  }
  Job job{completedAt, {}, false};
  job.parts.push_back({std::move(answer.bytes), processing});
  if (!answer.tail.empty())
    job.parts.push_back({std::move(answer.tail), answer.tailDelay});
  jobs.push_back(std::move(job));
  return late;
}

bool AnswerQueue::empty() const {
  return jobs.empty();
}

AnswerQueue::Clock::time_point AnswerQueue::due() const {
  const Job &job = jobs.front();
  // A started job's next part is its tail, timed from when the head went out. A fresh job waits
  // for both its command and the answer before it: complete at 10 ms, previous answer out at 30 ms
  // and processing 5 ms make it due at 35 ms.
  const auto from = job.started ? lastOut : std::max(job.completedAt, lastOut);
  return from + job.parts.front().wait;
}

AnswerQueue::Bytes AnswerQueue::take() {
  Job &job = jobs.front();
  Bytes bytes = std::move(job.parts.front().bytes);
  job.parts.pop_front();
  job.started = true;
  if (job.parts.empty())
    jobs.pop_front();
  return bytes;
}

void AnswerQueue::sent(Clock::time_point at) {
  lastOut = at;
}

} // namespace sim
