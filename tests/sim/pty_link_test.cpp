#include "tests/sim/PtyLink.h"
#include "tests/sim/RawPort.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

using namespace std::chrono_literals;

namespace sim {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view s) {
  return {s.begin(), s.end()};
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
  // Its first byte read shows the rest has come in too (one write), however busy the host.
  EXPECT_EQ(link.readByte(1000ms), 'o');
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

// Pacing never lets bytes out faster than the wire; how close it keeps to the wire and what it
// costs is measured by the benchmarks, not here.
TEST(PtyLink, PacedWriteTakesWireTime) {
  for (const auto interval : {1000us, 4000us}) {
    SCOPED_TRACE(interval.count());
    PtyLink link;
    link.setPacing(kWireBytesPerSecond);
    link.setReleaseInterval(interval);
    EXPECT_EQ(link.pacing(), kWireBytesPerSecond);
    EXPECT_EQ(link.releaseInterval(), interval);
    RawPort port(link.slavePath());
    const std::vector<std::uint8_t> block(576, 0x55); // 100 ms on the wire
    const auto t0 = std::chrono::steady_clock::now();
    link.write(block);
    const auto wall = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(wall, 99ms); // the last byte leaves at its exact time, not a batch early
    EXPECT_EQ(port.receive(576, 1000ms).size(), 576u);
  }
}

// A radio whose clock is 1 % slow: what it sends takes 1/0.99 of the program's byte time, in
// batches and byte by byte alike; what the program sends still comes in at its own rate.
TEST(PtyLink, ASlowRadioClockStretchesWhatTheRadioSends) {
  PtyLink link;
  EXPECT_EQ(link.sentByteTime(), 0ns) << "unpaced";
  link.setPacing(kWireBytesPerSecond);
  const auto exact = link.sentByteTime();
  EXPECT_EQ(exact, 1'000'000'000ns / kWireBytesPerSecond);
  link.setRadioClock(0.99);
  EXPECT_EQ(link.radioClock(), 0.99);
  EXPECT_NEAR(static_cast<double>(link.sentByteTime().count()), exact.count() / 0.99, 1.0);
  // 576 bytes are 100 ms at the program's rate, 101.01 ms from this radio.
  RawPort port(link.slavePath());
  for (const bool byteByByte : {false, true}) {
    SCOPED_TRACE(byteByByte ? "byte by byte" : "in batches");
    link.setByteByByte(byteByByte);
    const auto t0 = std::chrono::steady_clock::now();
    link.write(std::vector<std::uint8_t>(576, 0x55));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 101ms);
    EXPECT_EQ(port.receive(576, 1000ms).size(), 576u);
  }
}

TEST(PtyLink, PacedInputArrivesNoFasterThanTheWireAndAnAnswerWaitsForIt) {
  PtyLink link;
  link.setPacing(kWireBytesPerSecond);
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
}

TEST(PtyLink, PacedAnswerAfterAPauseKeepsThePause) {
  PtyLink link;
  link.setPacing(kWireBytesPerSecond);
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
// out as if it had answered each byte the moment it arrived: the echo overlaps the command, 578
// byte times in all (100.3 ms), not 1,152. Here the echo is seen to start while the command is
// still arriving; the benchmarks measure how closely the whole keeps to the wire.
TEST(PtyLink, EchoOfAPacedCommandOverlapsIt) {
  for (const auto interval : {1000us, 4000us}) {
    SCOPED_TRACE(interval.count());
    PtyLink link;
    link.setPacing(kWireBytesPerSecond);
    link.setReleaseInterval(interval);
    RawPort port(link.slavePath());
    constexpr int kCommand = 2880; // 500 ms on the wire
    std::atomic<int> taken{0};
    std::thread radio([&] {
      for (int i = 0; i < kCommand; ++i) {
        const auto b = link.readByte(2000ms);
        if (!b)
          return;
        taken = i + 1;
        link.echo(&*b, 1);
      }
      link.write(bytesOf("OK"));
    });
    const auto t0 = std::chrono::steady_clock::now();
    port.send(std::vector<std::uint8_t>(kCommand, 0x41));
    const auto first = port.receive(1, 2000ms);
    const int takenAtFirstEcho = taken;
    const auto rest = port.receive(kCommand + 1, 4000ms);
    const auto wall = std::chrono::steady_clock::now() - t0;
    radio.join();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_LT(takenAtFirstEcho, kCommand / 2); // the echo began long before the command ended
    EXPECT_EQ(rest.size(), kCommand + 1u);
    EXPECT_EQ(std::vector<std::uint8_t>(rest.end() - 2, rest.end()), bytesOf("OK"));
    EXPECT_GE(wall, 500ms); // still no faster than the wire
  }
}

} // namespace
} // namespace sim
