#include "platform/serial/LineState.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include <sys/stat.h>

namespace platform {

namespace {

// The device's identity: its file system, node and the node's change time, so every link and
// name of a device is one line, and a device made anew under the same name (an adapter plugged
// in again, a pseudo-terminal whose number is used again) is a new one. A path that leads nowhere
// (yet) stands for itself.
struct DeviceKey {
  std::string path; // of a path that leads nowhere; empty for a device
  dev_t dev = 0;
  ino_t ino = 0;
  std::int64_t changedSec = 0;
  std::int64_t changedNsec = 0;

  auto tie() const { return std::tie(path, dev, ino, changedSec, changedNsec); }
  bool operator<(const DeviceKey &other) const { return tie() < other.tie(); }
};

// With an open descriptor the name is not needed at all (a port opens for every exchange).
DeviceKey deviceKey(const QString &path, int openFd) {
  struct stat st {};
  if (openFd < 0 || ::fstat(openFd, &st) != 0) {
    const QByteArray encoded = QFile::encodeName(path);
    if (::stat(encoded.constData(), &st) != 0)
      return DeviceKey{encoded.toStdString()};
  }
  return DeviceKey{{}, st.st_dev, st.st_ino, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
}

// Every line the program has talked to. A line out of step is kept when no port object holds it
// any more (the group dialog closed after a failure, before the main window has used the port);
// one in step that nobody holds is like a new one and goes.
struct Registry {
  std::mutex mutex;
  std::map<DeviceKey, std::shared_ptr<LineState>> lines;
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
  return std::all_of(r.lines.begin(), r.lines.end(),
                     [](const auto &entry) { return !entry.second || entry.second->inStep(); });
}

std::shared_ptr<LineState> lineStateOfDevice(const QString &path, int openFd) {
  const DeviceKey key = deviceKey(path, openFd);
  Registry &r = registry();
  const std::lock_guard lock(r.mutex);
  std::shared_ptr<LineState> &state = r.lines[key];
  if (!state) {
    std::erase_if(r.lines, [](const auto &entry) {
      return entry.second && entry.second.use_count() == 1 && entry.second->inStep();
    });
    state = std::make_shared<LineState>();
  }
  return state;
}

} // namespace platform
