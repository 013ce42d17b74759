// The simulated boot loader on its own, driven through the slave side of its pseudo-terminal.
#include "tests/sim/BootLoaderRadio.h"
#include "tests/sim/PtyLink.h"
#include "tests/sim/RawPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Radio = sim::BootLoaderRadio;

Bytes text(const std::string &s) {
  return {s.begin(), s.end()};
}

// A 1,032-byte frame: FF FE, two letters, payload, sum of bytes 2..1030.
Bytes frame(const std::string &letters, const Bytes &payload) {
  Bytes f(1032, 0xFF);
  f[1] = 0xFE;
  f[2] = letters[0];
  f[3] = letters[1];
  std::copy(payload.begin(), payload.end(), f.begin() + 4);
  unsigned sum = 0;
  for (int i = 2; i <= 1030; ++i)
    sum += f[i];
  f[1031] = sum & 0xFF;
  return f;
}

Bytes programFrame(std::uint32_t address, std::uint8_t fill) {
  Bytes p(3 + 1024, fill);
  p[0] = address >> 16;
  p[1] = (address >> 8) & 0xFF;
  p[2] = address & 0xFF;
  return frame("PG", p);
}

// What the radio sends back for `sent`: up to `n` bytes, or less when the line falls quiet. The
// quiet is far longer than a busy host can hold up the radio's thread, so a reply is never cut;
// only the replies that are short by design wait it out.
Bytes exchange(sim::RawPort &port, const Bytes &sent, std::size_t n) {
  port.send(sent);
  return port.receiveUntilQuiet(std::chrono::milliseconds(1500), n);
}

Bytes tail(const Bytes &b, std::size_t n) {
  return Bytes(b.end() - std::min(n, b.size()), b.end());
}

struct BootRadioTest : ::testing::Test {
  sim::PtyLink link;
  Radio radio{link};
  sim::RawPort port{link.slavePath()};
};

TEST_F(BootRadioTest, TextCommandsEchoThenAnswer) {
  struct Case {
    std::string status;
    std::string sent;
    std::size_t length;
    std::string answer;
  };
  const Case cases[] = {
      {"OK", "QX~QZ-K3E\r", 16, "\r\nOK\r\n"}, {"RE", "QX~QZ-K3E\r", 16, "\r\nRE\r\n"},
      {"NG", "QX~QZ-K3E\r", 16, "\r\nNG\r\n"}, {"OK", "QX~FLASH\r", 13, "CT\r\n"},
      {"OK", "QX~P123\r", 14, "\r\n03\r\n"},
  };
  for (const auto &c : cases) {
    Radio::Faults f;
    f.identStatus = c.status;
    radio.setFaults(f);
    const Bytes reply = exchange(port, text(c.sent), c.length);
    EXPECT_EQ(reply, text(c.sent + c.answer)) << c.sent << c.status;
  }
  EXPECT_TRUE(radio.flashMode());
  const auto log = radio.received();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0].kind, Radio::Kind::Ident);
  EXPECT_EQ(log[3].kind, Radio::Kind::Connect);
  EXPECT_EQ(log[4].kind, Radio::Kind::Pin);
}

TEST_F(BootRadioTest, EraseProgramAndEndChangeTheFlash) {
  Bytes old(Radio::kFlashSize, 0x00);
  radio.setFlash(old);
  // Erase the lowest 64 KiB block only.
  Bytes list(36, 0xFF);
  const Bytes top = {0x00, 0x0C, 0xFF, 0xFE};
  std::copy(top.begin(), top.end(), list.begin());
  EXPECT_EQ(tail(exchange(port, frame("BE", list), 1036), 4), text("BE\r\n"));
  auto mem = radio.flash();
  EXPECT_EQ(mem[0], 0xFF);
  EXPECT_EQ(mem[0xFFFF], 0xFF);
  EXPECT_EQ(mem[0x10000], 0x00);

  const Bytes reply = exchange(port, programFrame(0xC0400, 0x5A), 1036);
  ASSERT_EQ(reply.size(), 1036u);
  EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 1032), programFrame(0xC0400, 0x5A));
  EXPECT_EQ(tail(reply, 4), text("PG\r\n"));
  // Programming only clears bits: a block that was not erased keeps its zeros.
  EXPECT_EQ(tail(exchange(port, programFrame(0xD0000, 0x5A), 1036), 4), text("PG\r\n"));
  mem = radio.flash();
  EXPECT_EQ(mem[0x400], 0x5A);
  EXPECT_EQ(mem[0x7FF], 0x5A);
  EXPECT_EQ(mem[0x800], 0xFF);
  EXPECT_EQ(mem[0x10000], 0x00);

  Bytes bad = frame("ED", {});
  bad[1031] ^= 1;
  EXPECT_EQ(tail(exchange(port, bad, 1036), 4), text("NG\r\n"));
  EXPECT_EQ(tail(exchange(port, frame("ED", {}), 1036), 4), text("ED\r\n"));
  const auto pg = radio.frames("PG");
  ASSERT_EQ(pg.size(), 2u);
  EXPECT_EQ(pg[0].address, 0xC0400u);
  EXPECT_FALSE(radio.frames("ED")[0].sumOk);
}

TEST_F(BootRadioTest, Faults) {
  Radio::Faults f;
  f.refusals = 2;
  f.refuseAddress = 0xC0800;
  radio.setFaults(f);
  EXPECT_EQ(tail(exchange(port, programFrame(0xC0400, 0), 1036), 4), text("PG\r\n"));
  EXPECT_EQ(tail(exchange(port, programFrame(0xC0800, 0), 1036), 4), text("NG\r\n"));
  EXPECT_EQ(tail(exchange(port, programFrame(0xC0800, 0), 1036), 4), text("NG\r\n"));
  EXPECT_EQ(tail(exchange(port, programFrame(0xC0800, 0), 1036), 4), text("PG\r\n"));

  f = {};
  f.eraseAnswer = "OK";
  radio.setFaults(f);
  EXPECT_EQ(tail(exchange(port, frame("BE", {}), 1036), 4), text("OK\r\n"));

  // An unanswered frame is echoed whole; the next one is answered again.
  f = {};
  f.unanswered = 1;
  f.refuseCommand = "ED";
  radio.setFaults(f);
  EXPECT_EQ(exchange(port, frame("ED", {}), 1036).size(), 1032u);
  EXPECT_EQ(tail(exchange(port, frame("ED", {}), 1036), 4), text("ED\r\n"));

  f = {};
  f.frameEchoLimit = 512;
  radio.setFaults(f);
  EXPECT_EQ(exchange(port, frame("ED", {}), 1036).size(), 512u);

  f = {};
  f.silent = true;
  radio.setFaults(f);
  EXPECT_TRUE(exchange(port, text("QX~QZ-K3E\r"), 16).empty());

  f = {};
  f.answerDelay = std::chrono::milliseconds(300);
  radio.setFaults(f);
  const auto sent = std::chrono::steady_clock::now();
  port.send(text("QX~FLASH\r"));
  EXPECT_EQ(port.receive(9, std::chrono::seconds(2)), text("QX~FLASH\r"));
  EXPECT_EQ(port.receive(4, std::chrono::seconds(2)), text("CT\r\n"));
  EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(300));
}

TEST_F(BootRadioTest, ARefusedFrameLeavesItsBlockUnprogrammed) {
  constexpr std::uint32_t kRefused = 0xC9800;
  Radio::Faults f;
  f.refusals = 1;
  f.refuseAddress = kRefused;
  radio.setFaults(f);
  const auto blockOf = [&](std::uint32_t a) {
    const auto mem = radio.flash();
    const auto from = mem.begin() + (a - Radio::kFlashBase);
    return Bytes(from, from + 1024);
  };
  EXPECT_EQ(tail(exchange(port, programFrame(kRefused - 0x400, 0x11), 1036), 4), text("PG\r\n"));
  EXPECT_EQ(tail(exchange(port, programFrame(kRefused, 0x22), 1036), 4), text("NG\r\n"));
  EXPECT_EQ(blockOf(kRefused), Bytes(1024, 0xFF));
  EXPECT_EQ(blockOf(kRefused - 0x400), Bytes(1024, 0x11));
  // Sent again, the frame is programmed.
  EXPECT_EQ(tail(exchange(port, programFrame(kRefused, 0x22), 1036), 4), text("PG\r\n"));
  EXPECT_EQ(blockOf(kRefused), Bytes(1024, 0x22));
}

TEST_F(BootRadioTest, EveryAnswerWaitsTheProcessingTime) {
  constexpr auto kProcessing = std::chrono::milliseconds(150);
  radio.setTiming({.processing = kProcessing});
  const Bytes sent[] = {text("QX~FLASH\r"), programFrame(0xC0400, 0x5A)};
  for (const auto &command : sent) {
    const auto t0 = std::chrono::steady_clock::now();
    port.send(command);
    EXPECT_EQ(port.receive(command.size(), std::chrono::milliseconds(2000)), command);
    EXPECT_EQ(port.receive(4, std::chrono::milliseconds(2000)).size(), 4u);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, kProcessing);
  }
}

// The program gives up on a frame and sends the next one: the echo of that one comes first, then
// the late answer to the first, then the answer to the second; "PG" and "NG" carry no address.
TEST_F(BootRadioTest, ALateAnswerFollowsTheEchoOfTheNextFrame) {
  radio.setTiming({.lateFrom = 1, .lateBy = std::chrono::milliseconds(1000)});
  Radio::Faults f;
  f.refusals = 1;
  f.refuseAddress = 0xC0800;
  radio.setFaults(f);
  const Bytes first = programFrame(0xC0400, 0x5A);
  const Bytes second = programFrame(0xC0800, 0x5A);
  port.send(first);
  ASSERT_EQ(port.receive(first.size(), std::chrono::milliseconds(2000)), first);
  port.send(second);
  Bytes line = second;
  for (const char *answer : {"PG\r\n", "NG\r\n"})
    line.insert(line.end(), answer, answer + 4);
  EXPECT_EQ(port.receive(line.size(), std::chrono::milliseconds(4000)), line);
  const auto pg = radio.frames("PG");
  ASSERT_EQ(pg.size(), 2u);
  EXPECT_TRUE(pg[0].late);
  EXPECT_FALSE(pg[1].late);
  EXPECT_EQ(radio.flash()[0x800], 0xFF) << "the refused frame was programmed";
}

// One answer goes astray (dropped, split, its first bytes and then all of it again) while the
// loader goes on echoing and answers what follows behind it; answers one byte short from a
// command on.
TEST_F(BootRadioTest, OddAnswers) {
  using std::chrono::milliseconds;
  const Bytes ident = text("QX~QZ-K3E\r");
  const Bytes connect = text("QX~FLASH\r");
  const auto cat = [](Bytes a, const std::string &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  Radio::Faults f;
  f.oddAnswerAt = 2;
  radio.setFaults(f);
  EXPECT_EQ(exchange(port, ident, 16), cat(ident, "\r\nOK\r\n"));
  port.send(connect);
  EXPECT_EQ(port.receive(13, milliseconds(300)), connect);
  EXPECT_EQ(exchange(port, connect, 13), cat(connect, "CT\r\n"));

  const struct {
    Radio::OddAnswer odd;
    const char *later; // what follows the next command's echo
  } cases[] = {{Radio::OddAnswer::Split, "OK\r\nCT\r\n"},
               {Radio::OddAnswer::HeadThenWhole, "\r\nOK\r\nCT\r\n"}};
  for (const auto &c : cases) {
    f = {};
    f.oddAnswerAt = 1;
    f.oddAnswer = c.odd;
    f.oddHead = 2;
    f.oddDelay = milliseconds(1000); // far more than the test takes to send the next command
    radio.setFaults(f);
    port.send(ident);
    EXPECT_EQ(port.receive(ident.size() + 2, milliseconds(2000)), cat(ident, "\r\n"));
    port.send(connect);
    const std::string later = c.later;
    EXPECT_EQ(port.receive(connect.size() + later.size(), milliseconds(4000)), cat(connect, later));
  }

  f = {};
  f.shortFrom = 2;
  radio.setFaults(f);
  EXPECT_EQ(exchange(port, ident, 16), cat(ident, "\r\nOK\r\n"));
  port.send(connect);
  EXPECT_EQ(port.receive(12, milliseconds(2000)), cat(connect, "CT\r"));
  EXPECT_EQ(radio.received().back().answer, "CT\r");
}

TEST_F(BootRadioTest, TextModeRecords) {
  EXPECT_EQ(tail(exchange(port, text("QX~E\r"), 25), 20).size(), 20u);
  Bytes erase(20, 0);
  erase[0] = erase[1] = 1;
  erase[2] = '\r';
  erase[3] = '\n';
  Bytes reply = exchange(port, erase, 40);
  ASSERT_EQ(reply.size(), 40u);
  EXPECT_EQ(Bytes(reply.begin() + 20, reply.begin() + 24), text("OK\r\n"));
  Bytes line(20, 0x33);
  line[0] = 0x0C;
  reply = exchange(port, line, 40);
  EXPECT_EQ(tail(reply, 20), line);

  EXPECT_EQ(exchange(port, text("FL\r"), 23).size(), 23u);
  Bytes framed = text("CL~");
  framed.insert(framed.end(), erase.begin(), erase.end());
  reply = exchange(port, framed, 43);
  ASSERT_EQ(reply.size(), 43u);
  EXPECT_EQ(Bytes(reply.begin() + 23, reply.begin() + 27), text("OK\r\n"));
  EXPECT_EQ(radio.received().back().kind, Radio::Kind::TextRecord);
}

} // namespace
