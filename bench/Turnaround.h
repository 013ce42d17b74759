#pragma once
// Where the time between a reply and the next command goes.
//
// An exchange on a paced line is the wire's time plus two things of the program's own: how late
// its wait sees the reply whole (the wake-up) and how long it then takes to put the next command
// out (the turnaround). The turnaround is where a window's own work lands: the handler's step,
// and whatever the yields to pending events run meanwhile. This trace records, for every
// exchange, when the command went out and when the wait saw the reply whole
// (ArrivalWatch::recordCompletions), and every event the application delivers with its time
// (an application object that times notify()), and prints
//   - a histogram of the turnarounds and of the wake-ups' lateness,
//   - the events that ran in the turnarounds of 2 ms and more, by kind, with their time,
// so a stall can be told from the wire and named.
//
// It also reads the CPU time of the X server a shown window paints on (/proc/<pid>/stat of the
// Xvfb serving $DISPLAY, or of $QZK3_XSERVER_PID), which the program's own CPU time leaves out.

#include "platform/serial/ArrivalWatch.h"

#include <QApplication>
#include <QEvent>
#include <QMetaEnum>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <unistd.h>

namespace bench {

using TraceClock = std::chrono::steady_clock;

struct DeliveredEvent {
  TraceClock::time_point start, end;
  QEvent::Type type;
  const char *receiver; // class name
  int depth;            // 0: delivered by an event loop, not from inside another event
};

// The application object of a benchmark: times every event it delivers while tracing.
class TracingApplication : public QApplication {
public:
  using QApplication::QApplication;

  bool notify(QObject *receiver, QEvent *event) override {
    // Helper threads deliver events of their own through here too.
    if (!tracing || QThread::currentThread() != thread())
      return QApplication::notify(receiver, event);
    // The receiver is named by the application's event filter, which Qt calls only for a
    // receiver that is alive; the event may delete itself, so its type is taken first.
    const QEvent::Type type = event->type();
    const std::size_t frame = open.size();
    open.push_back("(not delivered)");
    const auto start = TraceClock::now();
    const bool handled = QApplication::notify(receiver, event);
    events.push_back({start, TraceClock::now(), type, open[frame], static_cast<int>(frame)});
    open.resize(frame);
    return handled;
  }

  bool eventFilter(QObject *watched, QEvent *event) override {
    if (!open.empty() && QThread::currentThread() == thread())
      open.back() = watched->metaObject()->className();
    return QApplication::eventFilter(watched, event);
  }

  // Records the exchanges' times, and with `withEvents` every event delivered too. Timing the
  // events costs the program time of its own (an event filter over the whole application and a
  // record per event), so a run that is measured against the minimal client leaves them out.
  void startTrace(bool withEvents) {
    events.clear();
    completions.clear();
    platform::ArrivalWatch::recordCompletions(&completions);
    if (withEvents)
      installEventFilter(this);
    tracing = withEvents;
  }
  void stopTrace() {
    if (tracing)
      removeEventFilter(this);
    tracing = false;
    platform::ArrivalWatch::recordCompletions(nullptr);
  }
  bool tracesEvents() const { return tracing; }

  std::vector<DeliveredEvent> events;
  std::vector<platform::ArrivalWatch::Completion> completions;

private:
  bool tracing = false;
  std::vector<const char *> open; // the receivers of the events being delivered
};

inline std::string eventName(QEvent::Type type) {
  const char *name = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
  return name ? name : std::to_string(static_cast<int>(type));
}

// The paint events of the trace by the class of the widget painted: ": QProgressBar 640, ...".
inline std::string paintsByWidget(const TracingApplication &app) {
  std::map<std::string, int> counts;
  for (const DeliveredEvent &ev : app.events)
    if (ev.type == QEvent::Paint)
      ++counts[ev.receiver];
  std::string text;
  for (const auto &[widget, count] : counts)
    text += (text.empty() ? ": " : ", ") + widget + " " + std::to_string(count);
  return text;
}

// The paint events of the trace, in all and per exchange, by widget; nothing when events were not
// traced.
inline void printPaints(const TracingApplication &app, std::uint64_t exchanges) {
  std::uint64_t paints = 0;
  for (const DeliveredEvent &ev : app.events)
    paints += ev.type == QEvent::Paint ? 1 : 0;
  if (app.events.empty() || exchanges == 0)
    return;
  std::printf(
      "  paint events      %llu (%.2f per exchange)%s\n", static_cast<unsigned long long>(paints),
      static_cast<double>(paints) / static_cast<double>(exchanges), paintsByWidget(app).c_str());
}

// With QZK3_TURNAROUND_DUMP set to a file name, appends every turnaround to it as two times in
// nanoseconds of the monotonic clock (reply seen whole, next command out), one line each, so that
// a trace of the system's scheduler (perf record --clockid monotonic) can be cut to them.
inline void dumpWindows(const std::vector<platform::ArrivalWatch::Completion> &c) {
  const char *path = std::getenv("QZK3_TURNAROUND_DUMP");
  if (!path)
    return;
  std::FILE *out = std::fopen(path, "a");
  if (!out)
    return;
  const auto ns = [](TraceClock::time_point t) {
    return static_cast<long long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
  };
  for (std::size_t i = 0; i + 1 < c.size(); ++i)
    std::fprintf(out, "%lld %lld\n", ns(c[i].whole), ns(c[i + 1].sent));
  std::fclose(out);
}

// Prints the histograms and the events of the slow turnarounds. byteTime: the program's byte
// time (the wire end of a reply is its command's output time plus (bytes + 1) byte times).
inline void printTurnarounds(const TracingApplication &app, std::chrono::nanoseconds byteTime) {
  using Ms = std::chrono::duration<double, std::milli>;
  const auto &c = app.completions;
  if (c.size() < 2) {
    std::printf("  turnaround        (no exchanges traced)\n");
    return;
  }
  static constexpr std::array<double, 8> kEdges{0.25, 0.5, 1, 2, 3, 5, 10, 1e9};
  std::array<int, kEdges.size()> turn{}, late{};
  const auto bin = [](double ms) {
    return static_cast<std::size_t>(std::lower_bound(kEdges.begin(), kEdges.end(), ms) -
                                    kEdges.begin());
  };
  std::vector<double> turns;
  struct Share {
    int count = 0;
    double ms = 0;
  };
  std::map<std::string, Share> slowEvents, allEvents;
  int slow = 0;
  double slowMs = 0, slowInEvents = 0;
  std::size_t e = 0;
  for (std::size_t i = 0; i + 1 < c.size(); ++i) {
    const auto wireEnd = c[i].sent + byteTime * (c[i].bytes + 1);
    const double lateMs = Ms(c[i].whole - wireEnd).count();
    const double turnMs = Ms(c[i + 1].sent - c[i].whole).count();
    ++late[bin(std::max(0.0, lateMs))];
    ++turn[bin(turnMs)];
    turns.push_back(turnMs);
    while (e < app.events.size() && app.events[e].end < c[i].whole)
      ++e;
    const bool isSlow = turnMs >= 2;
    if (isSlow) {
      ++slow;
      slowMs += turnMs;
    }
    for (std::size_t k = e; k < app.events.size() && app.events[k].start < c[i + 1].sent; ++k) {
      const DeliveredEvent &ev = app.events[k];
      const double ms =
          Ms(std::min(ev.end, c[i + 1].sent) - std::max(ev.start, c[i].whole)).count();
      const std::string kind = std::string(ev.depth == 0 ? "" : "  (inside) ") +
                               eventName(ev.type) + " to " + ev.receiver;
      Share &all = allEvents[kind];
      ++all.count;
      all.ms += ms;
      if (!isSlow)
        continue;
      Share &s = slowEvents[kind];
      ++s.count;
      s.ms += ms;
      if (ev.depth == 0)
        slowInEvents += ms;
    }
  }
  dumpWindows(c);
  std::sort(turns.begin(), turns.end());
  const auto pct = [&](double p) {
    return turns[std::min(turns.size() - 1, static_cast<std::size_t>(p * turns.size()))];
  };
  std::printf("  turnaround        reply seen whole -> next command out, %zu exchanges: median "
              "%.2f ms, 90 %% %.2f ms, 99 %% %.2f ms, max %.2f ms\n",
              turns.size(), pct(0.5), pct(0.9), pct(0.99), turns.back());
  const auto printBins = [&](const char *label, const auto &counts) {
    std::printf("  %-18s", label);
    double lo = 0;
    for (std::size_t b = 0; b < kEdges.size(); ++b) {
      if (kEdges[b] > 1e8)
        std::printf(" >%g:%d", lo, counts[b]);
      else
        std::printf(" %g-%g:%d", lo, kEdges[b], counts[b]);
      lo = kEdges[b];
    }
    std::printf(" (ms: exchanges)\n");
  };
  printBins("turnaround", turn);
  printBins("wake-up late", late);
  const auto printShares = [](const std::map<std::string, Share> &shares, double per) {
    std::vector<std::pair<std::string, Share>> byTime(shares.begin(), shares.end());
    std::sort(byTime.begin(), byTime.end(),
              [](const auto &a, const auto &b) { return a.second.ms > b.second.ms; });
    for (std::size_t k = 0; k < std::min<std::size_t>(byTime.size(), 10); ++k)
      std::printf("    %8.3f x %8.3f ms  %s\n", byTime[k].second.count / per,
                  byTime[k].second.ms / per, byTime[k].first.c_str());
  };
  if (app.events.empty()) // events not traced
    return;
  std::printf("  in a turnaround   events delivered, per exchange (count x time):\n");
  printShares(allEvents, static_cast<double>(turns.size()));
  if (slow == 0)
    return;
  std::printf("  slow turnarounds  %d of 2 ms or more, %.1f ms in all, %.1f ms of it in events; "
              "their events in all:\n",
              slow, slowMs, slowInEvents);
  printShares(slowEvents, 1.0);
}

// The median of some times (0 for none).
inline double median(std::vector<double> v) {
  if (v.empty())
    return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// The program's exchanges beside the minimal client's: the median time from a command out to its
// reply seen whole, and from there to the next command out; and where the program's wall went
// beyond the client's: in the exchanges' replies, in the turnarounds between them, and outside
// the exchanges (before the first command, after the last reply).
inline void printBesideClient(const TracingApplication &app, double programWall,
                              const std::vector<double> &clientReplyMs,
                              const std::vector<double> &clientTurnMs, double clientWall) {
  using Ms = std::chrono::duration<double, std::milli>;
  const auto &c = app.completions;
  std::vector<double> replyMs, turnMs;
  for (std::size_t i = 0; i < c.size(); ++i) {
    replyMs.push_back(Ms(c[i].whole - c[i].sent).count());
    if (i + 1 < c.size())
      turnMs.push_back(Ms(c[i + 1].sent - c[i].whole).count());
  }
  std::printf("  medians           command out -> reply whole: program %.3f ms, client %.3f ms; "
              "reply whole -> next command: program %.3f ms, client %.3f ms\n",
              median(replyMs), median(clientReplyMs), median(turnMs), median(clientTurnMs));
  const auto sum = [](const std::vector<double> &v) {
    double total = 0;
    for (double x : v)
      total += x;
    return total / 1e3;
  };
  const double replies = sum(replyMs) - sum(clientReplyMs);
  const double turns = sum(turnMs) - sum(clientTurnMs);
  const double outside = (programWall - sum(replyMs) - sum(turnMs)) -
                         (clientWall - sum(clientReplyMs) - sum(clientTurnMs));
  std::printf(
      "  over the client   %.3f s: %.3f s in the replies, %.3f s in the turnarounds, %.3f s "
      "outside the exchanges%s\n",
      programWall - clientWall, replies, turns, outside,
      replyMs.size() == clientReplyMs.size() ? "" : " (the program waited in more steps)");
}

// The X server's CPU time in seconds, or a negative number when none is found.
class XServerClock {
public:
  // None for a window that is not shown on an X server.
  explicit XServerClock(bool shown) {
    if (!shown)
      return;
    if (const char *pid = std::getenv("QZK3_XSERVER_PID"))
      statPath = std::string("/proc/") + pid + "/stat";
    else if (const char *display = std::getenv("DISPLAY"))
      statPath = findXvfb(display);
  }
  bool found() const { return !statPath.empty(); }
  double seconds() const {
    std::ifstream in(statPath);
    std::string line;
    if (!std::getline(in, line))
      return -1;
    // Fields after the command name in parentheses: state is field 3, utime 14, stime 15.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int n = 3; n <= 15 && rest >> field; ++n) {
      if (n == 14)
        utime = std::stoull(field);
      else if (n == 15)
        stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }

private:
  static std::string findXvfb(const std::string &display) {
    DIR *proc = ::opendir("/proc");
    if (!proc)
      return {};
    std::string found;
    while (dirent *entry = ::readdir(proc)) {
      const std::string pid = entry->d_name;
      if (pid.find_first_not_of("0123456789") != std::string::npos)
        continue;
      std::ifstream cmdline("/proc/" + pid + "/cmdline");
      std::string arg;
      bool xvfb = false, ours = false;
      for (bool first = true; std::getline(cmdline, arg, '\0'); first = false) {
        if (first)
          xvfb = arg.size() >= 4 && arg.compare(arg.size() - 4, 4, "Xvfb") == 0;
        else if (arg == display)
          ours = true;
      }
      if (xvfb && ours) {
        found = "/proc/" + pid + "/stat";
        break;
      }
    }
    ::closedir(proc);
    return found;
  }

  std::string statPath;
};

} // namespace bench
