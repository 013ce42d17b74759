#include "platform/serial/LineState.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The device's identity: its file system, node and the node's change time, so every link and
// name of a device is one line. A path that leads nowhere (yet) stands for itself.
//
// That alone does not tell a device made anew under the same name from the old one: devpts gives
// /dev/pts/N the node number N + 3 again, and a new pseudo-terminal made within one tick of the
// kernel's clock has the old one's change time too. So the registry also watches the node of
// every line it keeps and forgets the line once its node is gone (NodeWatches). The key stays
// what it was for a line whose node cannot be watched.
struct DeviceKey {
  std::string path; // of a path that leads nowhere; empty for a device
  dev_t dev = 0;
  ino_t ino = 0;
  std::int64_t changedSec = 0;
  std::int64_t changedNsec = 0;

  auto tie() const { return std::tie(path, dev, ino, changedSec, changedNsec); }
  bool operator<(const DeviceKey &other) const { return tie() < other.tie(); }
};

DeviceKey keyOf(const struct stat &st) {
  return DeviceKey{{}, st.st_dev, st.st_ino, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
}

constexpr int kNoWatch = -1;

// Watches on the nodes of devices, through one inotify descriptor, to learn which are gone: the
// kernel reports a node's end (IN_DELETE_SELF, then IN_IGNORED as it drops the watch) once the
// node is unlinked and no longer open, which is before its pseudo-terminal number can be handed
// out again or the adapter's name can be made anew. devpts removes /dev/pts/N with its
// pseudo-terminal, devtmpfs removes /dev/ttyUSBn when the adapter is unplugged.
//
// Asking costs one read that does not block, once per lookup. Without inotify (the per-user
// limits reached) a line goes without a watch, keyed by its node and change time alone. Were the
// event queue to overflow (thousands of ends between two lookups), ends would go unnoticed the
// same way; with a watch on a handful of nodes it does not.
class NodeWatches {
public:
  NodeWatches() = default;
  NodeWatches(const NodeWatches &) = delete;
  NodeWatches &operator=(const NodeWatches &) = delete;
  ~NodeWatches() {
    if (fd_ >= 0)
      ::close(fd_);
  }

  // A watch on the node `nodeFd` is open on, or kNoWatch. The node is named through the
  // descriptor, never by a path: the node watched is the node the line is keyed by, whatever
  // has happened to its names since. A node watched already gives its watch again.
  int watch(int nodeFd) {
    if (fd_ < 0)
      fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0)
      return kNoWatch;
    const std::string node = "/proc/self/fd/" + std::to_string(nodeFd);
    const int wd = ::inotify_add_watch(fd_, node.c_str(), IN_DELETE_SELF);
    return wd >= 0 ? wd : kNoWatch;
  }

  void unwatch(int wd) { (void)::inotify_rm_watch(fd_, wd); }

  // Calls ended(wd) for every watch whose node has gone (or whose watch was dropped) since the
  // last call.
  template <class Ended> void takeEnds(Ended ended) {
    if (fd_ < 0)
      return;
    alignas(inotify_event) char buf[4096];
    while (true) {
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return;
      for (ssize_t at = 0; at < n;) {
        const auto *event = reinterpret_cast<const inotify_event *>(buf + at);
        if ((event->mask & (IN_DELETE_SELF | IN_IGNORED | IN_UNMOUNT)) != 0)
          ended(event->wd);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

private:
  int fd_ = -1;
};

struct Line {
  std::shared_ptr<LineState> state;
  int watch = kNoWatch;
};

// Every line the program has talked to. A line out of step is kept when no port object holds it
// any more (the group dialog closed after a failure, before the main window has used the port);
// one in step that nobody holds is like a new one and goes. A line whose device is gone goes
// too: a device made under its name is another.
struct Registry {
  std::mutex mutex;
  std::map<DeviceKey, Line> lines;
  NodeWatches watches;

  bool everyLineInStep() const {
    return std::all_of(lines.begin(), lines.end(),
                       [](const auto &entry) { return entry.second.state->inStep(); });
  }

  std::shared_ptr<LineState> find(const DeviceKey &key) const {
    const auto found = lines.find(key);
    return found != lines.end() ? found->second.state : nullptr;
  }

  void forgetGoneDevices() {
    watches.takeEnds([this](int wd) {
      std::erase_if(lines, [wd](const auto &entry) { return entry.second.watch == wd; });
    });
  }

  // A new line for `key`, its node watched through `nodeFd` (when not -1).
  std::shared_ptr<LineState> add(const DeviceKey &key, int nodeFd) {
    dropIdleLines();
    const int wd = nodeFd >= 0 ? watches.watch(nodeFd) : kNoWatch;
    auto state = std::make_shared<LineState>();
    lines.emplace(key, Line{state, wd});
    return state;
  }

  // The line of the device at `name`, which the key from its name did not find. The name is
  // opened without opening the device (O_PATH), and the line keyed and watched by what that
  // finds: the name may lead to another node by now.
  std::shared_ptr<LineState> addByName(const QByteArray &name, const DeviceKey &key) {
    const int node = ::open(name.constData(), O_PATH | O_CLOEXEC);
    struct stat st {};
    if (node < 0 || ::fstat(node, &st) != 0) {
      if (node >= 0)
        ::close(node);
      return add(key, -1);
    }
    auto state = find(keyOf(st));
    if (!state)
      state = add(keyOf(st), node);
    ::close(node);
    return state;
  }

  void dropIdleLines() {
    bool unwatched = false;
    for (auto it = lines.begin(); it != lines.end();) {
      const LineState &state = *it->second.state;
      if (it->second.state.use_count() != 1 || !state.inStep()) {
        ++it;
        continue;
      }
      const int wd = it->second.watch;
      it = lines.erase(it);
      if (wd != kNoWatch && !isWatched(wd)) {
        watches.unwatch(wd);
        unwatched = true;
      }
    }
    // Dropping a watch reports it ended: taken now, so that no report of a watch of ours is
    // still pending when the kernel hands out its number again.
    if (unwatched)
      forgetGoneDevices();
  }

  // Whether a line is still keyed by the node of watch `wd` (its change time changed since
  // the other line was made: the same node under two keys).
  bool isWatched(int wd) const {
    return std::any_of(lines.begin(), lines.end(),
                       [wd](const auto &entry) { return entry.second.watch == wd; });
  }
};

Registry &registry() {
  static Registry r;
  return r;
}

} // namespace

void LineState::owe(int bytes, Clock::time_point until) {
  ++owedAnswers;
  owedBytes += bytes;
  owedUntil = std::max(owedUntil, until);
}

void LineState::forgiveOwed() {
  owedAnswers = 0;
  owedBytes = 0;
  owedCountLost = false;
}

bool everyLineInStep() {
  Registry &r = registry();
  const std::lock_guard lock(r.mutex);
  if (r.everyLineInStep())
    return true;
  // A line out of step may be one whose device is gone.
  r.forgetGoneDevices();
  return r.everyLineInStep();
}

// With an open descriptor the name is not needed at all (a port opens for every exchange).
std::shared_ptr<LineState> lineStateOfDevice(const QString &path, int openFd) {
  struct stat st {};
  const bool byDescriptor = openFd >= 0 && ::fstat(openFd, &st) == 0;
  const QByteArray name = byDescriptor ? QByteArray() : QFile::encodeName(path);
  const bool isThere = byDescriptor || ::stat(name.constData(), &st) == 0;
  const DeviceKey key = isThere ? keyOf(st) : DeviceKey{name.toStdString()};

  Registry &r = registry();
  const std::lock_guard lock(r.mutex);
  // Before the key is looked up: a line whose device is gone must not be taken for the line of
  // a device made since under its name.
  r.forgetGoneDevices();
  if (auto state = r.find(key))
    return state;
  if (byDescriptor)
    return r.add(key, openFd);
  if (!isThere)
    return r.add(key, -1);
  return r.addByName(name, key);
}

} // namespace platform
