#include "tests/sim/PtyLink.h"
#include "tests/sim/RawPort.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/resource.h>
#include <thread>

using namespace std::chrono_literals;

namespace sim {
namespace {

constexpr int kWireRate = 5760; // 57,600 baud, 8N1

std::vector<std::uint8_t> bytesOf(std::string_view s) {
  return {s.begin(), s.end()};
}

double cpuSeconds() {
  rusage ru{};
  ::getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

TEST(PtyLink, MovesBytesBothWaysAndCountsThem) {
  PtyLink link;
  RawPort port(link.slavePath());
  port.send("QX~");
  EXPECT_EQ(link.readByte(1000ms), 'Q');
  EXPECT_EQ(link.readByte(1000ms), 'X');
  EXPECT_EQ(link.readByte(1000ms), '~');
  EXPECT_EQ(link.readByte(10ms), std::nullopt);

  link.write(bytesOf("OK\r\n"));
  EXPECT_EQ(port.receive(4, 1000ms), bytesOf("OK\r\n"));
  EXPECT_EQ(link.bytesFromProgram(), 3u);
  EXPECT_EQ(link.bytesToProgram(), 4u);
}

TEST(PtyLink, SurvivesTheProgramClosingAndReopeningItsPort) {
  PtyLink link;
  {
    RawPort port(link.slavePath());
    port.send("A");
    EXPECT_EQ(link.readByte(1000ms), 'A');
  }
  // No program holds the port now: the link still waits quietly instead of seeing a hang-up.
  EXPECT_EQ(link.readByte(20ms), std::nullopt);
  link.write(bytesOf("x")); // must not fail or block with nobody listening
  RawPort again(link.slavePath());
  again.send("B");
  EXPECT_EQ(link.readByte(1000ms), 'B');
}

TEST(PtyLink, DiscardInputDropsWhatWasNotReadYet) {
  PtyLink link;
  RawPort port(link.slavePath());
  port.send("old");
  std::this_thread::sleep_for(20ms);
  link.discardInput();
  port.send("n");
  EXPECT_EQ(link.readByte(1000ms), 'n');
}

TEST(PtyLink, StopWakesABlockedReader) {
  PtyLink link;
  std::optional<std::uint8_t> got = 0;
  std::thread reader([&] { got = link.readByte(60'000ms); });
  std::this_thread::sleep_for(20ms);
  link.stop();
  reader.join();
  EXPECT_EQ(got, std::nullopt);
  EXPECT_TRUE(link.stopped());
}

TEST(PtyLink, LinkAsMakesAndRemovesTheComLink) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("ptylink_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto com = (dir / "COM3").string();
  {
    PtyLink stale; // an old link from an earlier run is replaced
    stale.linkAs(com);
    PtyLink link;
    link.linkAs(com);
    EXPECT_EQ(std::filesystem::read_symlink(com).string(), link.slavePath());
    RawPort port(com);
    port.send("Z");
    EXPECT_EQ(link.readByte(1000ms), 'Z');
  } // `stale` leaves a link that is no longer its own alone; `link` removes its own
  EXPECT_FALSE(std::filesystem::is_symlink(com));
  std::filesystem::remove_all(dir);
}

// Pacing: generous bounds only; the benchmark measures precisely.
TEST(PtyLink, PacedWriteTakesWireTimeWithLittleCpu) {
  for (const auto interval : {1000us, 4000us}) {
    SCOPED_TRACE(interval.count());
    PtyLink link;
    link.setPacing(kWireRate);
    link.setReleaseInterval(interval);
    EXPECT_EQ(link.pacing(), kWireRate);
    EXPECT_EQ(link.releaseInterval(), interval);
    RawPort port(link.slavePath());
    const std::vector<std::uint8_t> block(576, 0x55); // 100 ms on the wire
    const auto cpu0 = cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    link.write(block);
    const auto wall = std::chrono::steady_clock::now() - t0;
    const auto cpu = cpuSeconds() - cpu0;
    EXPECT_GE(wall, 99ms); // the last byte leaves at its exact time, not a batch early
    EXPECT_LT(wall, 400ms);
    EXPECT_LT(cpu, 0.05); // far below the 100 ms of wall time
    EXPECT_EQ(port.receive(576, 1000ms).size(), 576u);
  }
}

TEST(PtyLink, PacedInputArrivesNoFasterThanTheWireAndAnAnswerWaitsForIt) {
  PtyLink link;
  link.setPacing(kWireRate);
  RawPort port(link.slavePath());
  const auto t0 = std::chrono::steady_clock::now();
  port.send(std::vector<std::uint8_t>(288, 0x41)); // 50 ms on the wire
  int n = 0;
  while (n < 288 && link.readByte(1000ms))
    ++n;
  EXPECT_EQ(n, 288);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 45ms);
  link.write(bytesOf("K"));
  EXPECT_EQ(port.receive(1, 1000ms).size(), 1u);
  const auto wall = std::chrono::steady_clock::now() - t0;
  EXPECT_GE(wall, 50ms); // 289 byte times
  EXPECT_LT(wall, 400ms);
}

TEST(PtyLink, PacedAnswerAfterAPauseKeepsThePause) {
  PtyLink link;
  link.setPacing(kWireRate);
  RawPort port(link.slavePath());
  const auto t0 = std::chrono::steady_clock::now();
  port.send("?");
  ASSERT_TRUE(link.readByte(1000ms));
  std::this_thread::sleep_for(100ms);
  link.write(bytesOf("!"));
  EXPECT_EQ(port.receive(1, 1000ms).size(), 1u);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 100ms);
}

// The radio sees paced input in batches, yet an echo and an answer that follow at once come
// out as if it had answered each byte the moment it arrived.
TEST(PtyLink, EchoAndAnswerOfAPacedCommandKeepUpWithTheWire) {
  for (const auto interval : {1000us, 4000us}) {
    SCOPED_TRACE(interval.count());
    PtyLink link;
    link.setPacing(kWireRate);
    link.setReleaseInterval(interval);
    RawPort port(link.slavePath());
    constexpr int kCommand = 575;
    std::thread radio([&] {
      for (int i = 0; i < kCommand; ++i) {
        const auto b = link.readByte(1000ms);
        if (!b)
          return;
        link.echo(&*b, 1);
      }
      link.write(bytesOf("OK"));
    });
    const auto t0 = std::chrono::steady_clock::now();
    port.send(std::vector<std::uint8_t>(kCommand, 0x41));
    const auto reply = port.receive(kCommand + 2, 2000ms);
    const auto wall = std::chrono::steady_clock::now() - t0;
    radio.join();
    EXPECT_EQ(reply.size(), kCommand + 2u);
    // The echo overlaps the command: 578 byte times in all (100.3 ms), not 1,152.
    EXPECT_GE(wall, 99ms);
    EXPECT_LT(wall, 180ms);
  }
}

} // namespace
} // namespace sim
