/*
 * Drives the simulated clone radio through a raw port on its pseudo-terminal and checks what comes
 * back, byte by byte. It covers the echo of every command, the ident, read and write answers,
 * memory that wraps at its end, which frames the parser accepts, and the spoiled, withheld and
 * delayed replies that faults and timing can plan. Most tests use transact, which follows the
 * command with a sentinel the radio only echoes, so the reply ends exactly where that echo starts.
 * Each sentinel is an exchange of its own and counts as unknown. Tests about when bytes arrive
 * read the port directly, with time limits.
 */
#include "tests/sim/CloneRadio.h"
#include "tests/sim/RawPort.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kIdent = "QX~QZ-K3E\r";
const std::string kOkAnswer = "\r\nOK\r\n";
// Not a command: the radio echoes it and says nothing more, so its echo marks the end.
const std::string kSentinel = "QX~END\r";

std::string textOf(const Bytes &b) {
  return {b.begin(), b.end()};
}

std::string hexOf(const Bytes &data) {
  std::string out;
  for (auto b : data) {
    out += "0123456789ABCDEF"[b >> 4];
    out += "0123456789ABCDEF"[b & 0xF];
  }
  return out;
}

// Five hex digits of an address: 0x1A780 gives bytes 01 A7 80, then "01A780", and dropping the
// first digit leaves "1A780"; every address up to 0x1FFFF fits.
std::string address5(std::uint32_t a) {
  std::string s = hexOf({static_cast<std::uint8_t>(a >> 16), static_cast<std::uint8_t>(a >> 8),
                         static_cast<std::uint8_t>(a)});
  return s.substr(1);
}

// A read frame is always 11 bytes; a write of n bytes is 11 + 2n, the L the write test checks.
std::string readCommand(std::uint32_t a) {
  return "QX~F" + address5(a) + "R\r";
}
std::string writeCommand(std::uint32_t a, const Bytes &data) {
  return "QX~F" + address5(a) + "W" + hexOf(data) + "\r";
}

// Byte i is seed + 37·i modulo 256, so neighbouring bytes differ, seeds give different data, and
// the sequence repeats every 256 bytes.
Bytes pattern(std::size_t n, std::uint8_t seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i)
    b[i] = static_cast<std::uint8_t>(seed + 37 * i);
  return b;
}

class CloneRadioTest : public ::testing::Test {
protected:
  // The port is held by pointer so that it can be opened in the body, after start() has run.
  CloneRadioTest() {
    radio.start();
    port = std::make_unique<RawPort>(radio.slavePath());
  }

  // Sends `command` followed by the sentinel, and returns what came before the sentinel's
  // echo: exactly the radio's reply to `command`, with nothing to wait out.
  std::string transact(const std::string &command) {
    port->send(command + kSentinel);
    const std::string &sentinel = kSentinel;
    std::string got;
    // Reads one byte at a time until the text ends with the sentinel's echo, so it never asks for
    // bytes past that echo, where the radio sends nothing.
    while (got.size() < sentinel.size() ||
           got.compare(got.size() - sentinel.size(), sentinel.size(), sentinel) != 0) {
      const auto more = port->receive(1, 2000ms);
      // Two seconds with no byte means the sentinel's echo is lost; the test is failed but gets
      // what came.
      if (more.empty()) {
        ADD_FAILURE() << "no echo of the sentinel after " << command;
        return got;
      }
      got += static_cast<char>(more[0]);
    }
    return got.substr(0, got.size() - sentinel.size());
  }

  CloneRadio radio;
  std::unique_ptr<RawPort> port;
};

TEST_F(CloneRadioTest, IdentificationEchoesAndAnswersOkIn16Bytes) {
  const auto reply = transact(kIdent);
  ASSERT_EQ(reply.size(), 16u);
  EXPECT_EQ(reply.substr(0, 10), kIdent);
  EXPECT_EQ(reply.substr(12, 2), "OK");
  EXPECT_EQ(reply, kIdent + kOkAnswer);
}

// 143 = 11 echoed bytes + CR LF + 128 hex digits + CR LF, so data stands at 13..140 and the
// closing CR LF at 141; the odd address shows reads need no alignment.
TEST_F(CloneRadioTest, ReadAnswers64BytesAsUpperCaseHexIn143Bytes) {
  struct Case {
    std::uint32_t address;
    const char *why;
  };
  const Case cases[] = {
      {0x00000, "first block"},
      {0x1A780, "last channel record"},
      {0x1FE01, "write-protect byte, odd address"},
      {0x1FFC0, "last full block"},
  };
  radio.setMemory(0, pattern(CloneRadio::kMemorySize, 0x5A));
  for (const auto &c : cases) {
    SCOPED_TRACE(c.why);
    const auto command = readCommand(c.address);
    const auto reply = transact(command);
    ASSERT_EQ(reply.size(), 143u);
    EXPECT_EQ(reply.substr(0, 11), command);
    EXPECT_EQ(reply.substr(13, 128), hexOf(radio.memory(c.address, 64)));
    EXPECT_EQ(reply.substr(141, 2), "\r\n");
  }
}

// Only 16 bytes remain from 0x1FFF0, so their 32 digits fill 13..44 and 48 bytes from address 0
// fill 45..140.
TEST_F(CloneRadioTest, ReadPastTheEndWrapsToTheStart) {
  radio.setMemory(0x1FFF0, pattern(16, 1));
  radio.setMemory(0x00000, pattern(48, 2));
  const auto reply = transact(readCommand(0x1FFF0));
  ASSERT_EQ(reply.size(), 143u);
  EXPECT_EQ(reply.substr(13, 32), hexOf(pattern(16, 1)));
  EXPECT_EQ(reply.substr(45, 96), hexOf(pattern(48, 2)));
}

// A write reply is its L-byte echo plus CR LF OK CR LF: 64 bytes give 139 and 145, with OK at L +
// 2.
TEST_F(CloneRadioTest, WriteStoresItsBytesAndAnswersOkAtLPlus2) {
  struct Case {
    std::uint32_t address;
    std::size_t bytes;
    const char *why;
  };
  const Case cases[] = {
      {0x01200, 64, "channel record 1 (139 / 145)"},
      {0x00C3F, 63, "pass table frame 2 (137 / 143)"},
      {0x00EB5, 14, "pass table frame 12 (39 / 45)"},
      {0x00080, 18, "set-mode block 2 (47 / 53)"},
      {0x00180, 27, "one-touch keys (65 / 71)"},
  };
  std::uint8_t seed = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.why);
    // Refilling with 0xEE for each case makes any byte written just outside the range show up.
    radio.fillMemory(0xEE);
    const auto data = pattern(c.bytes, ++seed);
    const auto command = writeCommand(c.address, data);
    const std::size_t L = 11 + 2 * c.bytes;
    ASSERT_EQ(command.size(), L);
    const auto reply = transact(command);
    ASSERT_EQ(reply.size(), L + 6);
    EXPECT_EQ(reply.substr(0, L), command);
    EXPECT_EQ(reply.substr(L + 2, 2), "OK");
    EXPECT_EQ(radio.memory(c.address, c.bytes), data);
    EXPECT_EQ(radio.memory(c.address - 1, 1), Bytes{0xEE}) << "byte before touched";
    EXPECT_EQ(radio.memory(c.address + static_cast<std::uint32_t>(c.bytes), 1), Bytes{0xEE})
        << "byte after touched";
  }
}

TEST_F(CloneRadioTest, WrittenBytesReadBack) {
  const auto data = pattern(64, 9);
  transact(writeCommand(0x1A780, data));
  const auto reply = transact(readCommand(0x1A780));
  EXPECT_EQ(reply.substr(13, 128), hexOf(data));
}

// The six bytes of an unfinished frame come back before its CR; "200R\r" then completes a read of
// 0x01200, giving 5 echoed bytes plus the 132-byte answer, 137 in all.
TEST_F(CloneRadioTest, EchoesEachByteBeforeTheCommandIsComplete) {
  port->send("QX~F01");
  EXPECT_EQ(textOf(port->receive(6, 2000ms)), "QX~F01");
  port->send("200R\r");
  const auto rest = port->receive(5 + 132, 2000ms);
  ASSERT_EQ(rest.size(), 137u);
  EXPECT_EQ(textOf(rest).substr(0, 5), "200R\r");
}

// Only exact frames are recognised; every Unknown has address 0, and the text is kept as received
// in all cases. 0x1FFFF is accepted, 0x20000 is not.
TEST(CloneCommandParse, RecognisesOnlyTheThreeFramesExactly) {
  struct Case {
    std::string text;
    CloneCommandKind kind;
    std::uint32_t address;
  };
  const Case cases[] = {
      {"QX~QZ-K3E\r", CloneCommandKind::Ident, 0},
      {"QX~F1A780R\r", CloneCommandKind::Read, 0x1A780},
      {"QX~F1FFFFR\r", CloneCommandKind::Read, 0x1FFFF},
      {"QX~F00C00W0AFF\r", CloneCommandKind::Write, 0x00C00},
      {"QX~QZ-K3E", CloneCommandKind::Unknown, 0},       // no CR
      {"QX~qz-k3e\r", CloneCommandKind::Unknown, 0},     // lower case
      {"QX~F1a780R\r", CloneCommandKind::Unknown, 0},    // lower-case hex digit
      {"QX~F20000R\r", CloneCommandKind::Unknown, 0},    // beyond the address space
      {"QX~F0G000R\r", CloneCommandKind::Unknown, 0},    // not a hex digit
      {"QX~F01200X\r", CloneCommandKind::Unknown, 0},    // neither R nor W
      {"QX~F01200R0\r", CloneCommandKind::Unknown, 0},   // read carrying data
      {"QX~F01200W\r", CloneCommandKind::Unknown, 0},    // write without data
      {"QX~F01200W0A1\r", CloneCommandKind::Unknown, 0}, // odd number of digits
      {"QX~F01200Wxx\r", CloneCommandKind::Unknown, 0},  // data not hex
      {"QXF01200R\r", CloneCommandKind::Unknown, 0},     // "~" missing
      {"\r", CloneCommandKind::Unknown, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    const auto cmd = parseCloneCommand(c.text);
    EXPECT_EQ(cmd.kind, c.kind);
    EXPECT_EQ(cmd.address, c.address);
    EXPECT_EQ(cmd.text, c.text);
  }
  EXPECT_EQ(parseCloneCommand("QX~F00C00W0AFF\r").data, (Bytes{0x0A, 0xFF}));
}

TEST_F(CloneRadioTest, GarbledCommandGetsItsEchoOnlyAndTheRadioCarriesOn) {
  EXPECT_EQ(transact("QX~F20000R\r"), "QX~F20000R\r");
  const std::string huge(1500, 'A'); // longer than any frame: still echoed, then forgotten
  EXPECT_EQ(transact(huge + "\r"), huge + "\r");
  EXPECT_EQ(transact(kIdent), kIdent + kOkAnswer);
  const auto counts = radio.counters();
  EXPECT_EQ(counts.unknown, 5u); // two of ours and three sentinels
  EXPECT_EQ(counts.idents, 1u);
}

// No sentinel is used, so the log and counters hold exactly the three commands sent in one go;
// waitForCommands holds off the checks until all three are logged.
TEST_F(CloneRadioTest, LogsEveryCommandWithKindAddressAndData) {
  radio.clearLog();
  const auto data = pattern(3, 4);
  port->send(readCommand(0x00200) + writeCommand(0x00C00, data) + "junk\r");
  ASSERT_TRUE(radio.waitForCommands(3, 2000ms));
  const auto log = radio.commands();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].kind, CloneCommandKind::Read);
  EXPECT_EQ(log[0].address, 0x00200u);
  EXPECT_EQ(log[0].text, readCommand(0x00200));
  EXPECT_EQ(log[1].kind, CloneCommandKind::Write);
  EXPECT_EQ(log[1].address, 0x00C00u);
  EXPECT_EQ(log[1].data, data);
  EXPECT_EQ(log[2].kind, CloneCommandKind::Unknown);
  EXPECT_EQ(log[2].text, "junk\r");
  const auto counts = radio.counters();
  EXPECT_EQ(counts.exchanges, 3u);
  EXPECT_EQ(counts.reads, 1u);
  EXPECT_EQ(counts.writes, 1u);
  EXPECT_EQ(counts.unknown, 1u);
}

// failNext(1, ...) spoils only the command's own exchange; the sentinel after it is answered as
// usual. shortReply drops bytes from the end but never the echo, so dropping 100 from a 71-byte
// write reply leaves its 65-byte echo. wrongByte(0) and (1) hit "O" and "K" of an OK answer but
// the closing CR and LF of a read.
TEST_F(CloneRadioTest, EachFaultSpoilsExactlyTheNextReply) {
  const std::string read = readCommand(0x00100);
  const std::string write = writeCommand(0x00180, pattern(27, 3));
  radio.setMemory(0x00100, pattern(64, 8));
  const std::string goodRead = read + "\r\n" + hexOf(pattern(64, 8)) + "\r\n";
  const std::string goodWrite = write + kOkAnswer;
  const std::string goodIdent = kIdent + kOkAnswer;
  struct Case {
    const char *why;
    CloneFault fault;
    std::string command;
    std::string expected;
  };
  const Case cases[] = {
      {"silence: not even the echo", CloneFault::silence(), kIdent, ""},
      {"short ident", CloneFault::shortReply(), kIdent, goodIdent.substr(0, 15)},
      {"short read", CloneFault::shortReply(3), read, goodRead.substr(0, 140)},
      {"short write keeps the echo", CloneFault::shortReply(100), write, write},
      {"one byte too many", CloneFault::extraByte(), read, goodRead + "\n"},
      {"wrong O", CloneFault::wrongByte(0), kIdent, kIdent + "\r\noK\r\n"},
      {"wrong K", CloneFault::wrongByte(1), write, write + "\r\nOk\r\n"},
      {"wrong CR of a read", CloneFault::wrongByte(0), read, goodRead.substr(0, 141) + "-\n"},
      {"wrong LF of a read", CloneFault::wrongByte(1), read, goodRead.substr(0, 142) + "*"},
      {"lower-case data digit", CloneFault::dataChar(0, 'a'), read,
       read + "\r\na" + goodRead.substr(read.size() + 3)},
      {"blank as the last data digit", CloneFault::dataChar(127, ' '), read,
       goodRead.substr(0, 140) + " \r\n"},
      {"data fault leaves an OK answer alone", CloneFault::dataChar(0, 'G'), write, goodWrite},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.why);
    radio.failNext(1, c.fault);
    EXPECT_EQ(transact(c.command), c.expected);
    // The same command sent again must come back whole, so the fault was used up.
    EXPECT_EQ(transact(c.command), c.command == read    ? goodRead
                                   : c.command == write ? goodWrite
                                                        : goodIdent)
        << "the fault lasted beyond one exchange";
  }
}

// wrongByte still stores the data; under silence the write is not taken, and 0x01100 keeps the
// zeros the radio started with.
TEST_F(CloneRadioTest, WritesAreStoredEvenWhenTheReplyIsSpoiled) {
  const auto data = pattern(8, 5);
  radio.failNext(1, CloneFault::wrongByte());
  transact(writeCommand(0x01000, data));
  EXPECT_EQ(radio.memory(0x01000, 8), data);
  // A silent radio heard nothing.
  radio.failNext(1, CloneFault::silence());
  transact(writeCommand(0x01100, data));
  EXPECT_EQ(radio.memory(0x01100, 8), Bytes(8, 0x00));
}

// The later failNext replaces the earlier: both raw idents get no echo, and the transact after
// them comes back with no extra byte.
TEST_F(CloneRadioTest, FailNextCountsExchangesAndReplacesAnEarlierPlan) {
  radio.failNext(5, CloneFault::extraByte());
  radio.failNext(2, CloneFault::silence());
  port->send(kIdent + kIdent);
  // Had either been answered, or the extra byte been planned still, it would show up here.
  EXPECT_EQ(transact(kIdent), kIdent + kOkAnswer);
  EXPECT_EQ(radio.counters().faulted, 2u);
  radio.clearLog();
  radio.failNext(3, CloneFault::shortReply());
  radio.clearFaults();
  EXPECT_EQ(transact(kIdent), kIdent + kOkAnswer);
  EXPECT_EQ(radio.counters().faulted, 0u);
}

// 0x01200 + 64·36 = 0x01B00. The reads at ±64 pass, record37 is silent twice and then answered,
// and frame5 loses its last byte once: three faults in all.
TEST_F(CloneRadioTest, AddressFaultHitsOnlyThatAddressAsOftenAsAsked) {
  const std::uint32_t record37 = 0x01200 + 64 * 36;
  radio.failAddress(record37, 2, CloneFault::silence());
  radio.failAddress(0x00CFC, 1, CloneFault::shortReply());
  const auto frame5 = writeCommand(0x00CFC, pattern(63, 1));
  EXPECT_EQ(transact(readCommand(record37 - 64)).size(), 143u);
  EXPECT_EQ(transact(readCommand(record37)), "") << "silence withholds the echo too";
  EXPECT_EQ(transact(readCommand(record37 + 64)).size(), 143u);
  EXPECT_EQ(transact(frame5), frame5 + "\r\nOK\r");
  EXPECT_EQ(transact(readCommand(record37)), "");
  EXPECT_EQ(transact(readCommand(record37)).size(), 143u);
  EXPECT_EQ(transact(frame5), frame5 + kOkAnswer);
  EXPECT_EQ(radio.counters().faulted, 3u);
  // A silent radio heard nothing, so a write it did not answer is not stored either.
  radio.failAddress(0x01000, 1, CloneFault::silence());
  transact(writeCommand(0x01000, pattern(4, 1)));
  EXPECT_EQ(radio.memory(0x01000, 4), Bytes(4, 0x00));
  radio.failAddress(0x01000, 1, CloneFault::extraByte());
  radio.clearFaults();
  EXPECT_EQ(transact(readCommand(0x01000)).size(), 143u);
}

// Exchange 3 is the first raw ident and is answered; exchange 4 gets nothing, not even its echo,
// and is the one fault counted.
TEST_F(CloneRadioTest, StopsAnsweringAfterNExchangesUntilFaultsAreCleared) {
  radio.stopAnsweringAfter(3);
  EXPECT_EQ(transact(readCommand(0)).size(), 143u); // exchanges 1 and 2 (sentinel)
  port->send(kIdent + kIdent);                      // exchange 3 answered, 4 not
  EXPECT_EQ(textOf(port->receive(16, 2000ms)), kIdent + kOkAnswer);
  ASSERT_TRUE(radio.waitForCommands(4, 2000ms));
  EXPECT_TRUE(port->receiveUntilQuiet(50ms).empty());
  EXPECT_EQ(radio.counters().faulted, 1u);
  radio.clearFaults();
  EXPECT_EQ(transact(kIdent), kIdent + kOkAnswer);
}

// The pause is ten times the look for an early tail, so a busy host cannot stretch the look
// past it.
TEST_F(CloneRadioTest, LateTailComesAfterThePause) {
  // lateTail(kPause, 2) holds back the last two of the ident's sixteen bytes, so fourteen come at
  // once and CR LF only after the pause.
  constexpr auto kPause = 1000ms;
  radio.failNext(1, CloneFault::lateTail(kPause, 2));
  const auto t0 = std::chrono::steady_clock::now();
  port->send(kIdent);
  EXPECT_EQ(textOf(port->receive(14, 2000ms)), kIdent + "\r\nOK");
  EXPECT_TRUE(port->receive(1, kPause / 10).empty()) << "the tail came early";
  EXPECT_EQ(textOf(port->receive(2, 2000ms)), "\r\n");
  EXPECT_GE(std::chrono::steady_clock::now() - t0, kPause);
}

// A one-minute pause is under way, yet stop() must return within five seconds.
TEST(CloneRadio, StopEndsALatePauseAtOnce) {
  CloneRadio radio;
  radio.start();
  RawPort port(radio.slavePath());
  radio.failNext(1, CloneFault::lateTail(60'000ms));
  port.send(kIdent);
  port.receive(15, 2000ms);
  const auto t0 = std::chrono::steady_clock::now();
  radio.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 5000ms);
}

// ---- When the answers come ------------------------------------------------------------------

// The answer to a read of `address`, as it follows the echo.
std::string readAnswerOf(CloneRadio &radio, std::uint32_t address) {
  // 132 bytes: CR LF, the 128 hex digits of the 64 bytes at address, CR LF.
  return "\r\n" + hexOf(radio.memory(address, 64)) + "\r\n";
}

// lateFrom = 1 alone makes only command 1 late, so late counts one. Command 2 is echoed at once,
// but its answer queues behind the late one.
TEST_F(CloneRadioTest, EchoesAtOnceWhileAnAnswerIsLateAndCountsIt) {
  radio.setTiming({.lateFrom = 1, .lateBy = 60'000ms});
  const auto first = readCommand(0x01200);
  const auto second = readCommand(0x01240);
  port->send(first);
  EXPECT_EQ(textOf(port->receive(first.size(), 2000ms)), first);
  // Busy with the late answer, the radio still echoes the next command as it comes.
  port->send(second);
  EXPECT_EQ(textOf(port->receive(second.size(), 2000ms)), second);
  EXPECT_TRUE(port->receive(1, 50ms).empty());
  EXPECT_EQ(radio.counters().late, 1u);
  EXPECT_EQ(radio.timing().lateBy, 60'000ms);
  // Stopping does not wait for the late answer.
  const auto t0 = std::chrono::steady_clock::now();
  radio.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 5000ms);
}

// Only the answer waits, not the echo. A read answer is 132 bytes; ident and write answers are 6.
TEST_F(CloneRadioTest, EveryAnswerWaitsTheProcessingTime) {
  constexpr auto kProcessing = 150ms;
  radio.setTiming({.processing = kProcessing});
  const std::string commands[] = {kIdent, readCommand(0x00100), writeCommand(0x00180, {1, 2})};
  for (const auto &command : commands) {
    SCOPED_TRACE(command);
    const auto t0 = std::chrono::steady_clock::now();
    port->send(command);
    EXPECT_EQ(textOf(port->receive(command.size(), 2000ms)), command);
    const std::size_t answer = command == commands[1] ? 132 : 6;
    EXPECT_EQ(port->receive(answer, 2000ms).size(), answer);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, kProcessing);
  }
}

// Four reads sent in one go: which echoes come before which answers. Every echo goes out as its
// command comes in; an answer waits for the one before it.
TEST_F(CloneRadioTest, AnswersQueueBehindALateOrBusyOneWhileEchoesGoOutAtOnce) {
  struct Case {
    const char *why;
    AnswerTiming timing;
    const char *order; // e: the echo of command n, a: its answer
    std::uint64_t late;
  };
  const Case cases[] = {
      {"at once", {}, "e1 a1 e2 a2 e3 a3 e4 a4", 0},
      {"busy", {.processing = 200ms}, "e1 e2 e3 e4 a1 a2 a3 a4", 0},
      {"the 2nd late", {.lateFrom = 2, .lateBy = 300ms}, "e1 a1 e2 e3 e4 a2 a3 a4", 1},
      {"every 2nd late", {.lateEvery = 2, .lateBy = 300ms}, "e1 a1 e2 e3 e4 a2 a3 a4", 2},
      {"the 1st late", {.lateFrom = 1, .lateBy = 300ms}, "e1 e2 e3 e4 a1 a2 a3 a4", 1},
  };
  // 0x200 bytes of pattern cover the four blocks read, so each answer has its own bytes.
  radio.setMemory(0, pattern(0x200, 7));
  const std::uint32_t addresses[] = {0x00000, 0x00040, 0x00080, 0x000C0};
  std::string sent;
  for (auto a : addresses)
    sent += readCommand(a);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.why);
    radio.clearLog();
    radio.setTiming(c.timing);
    std::string expected;
    for (std::string_view order = c.order; !order.empty();) {
      // Each token is two characters and a blank: "a3" gives n = 2, the answer to 0x00080.
      // remove_prefix takes 3 characters, or the 2 left at the end.
      const auto n = static_cast<std::size_t>(order[1] - '1');
      expected += order[0] == 'e' ? readCommand(addresses[n]) : readAnswerOf(radio, addresses[n]);
      order.remove_prefix(std::min<std::size_t>(3, order.size()));
    }
    port->send(sent);
    EXPECT_EQ(textOf(port->receive(expected.size(), 3000ms)), expected);
    EXPECT_EQ(radio.counters().late, c.late);
  }
}

// What fools a program: it gives up on command 1 and sends command 2. The line then brings the
// echo of 2, and after it the answer to 1, which has no address in it to tell it from the
// answer to 2.
TEST_F(CloneRadioTest, ALateAnswerFollowsTheEchoOfTheNextCommand) {
  // Two blocks of differing pattern let the check tell the answer to 0x00000 from the one to
  // 0x00040.
  radio.setMemory(0, pattern(0x80, 3));
  radio.setTiming({.lateFrom = 1, .lateBy = 1000ms});
  const auto first = readCommand(0x00000);
  const auto second = readCommand(0x00040);
  port->send(first);
  ASSERT_EQ(textOf(port->receive(first.size(), 2000ms)), first);
  port->send(second); // the program's time-out is over: it moves on
  const std::string line = second + readAnswerOf(radio, 0x00000) + readAnswerOf(radio, 0x00040);
  EXPECT_EQ(textOf(port->receive(line.size(), 4000ms)), line);
}

// The constructor's value fills memory. setMemory at 0x1FFFF puts its second byte at 0x00000, and
// fillMemory overwrites everything.
TEST(CloneRadio, MemoryAccessorsFillPresetAndWrap) {
  CloneRadio radio(0xFF);
  EXPECT_EQ(radio.memory(0x1FFFE, 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
  radio.setMemory(0x1FFFF, {1, 2});
  EXPECT_EQ(radio.memory(0x1FFFF, 1), Bytes{1});
  EXPECT_EQ(radio.memory(0x00000, 1), Bytes{2});
  radio.fillMemory(0x00);
  EXPECT_EQ(radio.memory(0x1FFFF, 2), (Bytes{0, 0}));
}

// Pacing never lets a reply come faster than the wire; how close it keeps to the wire and what
// it costs is measured by the transfer benchmark, not here.
TEST(CloneRadio, PacedExchangesTakeWireTime) {
  CloneRadio radio;
  radio.setPacing(kWireBytesPerSecond);
  radio.start();
  RawPort port(radio.slavePath());
  constexpr int kReads = 8;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kReads; ++i) {
    port.send(readCommand(0x01200 + 64 * static_cast<std::uint32_t>(i)));
    ASSERT_EQ(port.receive(143, 2000ms).size(), 143u);
  }
  // Each read waits for the previous 143-byte reply, so the replies follow one another; the wall
  // time must exceed 95 % of their wire time.
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - t0;
  // The echo overlaps the command, so the reply's 143 bytes set the pace: 24.8 ms each.
  const double wire = kReads * 143.0 / kWireBytesPerSecond;
  EXPECT_GT(wall.count(), 0.95 * wire);
}

} // namespace
} // namespace sim
