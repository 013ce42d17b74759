#include "platform/serial/ReadWatch.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>

#include <poll.h>
#include <sys/epoll.h>
#include <unistd.h>

namespace platform {

ReadWatch::ReadWatch(QObject *parent) : QObject(parent) {
  epollFd = ::epoll_create1(EPOLL_CLOEXEC);
  if (epollFd < 0)
    return;
  notifier = new QSocketNotifier(epollFd, QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [this] {
    // The epoll descriptor is readable while its member is: nothing needs taking from it. A
    // member whose watch went off since the loop last looked is taken out now, so it cannot
    // keep the loop awake.
    if (enabled)
      emit activated();
    else
      apply();
  });
  // The set of descriptors the loop watches only matters once the loop looks at it: at the start
  // of each of its turns. A watch switched on and off again in between (a port opened and
  // closed, a reply slept through) costs no system call at all.
  if (QAbstractEventDispatcher *loop = QAbstractEventDispatcher::instance(thread())) {
    connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, &ReadWatch::apply);
    connect(loop, &QAbstractEventDispatcher::awake, this, &ReadWatch::apply);
    deferred = true;
  }
}

ReadWatch::~ReadWatch() {
  enabled = false;
  apply();
  if (epollFd >= 0)
    ::close(epollFd);
}

void ReadWatch::setSocket(int newFd) {
  if (newFd == fd)
    return;
  // The old descriptor leaves the set at once: its owner may close it next, and a number used
  // again for another device must not be taken for the old one.
  const bool wasOn = enabled;
  enabled = false;
  apply();
  fd = newFd;
  if (epollFd < 0)
    watchDirectly();
  setEnabled(wasOn);
}

void ReadWatch::setEnabled(bool on) {
  enabled = on;
  if (epollFd < 0) {
    if (notifier)
      notifier->setEnabled(enabled && fd >= 0);
    return;
  }
  if (!deferred)
    apply();
}

void ReadWatch::apply() {
  const bool want = enabled && fd >= 0;
  if (epollFd < 0 || want == added)
    return;
  if (!want) {
    (void)::epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
    added = false;
    return;
  }
  // Level-triggered: the epoll descriptor stays readable while input waits. A member is taken
  // out when the watch is off (never left in with no events), so a hang-up cannot keep
  // reporting itself.
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = fd;
  if (::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev) == 0) {
    added = true;
    return;
  }
  // A descriptor epoll does not take: watch it directly from now on. (This can run inside the
  // epoll notifier's own signal, so that notifier goes later.)
  notifier->setEnabled(false);
  notifier->deleteLater();
  notifier = nullptr;
  ::close(epollFd);
  epollFd = -1;
  watchDirectly();
  notifier->setEnabled(true);
}

ReadWatch::Input ReadWatch::waitForInput(std::chrono::steady_clock::time_point deadline) const {
  if (fd < 0)
    return Input::Deadline;
  // Every turn looks at the deadline itself: a descriptor may report ready at once, turn after
  // turn, and the wait must end all the same.
  for (;;) {
    const auto left = deadline - std::chrono::steady_clock::now();
    const auto ns = std::max<std::int64_t>(
        0, std::chrono::duration_cast<std::chrono::nanoseconds>(left).count());
    const timespec timeout{static_cast<time_t>(ns / 1'000'000'000),
                           static_cast<long>(ns % 1'000'000'000)};
    pollfd pfd{fd, POLLIN, 0};
    const int ready = ::ppoll(&pfd, 1, &timeout, nullptr);
    if (ready > 0) {
      if ((pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        return Input::HungUp;
      if ((pfd.revents & POLLIN) != 0)
        return Input::Waiting;
    } else if (ready == 0 || errno != EINTR) {
      // The time-out is the deadline; a descriptor the system refuses to poll is gone.
      return ready == 0 ? Input::Deadline : Input::HungUp;
    }
    if (ns == 0)
      return Input::Deadline;
  }
}

ReadWatch *ReadWatch::of(const QObject &owner) {
  return owner.findChild<ReadWatch *>(QString(), Qt::FindDirectChildrenOnly);
}

void ReadWatch::watchDirectly() {
  if (notifier) { // possibly inside its own signal
    notifier->setEnabled(false);
    notifier->deleteLater();
    notifier = nullptr;
  }
  if (fd < 0)
    return;
  notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  notifier->setEnabled(false);
  connect(notifier, &QSocketNotifier::activated, this, &ReadWatch::activated);
}

} // namespace platform
