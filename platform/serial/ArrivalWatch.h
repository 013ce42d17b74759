#pragma once
// ArrivalWatch: tells its owner once the reply it awaits is all in, waking the program as seldom
// as the line allows.
//
// A radio answers at the pace of its line: the echo of a command and the answer trickle in for
// as long as the reply needs on the wire. Waking for every byte (or every few bytes) that
// trickles in costs more processor time than the rest of a transfer, so the watch sleeps
// instead until the missing bytes can have crossed the line at the port's baud rate, and only
// then looks again. A line that stays silent over such a sleep is watched for its next arrival,
// so a reply that stalls costs nothing until it moves. The last few bytes of a reply, and the
// few still missing once the whole reply should be in (they come late, not slowly), end the
// wait as they arrive.
//
// Whether the line keeps its baud rate the watch learns from the arrivals: a first arrival that
// is no larger than the line can have carried since the command went out shows a paced line,
// more bytes than that show one that hands replies over at once (a pseudo-terminal whose far
// end does not pace). On a paced line the watch sleeps from the command straight to just before
// the earliest moment the whole reply can be in, one wake-up of the event loop per exchange;
// every eighth exchange it watches the first arrival again, so a line misjudged once is judged
// again soon. On any other line it wakes on the first arrival, and so never adds to an exchange
// that is over at once.
//
// Sleeps end to the microsecond (a timer descriptor): a sleep in whole milliseconds would either
// end before the last bytes, costing one wake-up more, or add up to a millisecond to every
// exchange. Yet the event loop hands the end of a sleep over late, a little or, on a busy
// machine, a lot, and every arrival it hands over comes late by as much. So on a paced line the
// watch ends its sleep early by how late the loop has lately handed its sleeps' ends over, and
// waits out the last moments of the reply blocked on the port itself, as a plain blocking read
// would (ReadWatch::waitForInput): the last byte is seen the moment the system hands it over,
// and the window is held for a fraction of a millisecond. The blocked wait is bounded: bytes
// that stall there are watched for from the event loop again.
//
// Usage:
//   platform::ArrivalWatch watch(port);
//   connect(&watch, &platform::ArrivalWatch::arrived, this, &Window::takeReply);
//   port.output(frame);
//   watch.watch(replyLength);   // arrived() follows once replyLength bytes wait on the port
//
// The watch works from the event loop; it waits itself only for the last moments of a paced reply
// (a fraction of a millisecond; at most a few milliseconds on a machine too busy to keep time).
// It switches the port's receive watch (CommPort::setReceiveWatch) while it runs and leaves it
// on once it stops. A watch that ends from the event loop tells the event pump so
// (noteEventLoopRan): the loop has just run through what was pending.

#include <QObject>
#include <QPointer>

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

class QSocketNotifier;

namespace platform {

class CommPort;
class ReadWatch;

class ArrivalWatch : public QObject {
  Q_OBJECT
public:
  explicit ArrivalWatch(CommPort &port, QObject *parent = nullptr);
  ~ArrivalWatch() override;
  ArrivalWatch(const ArrivalWatch &) = delete;
  ArrivalWatch &operator=(const ArrivalWatch &) = delete;

  // Watches for `count` bytes waiting on the port, the reply to what the port output last
  // (CommPort::outputTime). Looks at once: when they wait already, arrived() is raised before
  // this returns. Replaces a watch that is running.
  void watch(int count);
  // Ends a running watch; nothing more is raised for it.
  void stop();
  bool watching() const { return running; }

  // For an owner that waits in an event loop of its own (Link): instead of waiting out the last
  // moments of a reply blocked from inside that loop, the watch raises nearlyArrived(), so the
  // owner can leave its loop first and then call awaitNearEnd(), which waits them out blocked
  // and raises arrived() as usual (or goes on watching, when the bytes stall). What the loop
  // does on its way out is then done before the reply is whole, not after.
  void handOverLastWait();
  // Whether nearlyArrived() was raised and awaitNearEnd() not called since.
  bool nearlyWhole() const { return nearEnd; }
  void awaitNearEnd();

  // Times any watch has woken the program (an arrival or the end of a sleep), for tests and
  // benchmarks: a reply must not cost a wake-up per byte.
  static std::uint64_t wakeCount();
  // Times a blocked wait for the last bytes of a reply returned (an arrival or its bound): not
  // wake-ups of the event loop, and far cheaper, but wake-ups of the program all the same.
  static std::uint64_t blockedWakeCount();

  // For benchmarks: every watch that sees its reply whole appends when the command went out
  // (CommPort::outputTime) and when the watch saw the reply whole, so the time the program takes
  // from a reply to its next command can be told from the time it waits on the line. Off (null)
  // by default; the vector must outlive the recording.
  struct Completion {
    std::chrono::steady_clock::time_point sent;
    std::chrono::steady_clock::time_point whole;
    int bytes = 0;
  };
  static void recordCompletions(std::vector<Completion> *into);

signals:
  // The awaited bytes wait on the port (nothing has been taken).
  void arrived();
  // Only the last moments of the reply are missing (handOverLastWait).
  void nearlyArrived();

private:
  // Near: the owner's awaitNearEnd() after nearlyArrived().
  enum class Look { Start, Arrival, Sleep, Near };
  enum class Pace { Unknown, Paced, Unpaced };

  void look(Look why);
  void learn(int have, std::chrono::steady_clock::time_point now);
  void sleepUntil(std::chrono::steady_clock::time_point deadline);
  void sleepUntilNear(std::chrono::steady_clock::time_point end,
                      std::chrono::steady_clock::time_point now);
  int awaitRest(std::chrono::steady_clock::time_point end);
  ReadWatch *portReader();
  std::chrono::steady_clock::duration lead() const;
  void learnLateness(std::chrono::steady_clock::duration late);
  void learnStretch(std::chrono::steady_clock::duration took,
                    std::chrono::steady_clock::duration wire);
  void forgetStretch();
  std::chrono::steady_clock::time_point
  stretched(std::chrono::steady_clock::time_point whole) const;
  void watchPort();
  void disarm();

  CommPort &port;
  int target = 0;
  int seen = 0; // bytes waiting at the last look
  bool running = false;
  bool handsOver = false; // handOverLastWait()
  bool nearEnd = false;   // nearlyArrived() raised, awaitNearEnd() not called yet

  Pace pace = Pace::Unknown;
  int probeIn = 0;                          // paced exchanges left until the next probe
  std::chrono::microseconds paceByteTime{}; // the byte time the pace was learned at
  int pacePort = 0;                         // and the port number

  // How much longer than the baud rate says the last replies took (see kMostStretch).
  static constexpr int kStretchSamples = 4;
  std::array<double, kStretchSamples> stretches{};
  int stretchCount = 0;
  int stretchNext = 0;
  bool sleptLonger = false; // the running sleep is longer than the rate says

  // How late the event loop handed over the ends of the last sleeps (see lead()).
  static constexpr int kLatenessSamples = 8;
  std::array<std::chrono::steady_clock::duration, kLatenessSamples> latenesses{};
  int latenessCount = 0;
  int latenessNext = 0;
  std::chrono::steady_clock::time_point sleepEnd{}; // of the running sleep
  QPointer<ReadWatch> reader;                       // the port's, for the blocked wait

  int timerFd = -1;
  bool armed = false; // a sleep is set on the timer that has not been taken from it
  QSocketNotifier *timerNotifier = nullptr;
  QMetaObject::Connection arrivals;
};

} // namespace platform
