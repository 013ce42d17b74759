#pragma once
// AnswerQueue: when a radio that does one thing at a time sends its answers.
//
// The radio echoes every byte the moment it arrives, also while it is busy; that is not queued.
// A command is taken up once it is complete and the answer before it is out, and its answer
// follows after the command's processing time:
//
//   answer out at  max(command complete, previous answer out) + processing
//
// so a command that arrives while an earlier answer is still pending is answered after that
// one, its own processing time later. Some commands can be made late: they take `lateBy` to
// process instead. Late or not, the bytes of an answer carry nothing that tells them apart.
//
// The queue only computes the times; the radio's serving thread sends what is due:
//   while (!q.empty() && q.due() <= now) { link.write(q.take()); q.sent(Clock::now()); }

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace sim {

// How long the radio takes to answer. The default answers at once, as the radio always did.
struct AnswerTiming {
  // Every answer comes this long after its command is complete (or after the answer before it
  // is out, when the radio was still busy).
  //   timing.processing = 5ms;
  std::chrono::milliseconds processing{0};
  // The lateFrom-th answered command (counting from 1 since the timing was set) is late;
  // 0: none is.
  //   timing.lateFrom = 3; timing.lateBy = 1200ms;       // only the third
  int lateFrom = 0;
  // ... and every lateEvery-th command after it; 0: only the lateFrom-th. With lateFrom 0 it
  // counts from lateEvery.
  //   timing.lateEvery = 10; timing.lateBy = 1200ms;     // the 10th, 20th, 30th, ...
  //   timing.lateFrom = 4; timing.lateEvery = 2;         // the 4th, 6th, 8th, ...
  int lateEvery = 0;
  // A late command takes this long to process, in place of `processing`.
  std::chrono::milliseconds lateBy{0};

  // Whether the answered command number `index` (from 1) is a late one.
  bool isLate(std::uint64_t index) const;
};

class AnswerQueue {
public:
  using Clock = std::chrono::steady_clock;
  using Bytes = std::vector<std::uint8_t>;

  // One answer: its bytes, and optionally a tail that follows `tailDelay` after them (an answer
  // that stalls half-way). `processing`, when set, replaces the command's processing time.
  struct Answer {
    Bytes bytes;
    Bytes tail;
    std::chrono::milliseconds tailDelay{0};
    std::optional<std::chrono::milliseconds> processing;
  };

  // Thread-safe: a test may change the timing while the radio serves. Counting starts anew.
  void setTiming(const AnswerTiming &timing);
  AnswerTiming timing() const;

  // Queues the answer to the command complete at `completedAt`, behind the answers queued
  // before it; counts it. True when it is one of the late ones.
  bool push(Clock::time_point completedAt, Answer answer);

  // The rest belongs to the serving thread.
  bool empty() const;
  // When the next bytes are due; only while not empty().
  Clock::time_point due() const;
  // The next bytes to send (the bytes of an answer, then its tail, if any).
  Bytes take();
  // The bytes taken last are out, at `at`: the radio starts on its next answer from here.
  void sent(Clock::time_point at);

private:
  struct Part {
    Bytes bytes;
    std::chrono::nanoseconds wait; // after the command is taken up, or after the part before
  };
  struct Job {
    Clock::time_point completedAt;
    std::deque<Part> parts;
    bool started = false;
  };

  mutable std::mutex mutex; // guards `plan` and `answered`
  AnswerTiming plan;
  std::uint64_t answered = 0;

  std::deque<Job> jobs;
  Clock::time_point lastOut{}; // when the last bytes sent were out
};

} // namespace sim
