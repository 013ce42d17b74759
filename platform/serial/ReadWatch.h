#pragma once
// ReadWatch: raises activated() from the Qt event loop while a descriptor has input waiting,
// like a read QSocketNotifier, but switching it on and off, or onto another descriptor, leaves
// the event loop alone.
//
// A socket notifier that is switched on or off changes the set of descriptors the event loop
// polls, and the loop wakes once more to take up the new set. A port switches its watch several
// times per exchange (a reply is slept through, then taken), so that would cost every exchange a
// few extra turns of the loop. The watch instead keeps one notifier on for good, on an epoll
// descriptor of its own, and adds the watched descriptor to it or takes it out: one system
// call, and the loop never hears of it. Even that call waits for the loop's next turn (the
// dispatcher's awake and aboutToBlock), so a watch switched on and off again before the loop
// looks costs nothing. Where no epoll descriptor can be had, it falls back to a notifier on the
// watched descriptor itself.
//
// A descriptor must be taken out (setSocket(-1) or setEnabled(false)) before it is closed.
//
// For the last moments of a reply whose end is known to be near, waitForInput() blocks on the
// descriptor itself, as a plain blocking read would: the event loop is not asked, so the input
// is seen the moment the system hands it over.

#include <QObject>

#include <chrono>

class QSocketNotifier;

namespace platform {

class ReadWatch : public QObject {
  Q_OBJECT
public:
  explicit ReadWatch(QObject *parent = nullptr);
  ~ReadWatch() override;
  ReadWatch(const ReadWatch &) = delete;
  ReadWatch &operator=(const ReadWatch &) = delete;

  // The descriptor watched; -1 for none. Keeps the watch on or off as it was.
  void setSocket(int fd);
  int socket() const { return fd; }
  void setEnabled(bool on);
  bool isEnabled() const { return enabled; }

  // How a blocked wait for input ended.
  enum class Input {
    Waiting,  // input waits on the descriptor
    Deadline, // the deadline came first (at once without a descriptor)
    HungUp,   // the descriptor hung up or failed: it reports ready for ever and may never deliver
  };
  // Blocks, outside the event loop, until input waits on the descriptor, it hangs up or fails,
  // or `deadline` has come. Whether the watch is on does not matter. A hung-up descriptor that
  // still holds input reports HungUp too: its owner reads what is left and stops waiting.
  Input waitForInput(std::chrono::steady_clock::time_point deadline) const;

  // The read watch an object keeps as a direct child (a port keeps one for its device), or null.
  static ReadWatch *of(const QObject &owner);

signals:
  // Input (or a hang-up or an error) waits on the descriptor; raised again from the event loop
  // for as long as it waits and the watch is on.
  void activated();

private:
  void apply(); // brings the epoll set in line with the watch
  void watchDirectly();

  int fd = -1;
  bool enabled = false;
  int epollFd = -1;
  bool added = false;                  // fd is in the epoll set
  bool deferred = false;               // the set follows the watch at the loop's next turn
  QSocketNotifier *notifier = nullptr; // on epollFd, or on fd without one
};

} // namespace platform
