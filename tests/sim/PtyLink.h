#pragma once
// PtyLink: the radio's end of a serial cable, as the master side of a pseudo-terminal.
// The programs open the slave side (slavePath(), or a "COMn" link made by linkAs) through
// their real serial code. The link keeps a slave descriptor of its own open, so the master
// never sees a hang-up while the program has its port closed.
//
// Pacing models the wire: at bytesPerSecond > 0 every byte the program sends becomes available
// to the radio no earlier than one byte time after the previous one, and every byte the radio
// writes leaves no earlier than one byte time after the previous one (kWireBytesPerSecond is
// the real wire). At 0 everything moves at once. The radio's own clock may run off its rate
// (setRadioClock): then what the radio sends takes longer, or shorter, than the program reckons.
//
// Paced bytes move in batches on a grid of releaseInterval() so neither end wakes per byte;
// the radio sees its input up to one interval late, and writes count their wire time from
// when the input really came in, so a reply still ends at its exact wire time. The program
// should discard what arrived while its port was closed, as a real port does: the link keeps
// such bytes in the pseudo-terminal.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// The serial line the programs use: 57,600 baud, 8N1, ten bits on the wire per byte.
inline constexpr int kWireBytesPerSecond = 5760;

class PtyLink {
public:
  PtyLink(); // throws std::runtime_error when no pseudo-terminal can be made
  ~PtyLink();
  PtyLink(const PtyLink &) = delete;
  PtyLink &operator=(const PtyLink &) = delete;

  const std::string &slavePath() const;
  // Makes a symbolic link at linkPath to the slave (replacing an old link); removed again by
  // the destructor.
  void linkAs(const std::string &linkPath);

  void setPacing(int bytesPerSecond);
  int pacing() const;
  // Paced bytes are handed over in batches on a grid of this interval (default 1 ms, at least
  // 0.1 ms); the last byte of a write still leaves at its exact time. A longer interval costs
  // both ends fewer wake-ups.
  void setReleaseInterval(std::chrono::microseconds interval);
  std::chrono::microseconds releaseInterval() const;
  // The radio's clock runs at `ratio` of its nominal rate, so every byte it sends (echo and
  // answer, in batches or byte by byte) takes 1/ratio byte times; what the program sends still
  // comes in at the program's rate. 1 (the default) is an exact clock.
  //   link.setRadioClock(0.99);  // 1 % slow: 57,024 baud where the program reckons 57,600
  void setRadioClock(double ratio);
  double radioClock() const;
  // How long one byte the radio sends takes on the wire; zero when unpaced.
  std::chrono::nanoseconds sentByteTime() const;
  // Byte by byte: paced bytes are handed over one at a time, each at its own wire time, as a
  // cable whose adapter passes on every byte at once (the program may see every byte alone).
  // Off by default (batches on the release grid).
  void setByteByByte(bool on);
  bool byteByByte() const;

  // The next byte from the program, waiting at most `timeout`; nothing on time-out or stop().
  std::optional<std::uint8_t> readByte(std::chrono::milliseconds timeout);
  // The same, waiting no later than `deadline`.
  std::optional<std::uint8_t> readByteUntil(std::chrono::steady_clock::time_point deadline);
  // Waits until `deadline` without reading; false when stop() ended the wait.
  bool sleepUntil(std::chrono::steady_clock::time_point deadline);
  // Sends bytes to the program, paced when pacing is on (blocks for the wire time). Paced, the
  // first byte goes on the wire only once the last byte read has come in.
  void write(const std::vector<std::uint8_t> &bytes);
  void write(const std::uint8_t *bytes, std::size_t n);
  // Sends bytes that echo, one for one, the last n bytes read: paced, each may leave one byte
  // time after the byte it echoes came in, so an echo overlaps the command as on the wire.
  void echo(const std::uint8_t *bytes, std::size_t n);
  // Drops what the program has sent and the radio has not read yet.
  void discardInput();

  // Makes a blocked readByte return at once; later reads return nothing.
  void stop();
  bool stopped() const;

  // The far end hangs up, as a cable pulled out: once `bytes` more bytes have gone to the
  // program (0: before the next byte the radio would send), and `after` later, the master side
  // closes. The program's port then reports a hang-up, its device disappears (an opening fails)
  // and the radio is stopped: nothing more is read or sent.
  //   link.hangUpAfter(0);                 // before the echo of the next command
  //   link.hangUpAfter(11 + 2);            // 2 bytes into the answer to an 11-byte command
  //   link.hangUpAfter(11, 1500ms);        // the echo, then silence, then the hang-up
  void hangUpAfter(std::size_t bytes, std::chrono::milliseconds after = {});
  // Hangs up now.
  void hangUp();
  bool hungUp() const;

  // Totals over the life of the link, for benchmarks.
  std::uint64_t bytesFromProgram() const;
  std::uint64_t bytesToProgram() const;

private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

} // namespace sim
