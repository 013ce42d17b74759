#include "platform/serial/CommPort.h"

#include "platform/serial/ReadWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

// The port sits directly on termios: opening and closing it once per exchange has to cost
// microseconds, a pseudo-terminal has to behave like any other port, and the receive buffer
// has to keep the limits of the original control.

namespace platform {

namespace {

constexpr int kDefaultInBufferSize = 1024;
constexpr int kDefaultOutBufferSize = 512;
constexpr const char *kDefaultSettings = "9600,n,8,1";
// A frame that the device does not take within this time means the line is stuck.
constexpr int kWriteTimeoutMs = 5000;
constexpr std::size_t kReadChunk = 4096;

QString gProgramDir;

struct LineSettings {
  speed_t speed = B9600;
  int baud = 9600;
  char parity = 'n';
  int dataBits = 8;
  int stopBits = 1;
};

struct BaudRate {
  int baud;
  speed_t speed;
};

constexpr BaudRate kBaudRates[] = {
    {110, B110},       {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},
    {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

std::string trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos)
    return {};
  const auto last = s.find_last_not_of(" \t");
  return std::string(s.substr(first, last - first + 1));
}

std::optional<int> parseNumber(const std::string &s) {
  if (s.empty() || s.size() > 9 ||
      !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoi(s);
}

std::optional<BaudRate> rateForBaud(const std::string &field) {
  const auto baud = parseNumber(field);
  if (!baud)
    return std::nullopt;
  for (const auto &rate : kBaudRates)
    if (rate.baud == *baud)
      return rate;
  return std::nullopt;
}

std::optional<char> parseParity(const std::string &field) {
  if (field.size() != 1)
    return std::nullopt;
  const char p = static_cast<char>(field[0] | 0x20); // lower case
  if (p == 'n' || p == 'e' || p == 'o')
    return p;
  return std::nullopt;
}

// "57600,n,8,1": baud rate, parity (n, e, o), data bits (5 to 8), stop bits (1 or 2).
std::optional<LineSettings> parseSettings(std::string_view text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const auto comma = text.find(',', start);
    fields.push_back(trim(text.substr(start, comma - start)));
    if (comma == std::string_view::npos)
      break;
    start = comma + 1;
  }
  if (fields.size() != 4)
    return std::nullopt;
  const auto rate = rateForBaud(fields[0]);
  const auto parity = parseParity(fields[1]);
  const auto dataBits = parseNumber(fields[2]);
  const auto stopBits = parseNumber(fields[3]);
  if (!rate || !parity || !dataBits || *dataBits < 5 || *dataBits > 8 || !stopBits ||
      (*stopBits != 1 && *stopBits != 2))
    return std::nullopt;
  return LineSettings{rate->speed, rate->baud, *parity, *dataBits, *stopBits};
}

tcflag_t dataBitsFlag(int bits) {
  switch (bits) {
  case 5:
    return CS5;
  case 6:
    return CS6;
  case 7:
    return CS7;
  default:
    return CS8;
  }
}

// Whether two terminal settings set up the line alike (the fields a set-up writes).
bool sameLine(const termios &a, const termios &b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_line == b.c_line &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc)) &&
         ::cfgetispeed(&a) == ::cfgetispeed(&b) && ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

// Raw bytes in both directions, no flow control, reads that never block.
bool applyLine(int fd, const LineSettings &line) {
  termios current{};
  if (::tcgetattr(fd, &current) != 0)
    return false;
  termios tio = current;
  ::cfmakeraw(&tio);
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  tio.c_cflag |= CLOCAL | CREAD | dataBitsFlag(line.dataBits);
  if (line.parity != 'n')
    tio.c_cflag |= PARENB;
  if (line.parity == 'o')
    tio.c_cflag |= PARODD;
  if (line.stopBits == 2)
    tio.c_cflag |= CSTOPB;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  // With the descriptor non-blocking, MIN 1 makes an empty line answer EAGAIN; MIN 0 would
  // answer 0, which is indistinguishable from end of file.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  ::cfsetispeed(&tio, line.speed);
  ::cfsetospeed(&tio, line.speed);
  // The port is opened for every exchange and the device keeps its settings between opens, so
  // the line mostly has them already: setting them again costs several system calls per
  // exchange and changes nothing.
  if (sameLine(tio, current))
    return true;
  return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

std::string describe(const char *what, const QString &path, int error) {
  return std::string(what) + " " + QFile::encodeName(path).toStdString() + ": " +
         std::strerror(error);
}

int openDevice(const char *encodedPath) {
  return ::open(encodedPath, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

// Sets the device just opened up for one exchange: exclusive, raw, set up, with stale input
// dropped. Closes it and throws when it cannot be.
void setUpLine(int fd, const QString &path, const LineSettings &line) {
  const auto fail = [fd, &path](const char *what, int error) {
    ::close(fd);
    throw CommPortError(describe(what, path, error));
  };
  // Another program (or another port object) holding the device makes it busy.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    fail("port in use", errno == EWOULDBLOCK ? EBUSY : errno);
  // Reading the line's settings fails with ENOTTY for anything but a terminal device.
  if (!applyLine(fd, line))
    fail(errno == ENOTTY ? "not a serial device" : "cannot set up", errno);
  // Keeps other programs out while the port is open; cleared again by the close.
  (void)::ioctl(fd, TIOCEXCL);
  // What arrived while the port was closed is not part of the coming exchange.
  ::tcflush(fd, TCIFLUSH);
}

} // namespace

struct CommPort::Impl {
  int port = 1;
  std::string settings = kDefaultSettings;
  LineSettings settingsLine;
  int fd = -1;
  ReadWatch *reader = nullptr;
  std::vector<std::uint8_t> in;
  std::vector<std::uint8_t> sentSinceClear;
  // The line's state: of the device opened while open, else of the one last looked up.
  std::shared_ptr<LineState> line;
  // The exchange record (markExchange).
  std::vector<std::uint8_t> sentSinceMark;
  std::vector<std::uint8_t> heardFirst;
  std::uint64_t heardTotal = 0;
  std::uint64_t heardAtMark = 0;
  std::chrono::steady_clock::time_point outputAt{};
  int inBufferSize = kDefaultInBufferSize;
  int outBufferSize = kDefaultOutBufferSize;
  int rThreshold = 0;
  int sThreshold = 0;
  std::optional<bool> dtr;
  std::optional<bool> rts;
  // Bytes taken from the device outside the read watch still owe their signals.
  bool signalOwed = false;
  // Whether the read watch may watch the device (see setReceiveWatch), and whether the device
  // can still deliver at all (a hung-up or failed device cannot).
  bool watching = true;
  bool deviceLive = false;
  // Why the device stopped delivering while the port was open; empty while it works.
  std::string failure;
  // The failure is still to be announced from the event loop.
  bool failureOwed = false;

  void keep(const std::uint8_t *bytes, std::size_t n) {
    heardTotal += n;
    if (heardFirst.size() < kHeardKept)
      heardFirst.insert(heardFirst.end(), bytes,
                        bytes + std::min(n, kHeardKept - heardFirst.size()));
    const std::size_t room =
        in.size() < static_cast<std::size_t>(inBufferSize) ? inBufferSize - in.size() : 0;
    in.insert(in.end(), bytes, bytes + std::min(n, room));
  }

  // Moves everything the device holds into the receive buffer; true when bytes came.
  // It asks the line how much is waiting before it reads: a read of an empty terminal line
  // is not free (the kernel first waits for its own buffer work), and a transfer asks for the
  // count many times per reply. Only a pull for the read watch, which fired, asks an empty line
  // whether it has hung up: the question waits for the kernel's buffer work too, which can put
  // the program to sleep just as the far end's bytes come in.
  bool pull(bool forWatch) {
    if (fd < 0 || !deviceLive)
      return false;
    bool got = false;
    std::uint8_t buf[kReadChunk];
    while (true) {
      int waiting = 0;
      if (::ioctl(fd, FIONREAD, &waiting) < 0)
        waiting = static_cast<int>(kReadChunk); // no count to be had: read and see
      if (waiting <= 0) {
        // Nothing waits. A line that has hung up says so through poll; a watch left on
        // for it would fire without end.
        if (forWatch && !got && hungUp())
          stopDevice("the line hung up");
        break;
      }
      const ssize_t n = ::read(fd, buf, std::min(static_cast<std::size_t>(waiting), sizeof buf));
      if (n > 0) {
        keep(buf, static_cast<std::size_t>(n));
        got = true;
        continue;
      }
      if (n < 0 && errno == EINTR)
        continue;
      const int error = n < 0 ? errno : 0;
      if ((n < 0 && (error == EAGAIN || error == EWOULDBLOCK)) || (n == 0 && !hungUp()))
        break;
      // A hang-up or a device error: the device will never deliver again.
      stopDevice(n == 0 || error == EIO ? "the line hung up" : "device error");
      break;
    }
    return got;
  }

  void stopDevice(const char *why) {
    deviceLive = false;
    reader->setEnabled(false);
    if (failure.empty()) {
      failure = why;
      failureOwed = true;
    }
  }

  void updateReadWatch() {
    if (reader)
      reader->setEnabled(fd >= 0 && deviceLive && watching);
  }

  bool hungUp() const {
    pollfd pfd{fd, POLLIN, 0};
    return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  }

  void applyModemLines() const {
    // A pseudo-terminal has no modem lines; the failure is expected and harmless.
    const auto set = [this](int bit, bool on) {
      int bits = bit;
      (void)::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits);
    };
    if (dtr)
      set(TIOCM_DTR, *dtr);
    if (rts)
      set(TIOCM_RTS, *rts);
  }
};

CommPort::CommPort(QObject *parent) : QObject(parent), d(std::make_unique<Impl>()) {
  d->settingsLine = *parseSettings(d->settings);
}

CommPort::~CommPort() {
  setPortOpen(false);
}

void CommPort::setProgramDir(const QString &dir) {
  gProgramDir = dir;
}

QString CommPort::programDir() {
  if (!gProgramDir.isEmpty())
    return gProgramDir;
  if (!QCoreApplication::instance())
    return QString();
  // Asked before every exchange; the program does not move while it runs.
  static const QString applicationDir = QCoreApplication::applicationDirPath();
  return applicationDir;
}

namespace {

// The name of port n's COMn link in the program's folder. A window opens its port for every
// exchange: the name is made once per folder and port number (whether the link is there is
// looked up every time). Null without a folder.
struct LinkName {
  QString dir;
  int n = 0;
  QString path;
  QByteArray encoded;
};

const LinkName *linkNameOf(int n) {
  const QString dir = CommPort::programDir();
  if (dir.isEmpty())
    return nullptr;
  thread_local LinkName link;
  if (link.n != n || link.dir != dir) {
    link.dir = dir;
    link.n = n;
    link.path = QDir(dir).filePath(QStringLiteral("COM%1").arg(n));
    link.encoded = QFile::encodeName(link.path);
  }
  return &link;
}

// A link that leads nowhere counts as well: the user meant that device, and opening it reports
// it gone rather than falling back to another.
bool linkIsThere(const LinkName &link) {
  struct stat st {};
  return ::lstat(link.encoded.constData(), &st) == 0;
}

QString serialDevice(int n) {
  return QStringLiteral("/dev/ttyS%1").arg(n - 1);
}

// Opens the device port n stands for, as deviceForPort names it, and tells which it is. The link
// is tried by opening it, which is the one path lookup an exchange needs; only when that finds
// nothing is the link looked for on its own. Throws when the device cannot be opened.
int openPortDevice(int n, QString &device) {
  if (const LinkName *link = linkNameOf(n)) {
    const int fd = openDevice(link->encoded.constData());
    if (fd >= 0) {
      device = link->path;
      return fd;
    }
    const int error = errno;
    if (error != ENOENT || linkIsThere(*link)) {
      device = link->path;
      throw CommPortError(describe("cannot open", device, error));
    }
  }
  device = serialDevice(n);
  const int fd = openDevice(QFile::encodeName(device).constData());
  if (fd < 0)
    throw CommPortError(describe("cannot open", device, errno));
  return fd;
}

} // namespace

QString CommPort::deviceForPort(int n) {
  if (const LinkName *link = linkNameOf(n); link && linkIsThere(*link))
    return link->path;
  return serialDevice(n);
}

void CommPort::setCommPort(int n) {
  if (d->fd >= 0)
    throw CommPortError("the port number cannot change while the port is open");
  if (n < 1)
    throw CommPortError("invalid port number " + std::to_string(n));
  d->port = n;
}

int CommPort::commPort() const {
  return d->port;
}

void CommPort::setSettings(const std::string &settings) {
  // A window sets the same settings before every frame; they are in force already.
  if (settings == d->settings)
    return;
  const auto line = parseSettings(settings);
  if (!line)
    throw CommPortError("invalid port settings \"" + settings + "\"");
  if (d->fd >= 0 && !applyLine(d->fd, *line))
    throw CommPortError("the device refused the settings \"" + settings + "\"");
  d->settings = settings;
  d->settingsLine = *line;
}

std::string CommPort::settings() const {
  return d->settings;
}

void CommPort::setPortOpen(bool open) {
  if (open == (d->fd >= 0))
    return;
  if (!open) {
    if (d->line && d->line->owes())
      d->line->owedCountLost = true;
    d->deviceLive = false;
    d->failure.clear();
    d->failureOwed = false;
    d->reader->setSocket(-1);
    (void)::ioctl(d->fd, TIOCNXCL);
    ::close(d->fd);
    d->fd = -1;
    d->in.clear();
    d->signalOwed = false;
    return;
  }

  QString device;
  const int fd = openPortDevice(d->port, device);
  setUpLine(fd, device, d->settingsLine);
  d->line = lineStateOfDevice(device, fd);
  if (!d->reader) {
    d->reader = new ReadWatch(this);
    connect(d->reader, &ReadWatch::activated, this, [this] {
      if (d->pull(true))
        announceArrival();
      announceFailure();
    });
  }
  d->fd = fd;
  d->in.clear();
  d->sentSinceClear.clear();
  d->signalOwed = false;
  d->failure.clear();
  d->failureOwed = false;
  d->applyModemLines();
  d->reader->setSocket(fd);
  d->deviceLive = true;
  d->watching = true;
  d->updateReadWatch();
}

bool CommPort::portOpen() const {
  return d->fd >= 0;
}

void CommPort::output(const std::vector<std::uint8_t> &bytes) {
  output(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

bool CommPort::lineFailed() const {
  return d->fd >= 0 && !d->failure.empty();
}

std::string CommPort::failure() const {
  return d->fd >= 0 ? d->failure : std::string();
}

bool CommPort::checkLine() {
  if (d->fd < 0)
    return false;
  if (d->failure.empty() && d->hungUp()) {
    (void)d->pull(false); // what came before the hang-up is still taken
    d->stopDevice("the line hung up");
  }
  announceFailure();
  return lineFailed();
}

// Told from the event loop, never from inside a call that merely looked at the port: a wait
// connected to lineLost must not run from within a getter.
void CommPort::announceFailure() {
  if (!d->failureOwed)
    return;
  d->failureOwed = false;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (lineFailed())
          emit lineLost();
      },
      Qt::QueuedConnection);
}

void CommPort::output(std::string_view bytes) {
  if (d->fd < 0)
    throw CommPortError("output to a closed port");
  if (!d->failure.empty())
    throw CommPortError(d->failure);
  d->outputAt = std::chrono::steady_clock::now();
  d->sentSinceClear.insert(d->sentSinceClear.end(), bytes.begin(), bytes.end());
  d->sentSinceMark.insert(d->sentSinceMark.end(), bytes.begin(), bytes.end());
  // The whole frame goes within one bound, whatever the device reports meanwhile.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(d->fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd pfd{d->fd, POLLOUT, 0};
      const bool ready = left.count() > 0 && ::poll(&pfd, 1, static_cast<int>(left.count())) > 0;
      if ((pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        throw CommPortError("output failed: the line hung up");
      if (ready)
        continue;
      throw CommPortError("the device takes no more output");
    }
    throw CommPortError(std::string("output failed: ") + std::strerror(errno));
  }
  if (d->sThreshold > 0)
    QMetaObject::invokeMethod(
        this, [this] { emit commEvent(comEvSend); }, Qt::QueuedConnection);
}

std::chrono::steady_clock::time_point CommPort::outputTime() const {
  return d->outputAt;
}

void CommPort::announceArrival() {
  d->signalOwed = false;
  QPointer<CommPort> self(this);
  emit bytesReceived();
  if (self && d->fd >= 0 && d->rThreshold > 0 && static_cast<int>(d->in.size()) >= d->rThreshold)
    emit commEvent(comEvReceive);
}

int CommPort::inBufferCount() {
  const bool got = d->pull(false);
  announceFailure();
  if (got && d->watching && !d->signalOwed) {
    // Whoever waits for bytesReceived must still hear of these bytes, but not from inside a
    // getter: the signal follows from the event loop.
    d->signalOwed = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (d->signalOwed)
            announceArrival();
        },
        Qt::QueuedConnection);
  }
  return static_cast<int>(d->in.size());
}

void CommPort::setReceiveWatch(bool on) {
  d->watching = on;
  if (!on)
    d->signalOwed = false;
  d->updateReadWatch();
}

bool CommPort::receiveWatch() const {
  return d->watching;
}

std::chrono::microseconds CommPort::byteTime() const {
  const LineSettings &line = d->settingsLine;
  const int bits = 1 + line.dataBits + (line.parity != 'n' ? 1 : 0) + line.stopBits;
  // Rounded up: a wait sized by it must not end before the bytes can be there.
  return std::chrono::microseconds((bits * 1'000'000LL + line.baud - 1) / line.baud);
}

std::vector<std::uint8_t> CommPort::input() {
  (void)inBufferCount();
  std::vector<std::uint8_t> taken;
  taken.swap(d->in);
  return taken;
}

void CommPort::clearInput() {
  (void)inBufferCount();
  d->in.clear();
  d->sentSinceClear.clear();
}

const std::vector<std::uint8_t> &CommPort::outputSinceInputCleared() const {
  return d->sentSinceClear;
}

bool CommPort::lineInStep() {
  // A closed port would have to find its device first; with every known line in step, any is.
  if (d->fd < 0 && everyLineInStep())
    return true;
  return lineState().inStep();
}

LineState &CommPort::lineState() {
  // While closed the number may lead elsewhere by now (another number, a link made anew).
  if (d->fd < 0)
    d->line = lineStateOfDevice(deviceForPort(d->port));
  return *d->line;
}

void CommPort::markExchange() {
  d->sentSinceMark.clear();
  d->heardFirst.clear();
  d->heardAtMark = d->heardTotal;
}

const std::vector<std::uint8_t> &CommPort::outputSinceMark() const {
  return d->sentSinceMark;
}

std::size_t CommPort::heardSinceMark() const {
  return static_cast<std::size_t>(d->heardTotal - d->heardAtMark);
}

const std::vector<std::uint8_t> &CommPort::firstHeardSinceMark() const {
  return d->heardFirst;
}

std::uint64_t CommPort::bytesHeard() const {
  return d->heardTotal;
}

void CommPort::setInBufferSize(int bytes) {
  d->inBufferSize = std::max(1, bytes);
}
int CommPort::inBufferSize() const {
  return d->inBufferSize;
}
void CommPort::setOutBufferSize(int bytes) {
  d->outBufferSize = std::max(1, bytes);
}
int CommPort::outBufferSize() const {
  return d->outBufferSize;
}
void CommPort::setRThreshold(int n) {
  d->rThreshold = std::max(0, n);
}
int CommPort::rThreshold() const {
  return d->rThreshold;
}
void CommPort::setSThreshold(int n) {
  d->sThreshold = std::max(0, n);
}
int CommPort::sThreshold() const {
  return d->sThreshold;
}

void CommPort::setDTREnable(bool on) {
  d->dtr = on;
  if (d->fd >= 0)
    d->applyModemLines();
}

void CommPort::setRTSEnable(bool on) {
  d->rts = on;
  if (d->fd >= 0)
    d->applyModemLines();
}

void readyPort(CommPort &port, const std::string &settings, int portNumber, int inBufferSize) {
  port.setSettings(settings);
  if (inBufferSize > 0)
    port.setInBufferSize(inBufferSize);
  if (!port.portOpen()) {
    port.setCommPort(portNumber);
    port.setPortOpen(true);
  }
}

} // namespace platform
