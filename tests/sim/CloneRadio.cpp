#include "tests/sim/CloneRadio.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace sim {

namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t kCR = 13;
constexpr std::uint8_t kLF = 10;

// The frames, described once. Positions count from the first byte of the command.
constexpr std::string_view kIdentCommand = "QX~QZ-K3E\r";
constexpr std::string_view kRegionPrefix = "QX~F";
constexpr std::size_t kAddressAt = 4;
constexpr std::size_t kAddressDigits = 5;
constexpr std::size_t kOperationAt = 9;
constexpr std::size_t kDataAt = 10;
constexpr char kReadOperation = 'R';
constexpr char kWriteOperation = 'W';
constexpr std::size_t kReadCommandLength = 11;
constexpr std::uint32_t kHighestAddress = 0x1FFFF;
constexpr std::size_t kReadDataBytes = 64;

// The answer that follows the echo: two filler bytes, then the body, then two closing bytes.
constexpr std::string_view kFiller = "\r\n";
constexpr std::string_view kOk = "OK";
constexpr std::string_view kClosing = "\r\n";

// Longer commands than this are not kept (they are garbled anyway); the radio still echoes.
constexpr std::size_t kMaxCommandLength = 1024;
// A byte that follows an identification's CR this closely (the font editor sends its frame as
// 11 bytes, the last one stale: 0 or CR) belongs to that exchange: it is echoed and starts no
// command. The "Q" of a next command sent at once is left to start that command.
constexpr std::chrono::milliseconds kTrailingByteWait = 3ms;
constexpr std::uint8_t kCommandStart = 'Q';
// How often the serving thread looks at its stop flag while the line is idle.
constexpr std::chrono::milliseconds kIdlePoll = 250ms;
// What ExtraByte appends and how WrongByte spoils a fixed byte ("O" -> "o", CR -> "-").
constexpr std::uint8_t kExtraByte = kLF;
constexpr std::uint8_t kSpoilMask = 0x20;

std::optional<std::uint8_t> hexValue(char c) {
  if (c >= '0' && c <= '9')
    return static_cast<std::uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F')
    return static_cast<std::uint8_t>(c - 'A' + 10);
  return std::nullopt; // lower case is not what the programs send
}

char hexDigit(unsigned value) {
  return "0123456789ABCDEF"[value & 0xF];
}

std::optional<std::uint32_t> parseAddress(std::string_view digits) {
  std::uint32_t address = 0;
  for (char c : digits) {
    const auto v = hexValue(c);
    if (!v)
      return std::nullopt;
    address = address * 16 + *v;
  }
  if (address > kHighestAddress)
    return std::nullopt;
  return address;
}

std::optional<std::vector<std::uint8_t>> parseData(std::string_view digits) {
  if (digits.empty() || digits.size() % 2 != 0)
    return std::nullopt;
  std::vector<std::uint8_t> data;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const auto hi = hexValue(digits[i]);
    const auto lo = hexValue(digits[i + 1]);
    if (!hi || !lo)
      return std::nullopt;
    data.push_back(static_cast<std::uint8_t>(*hi << 4 | *lo));
  }
  return data;
}

bool isRegionCommand(std::string_view text) {
  return text.size() >= kReadCommandLength &&
         text.substr(0, kRegionPrefix.size()) == kRegionPrefix && text.back() == '\r';
}

void append(std::vector<std::uint8_t> &out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// An answer and where its two fixed bytes ("OK", or a read's CR LF) lie.
struct Answer {
  std::vector<std::uint8_t> bytes;
  std::size_t fixedAt = 0;
};

Answer okAnswer() {
  Answer a;
  append(a.bytes, kFiller);
  a.fixedAt = a.bytes.size();
  append(a.bytes, kOk);
  append(a.bytes, kClosing);
  return a;
}

Answer readAnswer(const std::vector<std::uint8_t> &data) {
  Answer a;
  append(a.bytes, kFiller);
  for (std::uint8_t b : data) {
    a.bytes.push_back(static_cast<std::uint8_t>(hexDigit(b >> 4)));
    a.bytes.push_back(static_cast<std::uint8_t>(hexDigit(b)));
  }
  a.fixedAt = a.bytes.size();
  append(a.bytes, kClosing);
  return a;
}

// The answer as it goes out under `fault`: the part sent at once and the late tail.
struct Delivery {
  std::vector<std::uint8_t> now;
  std::vector<std::uint8_t> later;
};

Delivery deliver(Answer answer, const CloneFault &fault) {
  auto &bytes = answer.bytes;
  switch (fault.kind) {
  case CloneFaultKind::ShortReply:
    bytes.erase(bytes.end() - static_cast<std::ptrdiff_t>(std::min(fault.bytes, bytes.size())),
                bytes.end());
    break;
  case CloneFaultKind::ExtraByte:
    bytes.push_back(kExtraByte);
    break;
  case CloneFaultKind::WrongByte:
    bytes[answer.fixedAt + (fault.bytes == 0 ? 0 : 1)] ^= kSpoilMask;
    break;
  case CloneFaultKind::DataChar: {
    // Data digits lie between the leading CR LF and the fixed closing bytes.
    const std::size_t at = kFiller.size() + fault.bytes;
    if (at < answer.fixedAt)
      bytes[at] = static_cast<std::uint8_t>(fault.replacement);
    break;
  }
  case CloneFaultKind::LateTail: {
    const auto split = bytes.size() - std::min(fault.bytes, bytes.size());
    return {{bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(split)},
            {bytes.begin() + static_cast<std::ptrdiff_t>(split), bytes.end()}};
  }
  case CloneFaultKind::SplitAnswer:
  case CloneFaultKind::HeadThenWhole: {
    const auto head = static_cast<std::ptrdiff_t>(std::min(fault.bytes, bytes.size()));
    Delivery out{{bytes.begin(), bytes.begin() + head}, {}};
    if (fault.kind == CloneFaultKind::SplitAnswer)
      out.later.assign(bytes.begin() + head, bytes.end());
    else
      out.later = bytes;
    return out;
  }
  case CloneFaultKind::None:
  case CloneFaultKind::Silence:
  case CloneFaultKind::LateReply:
    break;
  }
  return {std::move(bytes), {}};
}

} // namespace

CloneCommand parseCloneCommand(std::string_view text) {
  CloneCommand cmd;
  cmd.text = std::string(text);
  if (text == kIdentCommand) {
    cmd.kind = CloneCommandKind::Ident;
    return cmd;
  }
  if (!isRegionCommand(text))
    return cmd;
  const auto address = parseAddress(text.substr(kAddressAt, kAddressDigits));
  if (!address)
    return cmd;
  const char operation = text[kOperationAt];
  if (operation == kReadOperation && text.size() == kReadCommandLength) {
    cmd.kind = CloneCommandKind::Read;
    cmd.address = *address;
  } else if (operation == kWriteOperation) {
    auto data = parseData(text.substr(kDataAt, text.size() - kDataAt - 1));
    if (!data)
      return cmd;
    cmd.kind = CloneCommandKind::Write;
    cmd.address = *address;
    cmd.data = std::move(*data);
  }
  return cmd;
}

struct CloneRadio::Impl {
  using Clock = std::chrono::steady_clock;

  PtyLink link;
  std::thread thread;
  AnswerQueue answers; // the answers not out yet (serving thread; its timing is thread-safe)

  mutable std::mutex memMutex;
  std::vector<std::uint8_t> mem;

  std::mutex faultMutex;
  CloneFault plannedFault;
  int plannedCount = 0;
  std::optional<int> answersLeft;
  struct AddressRule {
    std::uint32_t address;
    int left;
    CloneFault fault;
  };
  std::vector<AddressRule> addressRules;

  mutable std::mutex logMutex;
  mutable std::condition_variable logChanged;
  std::vector<CloneCommand> log;
  CloneCounters counts;

  // State of the exchange in progress (serving thread only).
  std::string command;
  bool inCommand = false;
  bool overflow = false;
  bool silent = false;
  CloneFault fault;
  std::optional<std::uint8_t> carried; // read after an identification, starts the next command

  explicit Impl(std::uint8_t fill) : mem(kMemorySize, fill) {}

  void run();
  void sendDueAnswers();
  bool sendAllAnswers();
  void beginExchange();
  void applyAddressRule(const CloneCommand &cmd);
  void takeTrailingByte(CloneCommand &cmd, std::vector<std::uint8_t> &echo);
  void finishExchange(std::vector<std::uint8_t> &echo);
  Answer answerTo(const CloneCommand &cmd);
  // The memory at `address` onwards, wrapping past the end; memMutex held.
  std::vector<std::uint8_t> read(std::uint32_t address, std::size_t length) const;
  void write(std::uint32_t address, const std::vector<std::uint8_t> &bytes);
  void record(const CloneCommand &cmd, bool late);
};

void CloneRadio::Impl::run() {
  while (!link.stopped()) {
    sendDueAnswers();
    auto wake = Clock::now() + kIdlePoll;
    if (!answers.empty())
      wake = std::min(wake, answers.due());
    auto b = carried ? carried : link.readByteUntil(wake);
    carried.reset();
    std::vector<std::uint8_t> echo;
    // Take what has arrived in one go, so a paced line is echoed in batches, not byte by byte.
    while (b) {
      if (!inCommand)
        beginExchange();
      if (command.size() < kMaxCommandLength)
        command.push_back(static_cast<char>(*b));
      else
        overflow = true;
      if (!silent)
        echo.push_back(*b);
      if (*b == kCR) {
        finishExchange(echo);
        break;
      }
      b = link.readByte(0ms);
    }
    link.echo(echo.data(), echo.size());
  }
}

// Sends the answers whose time has come, in order.
void CloneRadio::Impl::sendDueAnswers() {
  while (!answers.empty() && answers.due() <= Clock::now()) {
    link.write(answers.take());
    answers.sent(Clock::now());
  }
}

// Sends every pending answer at its time, reading nothing meanwhile; false when stopped.
bool CloneRadio::Impl::sendAllAnswers() {
  while (!answers.empty()) {
    if (!link.sleepUntil(answers.due()))
      return false;
    sendDueAnswers();
  }
  return true;
}

void CloneRadio::Impl::beginExchange() {
  inCommand = true;
  fault = {};
  std::lock_guard lock(faultMutex);
  if (answersLeft) {
    if (*answersLeft == 0) {
      fault = CloneFault::silence();
    } else {
      --*answersLeft;
    }
  }
  if (fault.kind == CloneFaultKind::None && plannedCount > 0) {
    fault = plannedFault;
    --plannedCount;
  }
  silent = fault.kind == CloneFaultKind::Silence;
}

void CloneRadio::Impl::applyAddressRule(const CloneCommand &cmd) {
  if (silent || (cmd.kind != CloneCommandKind::Read && cmd.kind != CloneCommandKind::Write))
    return;
  std::lock_guard lock(faultMutex);
  const auto rule = std::find_if(addressRules.begin(), addressRules.end(),
                                 [&](const AddressRule &r) { return r.address == cmd.address; });
  if (rule == addressRules.end())
    return;
  fault = rule->fault;
  silent = fault.kind == CloneFaultKind::Silence;
  if (--rule->left <= 0)
    addressRules.erase(rule);
}

void CloneRadio::Impl::takeTrailingByte(CloneCommand &cmd, std::vector<std::uint8_t> &echo) {
  const auto next = link.readByte(kTrailingByteWait);
  if (!next)
    return;
  if (*next == kCommandStart) {
    carried = next;
    return;
  }
  cmd.text.push_back(static_cast<char>(*next));
  echo.push_back(*next);
}

// The command is complete: log it, act on it, send the rest of the echo and queue the answer.
void CloneRadio::Impl::finishExchange(std::vector<std::uint8_t> &echo) {
  const auto completedAt = Clock::now();
  CloneCommand cmd = overflow ? CloneCommand{CloneCommandKind::Unknown, 0, {}, command}
                              : parseCloneCommand(command);
  inCommand = false;
  overflow = false;
  command.clear();
  applyAddressRule(cmd);
  if (cmd.kind == CloneCommandKind::Ident)
    takeTrailingByte(cmd, echo);
  if (silent)
    echo.clear();
  if (silent || cmd.kind == CloneCommandKind::Unknown) {
    record(cmd, false);
    return;
  }
  Delivery out = deliver(answerTo(cmd), fault);
  if (fault.kind == CloneFaultKind::LateReply) {
    // The whole reply, echo included, after the delay; the radio reads nothing meanwhile.
    record(cmd, false);
    echo.insert(echo.end(), out.now.begin(), out.now.end());
    answers.push(completedAt, {std::move(echo), {}, {}, fault.delay});
    echo.clear();
    sendAllAnswers();
    return;
  }
  link.echo(echo.data(), echo.size());
  echo.clear();
  const bool late = answers.push(
      completedAt, {std::move(out.now), std::move(out.later), fault.delay, std::nullopt});
  record(cmd, late);
  // A reply that stalls half-way stalls the radio with it: it reads nothing until the tail.
  if (fault.kind == CloneFaultKind::LateTail)
    sendAllAnswers();
}

Answer CloneRadio::Impl::answerTo(const CloneCommand &cmd) {
  std::lock_guard lock(memMutex);
  if (cmd.kind == CloneCommandKind::Read)
    return readAnswer(read(cmd.address, kReadDataBytes));
  if (cmd.kind == CloneCommandKind::Write)
    write(cmd.address, cmd.data);
  return okAnswer();
}

std::vector<std::uint8_t> CloneRadio::Impl::read(std::uint32_t address, std::size_t length) const {
  std::vector<std::uint8_t> out(length);
  for (std::size_t i = 0; i < length; ++i)
    out[i] = mem[(address + i) % kMemorySize];
  return out;
}

void CloneRadio::Impl::write(std::uint32_t address, const std::vector<std::uint8_t> &bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i)
    mem[(address + i) % kMemorySize] = bytes[i];
}

void CloneRadio::Impl::record(const CloneCommand &cmd, bool late) {
  {
    std::lock_guard lock(logMutex);
    ++counts.exchanges;
    switch (cmd.kind) {
    case CloneCommandKind::Ident:
      ++counts.idents;
      break;
    case CloneCommandKind::Read:
      ++counts.reads;
      break;
    case CloneCommandKind::Write:
      ++counts.writes;
      break;
    case CloneCommandKind::Unknown:
      ++counts.unknown;
      break;
    }
    if (fault.kind != CloneFaultKind::None)
      ++counts.faulted;
    if (late)
      ++counts.late;
    log.push_back(cmd);
  }
  logChanged.notify_all();
}

CloneRadio::CloneRadio(std::uint8_t fill) : d(std::make_unique<Impl>(fill)) {}

CloneRadio::~CloneRadio() {
  stop();
}

void CloneRadio::start() {
  if (!d->thread.joinable() && !d->link.stopped())
    d->thread = std::thread([this] { d->run(); });
}

void CloneRadio::stop() {
  d->link.stop();
  if (d->thread.joinable())
    d->thread.join();
}

const std::string &CloneRadio::slavePath() const {
  return d->link.slavePath();
}

PtyLink &CloneRadio::link() {
  return d->link;
}

void CloneRadio::setPacing(int bytesPerSecond) {
  d->link.setPacing(bytesPerSecond);
}

void CloneRadio::setMemory(std::uint32_t address, const std::vector<std::uint8_t> &bytes) {
  std::lock_guard lock(d->memMutex);
  d->write(address, bytes);
}

std::vector<std::uint8_t> CloneRadio::memory(std::uint32_t address, std::size_t length) const {
  std::lock_guard lock(d->memMutex);
  return d->read(address, length);
}

void CloneRadio::fillMemory(std::uint8_t value) {
  std::lock_guard lock(d->memMutex);
  std::fill(d->mem.begin(), d->mem.end(), value);
}

void CloneRadio::failNext(int exchanges, CloneFault fault) {
  std::lock_guard lock(d->faultMutex);
  d->plannedFault = fault;
  d->plannedCount = std::max(0, exchanges);
}

void CloneRadio::failAddress(std::uint32_t address, int exchanges, CloneFault fault) {
  address %= kMemorySize;
  std::lock_guard lock(d->faultMutex);
  std::erase_if(d->addressRules, [&](const Impl::AddressRule &r) { return r.address == address; });
  if (exchanges > 0)
    d->addressRules.push_back({address, exchanges, fault});
}

void CloneRadio::stopAnsweringAfter(int exchanges) {
  std::lock_guard lock(d->faultMutex);
  d->answersLeft = std::max(0, exchanges);
}

void CloneRadio::setTiming(const AnswerTiming &timing) {
  d->answers.setTiming(timing);
}

AnswerTiming CloneRadio::timing() const {
  return d->answers.timing();
}

void CloneRadio::clearFaults() {
  std::lock_guard lock(d->faultMutex);
  d->plannedCount = 0;
  d->answersLeft.reset();
  d->addressRules.clear();
}

std::vector<CloneCommand> CloneRadio::commands() const {
  std::lock_guard lock(d->logMutex);
  return d->log;
}

CloneCounters CloneRadio::counters() const {
  std::lock_guard lock(d->logMutex);
  return d->counts;
}

void CloneRadio::clearLog() {
  std::lock_guard lock(d->logMutex);
  d->log.clear();
  d->counts = {};
}

bool CloneRadio::waitForCommands(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(d->logMutex);
  return d->logChanged.wait_for(lock, timeout, [&] { return d->log.size() >= count; });
}

} // namespace sim
