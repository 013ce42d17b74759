/*
 * Runs the loader in its own thread. run gathers bytes from the link, and handleBytes echoes them
 * and splits them into commands by their first bytes. finishText, finishFrame or finishTextRecord
 * then picks the reply, and answer logs it and queues it in the AnswerQueue, whose parts
 * sendDueAnswers sends once due. Faults, log, flash image and flash-mode flag are shared with test
 * threads under `mu`. The partial command buffer, the frame echo count and the queued answers are
 * used by the worker alone. The fault counters are counted down inside `f`, so a setFaults call
 * starts them over.
 */
#include "tests/sim/BootLoaderRadio.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace sim {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::size_t kTextPrefixSize = 3;  // "CL~"
constexpr std::size_t kTextFiller = 16;     // bytes after a four-byte text answer
constexpr std::size_t kMaxTextCommand = 64; // longer garbage without CR is dropped
// A frame begins FF FE, then its two command letters.
constexpr std::uint8_t kFrameStart = 0xFF;
constexpr std::size_t kFrameMarkOffset = 1;
constexpr std::uint8_t kFrameMark = 0xFE;
constexpr std::size_t kFrameCommandOffset = 2;
constexpr std::size_t kFrameCommandSize = 2;
// The sum covers bytes 2 to 1030, the command letters and all after them, and its low byte is byte
// 1031, the last of the 1,032.
constexpr std::size_t kFrameSumFirst = 2;
constexpr std::size_t kFrameSumLast = 1030;
// The erase list is nine big-endian four-byte tops starting at byte 4.
constexpr std::size_t kEraseSlots = 9;
constexpr std::size_t kEraseListOffset = 4;
// A "PG" frame's address takes bytes 4 to 6 and its 1,024 data bytes run from 7 to 1030.
constexpr std::size_t kProgramAddressOffset = 4;
constexpr std::size_t kProgramDataOffset = 7;
constexpr std::size_t kBlockSize = 1024;
constexpr std::size_t kLineSize = 16;
// An erase slot holding this value names no block and is skipped.
constexpr std::uint32_t kNoBlock = 0xFFFFFFFF;
// A partial command that sees no byte for this long is dropped, so a program that gave up in
// the middle of a frame does not shift everything after it.
constexpr auto kResyncGap = std::chrono::milliseconds(1500);
// How long the loop waits for a byte when no command is partly received.
constexpr auto kPoll = std::chrono::milliseconds(50);

// The erase blocks of the flash by their top even address, lowest first; a block reaches down
// to the one below it.
constexpr std::array<std::uint32_t, 9> kEraseTops = {0xCFFFE, 0xDFFFE, 0xEFFFE, 0xF7FFE, 0xF9FFE,
                                                     0xFBFFE, 0xFDFFE, 0xFEFFE, 0xFFFFE};

std::vector<std::uint8_t> bytesOf(const std::string &s) {
  return {s.begin(), s.end()};
}

bool startsWith(const std::vector<std::uint8_t> &b, const char *text) {
  const std::size_t n = std::strlen(text);
  return b.size() >= n && std::equal(text, text + n, b.begin());
}

// Empty letters give no bytes at all rather than a bare CR LF, and answer treats an empty reply as
// no answer.
std::vector<std::uint8_t> loaderAnswer(const std::string &letters) {
  if (letters.empty())
    return {};
  auto r = bytesOf(letters);
  r.push_back(kCr);
  r.push_back(kLf);
  return r;
}

std::vector<std::uint8_t> statusAnswer(const std::string &letters) {
  if (letters.empty())
    return {};
  std::vector<std::uint8_t> r{kCr, kLf};
  r.insert(r.end(), letters.begin(), letters.end());
  r.push_back(kCr);
  r.push_back(kLf);
  return r;
}

// "OK" gives four bytes plus sixteen zero bytes, twenty in all.
std::vector<std::uint8_t> textAnswerBytes(const std::string &letters) {
  auto r = loaderAnswer(letters);
  if (!r.empty())
    r.resize(r.size() + kTextFiller, 0x00);
  return r;
}

std::uint32_t be32(const std::uint8_t *p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         p[3];
}

// Only the sum's low byte is compared; this is called only once buf holds a full frame, so every
// index read exists.
bool frameSumOk(const std::vector<std::uint8_t> &f) {
  unsigned sum = 0;
  for (std::size_t i = kFrameSumFirst; i <= kFrameSumLast; ++i)
    sum += f[i];
  return (sum & 0xFF) == f[kFrameSumLast + 1];
}

// Expected length of the command that starts with `b`; 0 = a text command ending in CR.
// Text commands begin "QX~", "FL" or "CL~"; anything else is a bare 20-byte record.
std::size_t expectedLength(const std::vector<std::uint8_t> &b) {
  // This runs again after every byte, so the result can change as the prefix grows. "F" alone
  // counts as a 20-byte record until an "L" makes it "FL" text. "C" and "CL" count as text until
  // "~" makes it 23 bytes.
  if (b[0] == kFrameStart)
    return BootLoaderRadio::kFrameSize;
  if (startsWith(b, "CL~"))
    return kTextPrefixSize + BootLoaderRadio::kTextRecordSize;
  if (b[0] != 'Q' && b[0] != 'C' && !startsWith(b, "FL"))
    return BootLoaderRadio::kTextRecordSize;
  return 0;
}

} // namespace

// worker is the last member, so every other member is built before the thread starts in the body.
BootLoaderRadio::BootLoaderRadio(PtyLink &l) : link(l), mem(kFlashSize, 0xFF) {
  worker = std::thread([this] { run(); });
}

BootLoaderRadio::~BootLoaderRadio() {
  stop();
}

void BootLoaderRadio::stop() {
  // The link is stopped first so the loop in run, which checks link.stopped(), can end before the
  // join waits for it.
  link.stop();
  if (worker.joinable())
    worker.join();
}

void BootLoaderRadio::setFaults(const Faults &nf) {
  std::lock_guard lock(mu);
  f = nf;
  // The count restarts, so oddAnswerAt and shortFrom count from 1 under the new faults.
  takenIn = 0;
}

BootLoaderRadio::Faults BootLoaderRadio::faults() const {
  std::lock_guard lock(mu);
  return f;
}

void BootLoaderRadio::setTiming(const AnswerTiming &timing) {
  answers.setTiming(timing);
}

AnswerTiming BootLoaderRadio::timing() const {
  return answers.timing();
}

std::vector<BootLoaderRadio::Received> BootLoaderRadio::received() const {
  std::lock_guard lock(mu);
  return log;
}

std::vector<BootLoaderRadio::Received> BootLoaderRadio::frames(const std::string &command) const {
  std::lock_guard lock(mu);
  std::vector<Received> r;
  for (const auto &e : log)
    if (e.kind == Kind::Frame && e.command == command)
      r.push_back(e);
  return r;
}

void BootLoaderRadio::clearReceived() {
  std::lock_guard lock(mu);
  log.clear();
}

void BootLoaderRadio::setOnReceived(std::function<void(const Received &)> watch) {
  std::lock_guard lock(mu);
  onReceived = std::move(watch);
}

std::vector<std::uint8_t> BootLoaderRadio::flash() const {
  std::lock_guard lock(mu);
  return mem;
}

void BootLoaderRadio::setFlash(const std::vector<std::uint8_t> &content) {
  std::lock_guard lock(mu);
  mem = content;
  // Shorter content is padded with erased bytes and longer content is cut to the flash size.
  mem.resize(kFlashSize, 0xFF);
}

bool BootLoaderRadio::flashMode() const {
  std::lock_guard lock(mu);
  return inFlashMode;
}

void BootLoaderRadio::run() {
  auto lastByte = Clock::now();
  while (!link.stopped()) {
    sendDueAnswers();
    // With nothing partial it wakes every 50 ms; with a partial command it wakes when the resync
    // gap runs out; a pending answer can make either wake earlier.
    auto wake = buf.empty() ? Clock::now() + kPoll : lastByte + kResyncGap;
    if (!answers.empty())
      wake = std::min(wake, answers.due());
    auto first = link.readByteUntil(wake);
    if (!first) {
      // A frame cut off after 500 bytes followed by 1.5 s of quiet is dropped, so the next FF
      // starts a fresh frame.
      if (!buf.empty() && Clock::now() >= lastByte + kResyncGap) {
        buf.clear();
        echoedOfFrame = 0;
      }
      continue;
    }
    std::vector<std::uint8_t> batch{*first};
    // Drains what is already waiting without blocking, up to one frame's worth, so a whole frame
    // is usually handled as one batch.
    while (batch.size() < kFrameSize) {
      auto more = link.readByte(std::chrono::milliseconds(0));
      if (!more)
        break;
      batch.push_back(*more);
    }
    lastByte = Clock::now();
    handleBytes(batch);
  }
}

// Sends the answers whose time has come, in order.
void BootLoaderRadio::sendDueAnswers() {
  while (!answers.empty() && answers.due() <= Clock::now()) {
    link.write(answers.take());
    // The actual send time is recorded, so the next answer's processing counts from when this one
    // went out.
    answers.sent(Clock::now());
  }
}

// Sends every pending answer at its time, reading nothing meanwhile; false when stopped.
bool BootLoaderRadio::sendAllAnswers() {
  while (!answers.empty()) {
    // Returns false as soon as sleepUntil fails, and the remaining answers stay queued.
    if (!link.sleepUntil(answers.due()))
      return false;
    sendDueAnswers();
  }
  return true;
}

// Echo first, byte for byte as the loader does, then any answer that a completed command earns.
void BootLoaderRadio::handleBytes(const std::vector<std::uint8_t> &bytes) {
  // One snapshot of the faults serves the whole batch.
  const Faults now = faults();
  std::vector<std::uint8_t> echo;
  for (std::uint8_t b : bytes) {
    // Whether a byte is frame data is judged by the buffer's first byte, or by the byte itself
    // when it starts a command.
    const bool inFrame = !buf.empty() ? buf[0] == kFrameStart : b == kFrameStart;
    bool echoIt = !now.silent;
    // With frameEchoLimit 10, only the first ten bytes of each frame are echoed; the count resets
    // when the frame is done.
    if (inFrame && now.frameEchoLimit >= 0)
      echoIt = echoIt && echoedOfFrame < now.frameEchoLimit;
    if (echoIt) {
      echo.push_back(b);
      if (inFrame)
        ++echoedOfFrame;
    }
    buf.push_back(b);
    const std::size_t want = expectedLength(buf);
    // Text ends at CR or past 64 bytes; an overlong line without CR matches no finish branch below
    // and is simply dropped.
    const bool done = want ? buf.size() >= want : (b == kCr || buf.size() > kMaxTextCommand);
    if (!done)
      continue;
    // The echo is flushed before the command is finished, so a command's echo always goes out
    // ahead of its answer.
    if (!echo.empty()) {
      link.echo(echo.data(), echo.size());
      echo.clear();
    }
    // Any other nonzero length is 20 or 23, so the prefix passed on is 0 for a bare record and 3
    // behind "CL~".
    if (want == kFrameSize)
      finishFrame();
    else if (want)
      finishTextRecord(want - kTextRecordSize);
    else if (b == kCr)
      finishText();
    buf.clear();
    echoedOfFrame = 0;
    sendDueAnswers(); // an answer due at once goes before the echo of what follows
  }
  if (!echo.empty())
    link.echo(echo.data(), echo.size());
}

// Logs what came in and queues its answer, if it gets one.
void BootLoaderRadio::answer(Received r, const std::vector<std::uint8_t> &reply) {
  // Taken before logging, so the processing time counts from when the command completed.
  const auto completedAt = Clock::now();
  Faults now = faults();
  // Every command is counted, answered or not, so oddAnswerAt and shortFrom see the same
  // numbering.
  const int index = countTakenIn();
  const bool dropped = index == now.oddAnswerAt && now.oddAnswer == OddAnswer::Dropped;
  // takeAnswer runs last, so answersLeft is spent only on answers that would otherwise go out.
  const bool answered = !now.silent && !reply.empty() && !dropped && takeAnswer();
  std::vector<std::uint8_t> meant = reply;
  // With shortFrom 3, the third and later answers lose their last byte: "PG" CR LF goes out as
  // "PG" CR, and r.answer records it that way.
  if (!meant.empty() && now.shortFrom > 0 && index >= now.shortFrom)
    meant.pop_back();
  r.answer = answered ? std::string(meant.begin(), meant.end()) : std::string();
  const bool stall = answered && isLate(now, r.command);
  if (answered) {
    AnswerQueue::Answer out = shaped(now, index, std::move(meant));
    if (stall)
      out.processing = now.answerDelay;
    r.late = answers.push(completedAt, std::move(out));
  }
  std::function<void(const Received &)> watch;
  {
    std::lock_guard lock(mu);
    // The watcher is copied under the lock and called after it is released, so it may call
    // received() or other locking members.
    watch = onReceived;
    log.push_back(r);
  }
  if (watch)
    watch(r);
  if (stall)
    sendAllAnswers();
}

// Whether the loader still answers (answersLeft); counts the answer down.
bool BootLoaderRadio::takeAnswer() {
  std::lock_guard lock(mu);
  // -1 always answers and 0 never does; with 2 left, two answers go out and every later one is
  // refused.
  if (f.answersLeft < 0)
    return true;
  if (f.answersLeft == 0)
    return false;
  --f.answersLeft;
  return true;
}

// Counts a command or frame taken in; its number since the faults were set, from 1.
int BootLoaderRadio::countTakenIn() {
  std::lock_guard lock(mu);
  return ++takenIn;
}

// How the answer to the `index`-th command taken in goes out: whole, or in two parts when it is
// the odd one (oddAnswerAt).
AnswerQueue::Answer BootLoaderRadio::shaped(const Faults &now, int index,
                                            std::vector<std::uint8_t> reply) {
  // Dropped answers never get here because answer skips them, but the check still returns the
  // reply whole.
  if (index != now.oddAnswerAt || now.oddAnswer == OddAnswer::Dropped)
    return {std::move(reply), {}, {}, std::nullopt};
  // oddHead is clamped to the reply's size; with a head as long as the reply, Split leaves an
  // empty tail, which push does not queue.
  const auto head =
      reply.begin() + static_cast<std::ptrdiff_t>(std::min(now.oddHead, reply.size()));
  // With the reply "PG" CR LF and oddHead 2, the head "PG" goes at the processing time and,
  // oddDelay later, Split sends CR LF while HeadThenWhole sends all four bytes again.
  AnswerQueue::Answer out{{reply.begin(), head}, {}, now.oddDelay, std::nullopt};
  if (now.oddAnswer == OddAnswer::Split)
    out.tail.assign(head, reply.end());
  else
    out.tail = reply;
  return out;
}

// Whether this answer is one of the late ones; counts it down.
bool BootLoaderRadio::isLate(const Faults &now, const std::string &command) {
  // lateAnswers -1 is never counted down, so every matching answer stalls; with 2 and lateCommand
  // "PG", only the next two "PG" answers stall.
  if (now.answerDelay.count() <= 0 || now.lateAnswers == 0 ||
      (!now.lateCommand.empty() && now.lateCommand != command))
    return false;
  if (now.lateAnswers > 0) {
    std::lock_guard lock(mu);
    --f.lateAnswers;
  }
  return true;
}

void BootLoaderRadio::finishText() {
  Received r{Kind::OtherText, buf, {}, 0, true, {}};
  Faults now = faults();
  std::vector<std::uint8_t> reply;
  // buf still holds its CR, so these are exact whole-line matches, while "QX~P" takes any digits
  // after it.
  if (buf == bytesOf("QX~QZ-K3E\r")) {
    r.kind = Kind::Ident;
    reply = statusAnswer(now.identStatus);
  } else if (buf == bytesOf("QX~FLASH\r")) {
    r.kind = Kind::Connect;
    reply = loaderAnswer(now.connectAnswer);
    std::lock_guard lock(mu);
    // Flash mode starts only when the connect answer is "CT" and the loader is not silent.
    inFlashMode = now.connectAnswer == "CT" && !now.silent;
  } else if (buf == bytesOf("QX~E\r") || buf == bytesOf("FL\r")) {
    r.kind = Kind::ConnectText;
    reply = textAnswerBytes(now.textAnswer);
  } else if (startsWith(buf, "QX~P")) {
    r.kind = Kind::Pin;
    reply = statusAnswer(now.pinAnswer);
  }
  // Other text gets an empty reply, so it is logged and counted but never answered.
  answer(std::move(r), reply);
}

void BootLoaderRadio::finishFrame() {
  const auto command = buf.begin() + kFrameCommandOffset;
  Received r{Kind::Frame,     buf, std::string(command, command + kFrameCommandSize), 0,
             frameSumOk(buf), {}};
  if (r.command == "PG")
    r.address = be32(&buf[kProgramAddressOffset]) >> 8;
  Faults now = faults();
  // Under an echo limit a frame is logged but never answered, whatever it holds.
  if (now.frameEchoLimit >= 0) {
    answer(std::move(r), {});
    return;
  }
  const bool picked =
      r.command == now.refuseCommand &&
      (!now.refuseAddress || (r.command == "PG" && r.address == *now.refuseAddress));
  if (picked && now.unanswered > 0) {
    {
      std::lock_guard lock(mu);
      --f.unanswered;
    }
    answer(std::move(r), {});
    return;
  }
  const bool refused = picked && now.refusals > 0;
  // A bad sum, a second byte other than FE, or unknown letters all keep "NG" and change nothing in
  // the flash.
  std::string letters = "NG"; // refused, damaged or unknown
  if (refused) {
    std::lock_guard lock(mu);
    --f.refusals;
  } else if (r.sumOk && buf[kFrameMarkOffset] == kFrameMark) {
    if (r.command == "BE") {
      eraseListed(buf);
      letters = now.eraseAnswer;
    } else if (r.command == "PG") {
      programBlock(r.address, &buf[kProgramDataOffset]);
      letters = now.programAnswer;
    } else if (r.command == "ED") {
      std::lock_guard lock(mu);
      inFlashMode = false;
      letters = now.endAnswer;
    }
  }
  answer(std::move(r), loaderAnswer(letters));
}

void BootLoaderRadio::finishTextRecord(std::size_t prefix) {
  Received r{Kind::TextRecord, buf, {}, 0, true, {}};
  const std::uint8_t *rec = buf.data() + prefix;
  // The first four bytes of the record decide the reply.
  const std::string head(rec, rec + 4);
  Faults now = faults();
  std::vector<std::uint8_t> reply;
  if (head == std::string("\x01\x01\r\n", 4)) {
    std::lock_guard lock(mu);
    // Erases from the flash base up to 0xFF000, leaving the top 4,096 bytes as they were.
    std::fill(mem.begin(), mem.begin() + (0xFF000 - kFlashBase), 0xFF);
    reply = textAnswerBytes(now.textAnswer);
  } else if (head == std::string("\x00\x00\r\n", 4) || head == "OK\r\n" || head == "NG\r\n") {
    reply = textAnswerBytes(now.textAnswer);
  } else {
    reply.assign(rec, rec + kTextRecordSize); // a line record comes back as it was received
  }
  answer(std::move(r), reply);
}

void BootLoaderRadio::eraseListed(const std::vector<std::uint8_t> &frame) {
  std::lock_guard lock(mu);
  for (std::size_t slot = 0; slot < kEraseSlots; ++slot) {
    // Tops not in kEraseTops are skipped; 0xF7FFE, for instance, erases 0xF0000 to 0xF7FFF, the
    // range above the next lower top 0xEFFFE.
    const std::uint32_t top = be32(&frame[kEraseListOffset + 4 * slot]);
    if (top == kNoBlock)
      continue;
    auto it = std::find(kEraseTops.begin(), kEraseTops.end(), top);
    if (it == kEraseTops.end())
      continue;
    // The lowest block reaches down to the start of the flash.
    const std::uint32_t low = it == kEraseTops.begin() ? kFlashBase : *(it - 1) + 2;
    std::fill(mem.begin() + (low - kFlashBase), mem.begin() + (top + 2 - kFlashBase), 0xFF);
  }
}

void BootLoaderRadio::programBlock(std::uint32_t address, const std::uint8_t *data) {
  // An address off the flash or off a 16-byte line changes nothing, yet the frame is still given
  // its programAnswer.
  if (address < kFlashBase || address + kBlockSize > kFlashBase + kFlashSize ||
      address % kLineSize != 0)
    return;
  std::lock_guard lock(mu);
  for (std::size_t i = 0; i < kBlockSize; ++i)
    mem[address - kFlashBase + i] &= data[i];
}

} // namespace sim
