#pragma once
// CloneRadio: a radio that speaks the clone protocol on the master side of a pseudo-terminal,
// in a thread of its own, over a 128 KiB memory that tests preset and inspect.
//
//   identification  "QX~QZ-K3E" CR                      -> echo, CR LF, "OK", CR LF  (16 bytes)
//   read            "QX~F" aaaaa "R" CR                  -> echo, CR LF, 128 hex digits of the
//                                                           64 bytes at a, CR LF    (143 bytes)
//   write           "QX~F" aaaaa "W" 2n hex digits CR    -> echo, CR LF, "OK", CR LF (L + 6)
//
// Every byte is echoed as it arrives, also while the radio is busy with an earlier command;
// the answer follows the CR after the command's processing time, behind any answer still
// pending (see AnswerQueue.h and setTiming). A command that is none of these gets its echo and
// no answer. Reads and writes past 0x1FFFF wrap to 0x00000. A byte that follows an
// identification's CR at once is echoed before the answer and starts no command (it is logged
// as the last byte of the identification's text).
//
// Faults are planned per exchange (one command up to its CR, unknown ones included); the plan
// is consulted when the first byte of a command arrives, or for a fault tied to an address
// when the command is complete.
//
// Usage: CloneRadio radio; radio.start(); the program opens radio.slavePath(); ...; radio.stop().

#include "tests/sim/AnswerQueue.h"
#include "tests/sim/PtyLink.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

enum class CloneCommandKind { Ident, Read, Write, Unknown };

// One command as the radio received it.
struct CloneCommand {
  CloneCommandKind kind = CloneCommandKind::Unknown;
  std::uint32_t address = 0;      // Read and Write
  std::vector<std::uint8_t> data; // Write: the bytes it carried
  std::string text;               // the bytes received, CR included
};

// What a command means; Unknown for anything that is not exactly one of the three frames
// (hex digits upper case, address 0x00000..0x1FFFF, a write carrying at least one byte).
CloneCommand parseCloneCommand(std::string_view text);

enum class CloneFaultKind {
  None,
  Silence,    // neither echo nor answer
  ShortReply, // the last `bytes` bytes of the answer are left out (the echo has gone already)
  ExtraByte,  // one byte more after the answer
  WrongByte,  // `bytes` = 0: the first, 1: the second of "OK" (reads: of CR LF) is wrong
  LateTail,   // all but the last `bytes` bytes, then a pause of `delay` (the radio reads nothing
              // meanwhile), then the rest
  DataChar,   // read replies: data digit number `bytes` (0..127) becomes `replacement`
  LateReply,  // the whole reply (what of the echo has not gone yet, and the answer) after `delay`
              // (the radio reads nothing meanwhile)
  SplitAnswer, // the first `bytes` bytes of the answer, then after `delay` the rest; the radio
               // goes on reading and echoing meanwhile, so a command sent before the rest has
               // its echo ahead of it
  HeadThenWhole, // the first `bytes` bytes of the answer, then after `delay` the whole answer
                 // again; the radio goes on reading and echoing meanwhile
};

struct CloneFault {
  CloneFaultKind kind = CloneFaultKind::None;
  std::size_t bytes = 0;
  std::chrono::milliseconds delay{0};
  char replacement = 0;

  static CloneFault silence() { return {CloneFaultKind::Silence, 0, {}, 0}; }
  static CloneFault shortReply(std::size_t dropped = 1) {
    return {CloneFaultKind::ShortReply, dropped, {}, 0};
  }
  static CloneFault extraByte() { return {CloneFaultKind::ExtraByte, 0, {}, 0}; }
  static CloneFault wrongByte(std::size_t which = 0) {
    return {CloneFaultKind::WrongByte, which, {}, 0};
  }
  static CloneFault lateTail(std::chrono::milliseconds delay, std::size_t heldBack = 1) {
    return {CloneFaultKind::LateTail, heldBack, delay, 0};
  }
  // A read reply whose data digit `digit` (0 = the first of the 128) reads `replacement`, for
  // example a lower-case letter, a blank or "G". Answers without data go out unchanged.
  static CloneFault dataChar(std::size_t digit, char replacement) {
    return {CloneFaultKind::DataChar, digit, {}, replacement};
  }
  // The radio answers only `delay` after the command is complete; meanwhile it reads nothing.
  // Tied to an address (failAddress) it holds back the whole echo of a command sent in one piece.
  // A real radio echoes at once and only its answer is late: for that, see setTiming.
  static CloneFault lateReply(std::chrono::milliseconds delay) {
    return {CloneFaultKind::LateReply, 0, delay, 0};
  }
  static CloneFault splitAnswer(std::size_t head, std::chrono::milliseconds restAfter) {
    return {CloneFaultKind::SplitAnswer, head, restAfter, 0};
  }
  static CloneFault headThenWhole(std::size_t head, std::chrono::milliseconds wholeAfter) {
    return {CloneFaultKind::HeadThenWhole, head, wholeAfter, 0};
  }
};

struct CloneCounters {
  std::uint64_t exchanges = 0; // commands received up to their CR, unknown ones included
  std::uint64_t idents = 0;
  std::uint64_t reads = 0;
  std::uint64_t writes = 0;
  std::uint64_t unknown = 0;
  std::uint64_t faulted = 0; // exchanges that got a fault or silence instead of a good reply
  std::uint64_t late = 0;    // answers made late by the timing (setTiming)
};

class CloneRadio {
public:
  static constexpr std::uint32_t kMemorySize = 0x20000;

  explicit CloneRadio(std::uint8_t fill = 0x00); // throws std::runtime_error without a pty
  ~CloneRadio();                                 // stops the radio
  CloneRadio(const CloneRadio &) = delete;
  CloneRadio &operator=(const CloneRadio &) = delete;

  void start();
  void stop();

  const std::string &slavePath() const;
  PtyLink &link();
  // 0 = unpaced; kWireBytesPerSecond = the real wire. A radio clock off its rate:
  //   radio.link().setRadioClock(0.99);  // what the radio sends takes 1 % longer
  void setPacing(int bytesPerSecond);

  // Memory (thread-safe). Addresses wrap past the end.
  void setMemory(std::uint32_t address, const std::vector<std::uint8_t> &bytes);
  std::vector<std::uint8_t> memory(std::uint32_t address, std::size_t length) const;
  void fillMemory(std::uint8_t value);

  // Faults (thread-safe). The next `exchanges` exchanges get `fault`; replaces an earlier plan.
  void failNext(int exchanges, CloneFault fault);
  // The next `exchanges` reads or writes of exactly `address` get `fault`, whatever comes in
  // between; rules for several addresses can stand at once. Such a fault is chosen when the
  // command is complete, so a silence here withholds the answer and whatever of the echo has
  // not gone out yet (all of it when the command arrived in one piece, as the programs send
  // it). It takes precedence over failNext for that exchange.
  void failAddress(std::uint32_t address, int exchanges, CloneFault fault);
  // The next `exchanges` exchanges are served (with the planned faults), then the radio is
  // silent until clearFaults().
  void stopAnsweringAfter(int exchanges);
  void clearFaults(); // forgets every planned fault and rule

  // When the answers come (thread-safe): a processing time before every answer, and late
  // answers, while every byte is still echoed the moment it arrives. Counts the answered
  // commands (identifications, reads and writes that get an answer) from 1 anew; see
  // AnswerTiming for the fields. clearFaults() leaves the timing alone.
  //   radio.setTiming({.processing = 5ms});                            // every answer
  //   radio.setTiming({.lateFrom = 3, .lateBy = 1200ms});             // the 3rd command's
  //   radio.setTiming({.lateEvery = 50, .lateBy = 1200ms});           // the 50th, 100th, ...
  void setTiming(const AnswerTiming &timing);
  AnswerTiming timing() const;

  // Log and counters (thread-safe).
  std::vector<CloneCommand> commands() const;
  CloneCounters counters() const;
  void clearLog(); // forgets the commands and zeroes the counters
  // Waits until at least `count` commands are in the log; false on time-out.
  bool waitForCommands(std::size_t count, std::chrono::milliseconds timeout) const;

private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

} // namespace sim
