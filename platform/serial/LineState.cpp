#include "platform/serial/LineState.h"

#include <QFile>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

#include <sys/stat.h>

namespace platform {

namespace {

// The device's identity: its file system and node, so every link and name of it is one line. A
// path that leads nowhere (yet) stands for itself.
std::string deviceKey(const QString &path) {
  const QByteArray encoded = QFile::encodeName(path);
  struct stat st {};
  if (::stat(encoded.constData(), &st) == 0)
    return "node " + std::to_string(st.st_dev) + ':' + std::to_string(st.st_ino);
  return "path " + encoded.toStdString();
}

struct Registry {
  std::mutex mutex;
  std::map<std::string, std::weak_ptr<LineState>> lines;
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

std::shared_ptr<LineState> lineStateOfDevice(const QString &path) {
  const std::string key = deviceKey(path);
  Registry &r = registry();
  const std::lock_guard lock(r.mutex);
  std::shared_ptr<LineState> state = r.lines[key].lock();
  if (!state) {
    // A device that no port object holds any more starts afresh (its node may be a new device
    // by now, as a pseudo-terminal's number is used again).
    std::erase_if(r.lines, [](const auto &entry) { return entry.second.expired(); });
    state = std::make_shared<LineState>();
    r.lines[key] = state;
  }
  return state;
}

} // namespace platform
