#pragma once
// BootLoaderRadio: the radio's boot loader at the far end of a PtyLink, in a thread of its own.
//
// It echoes every byte as it arrives, also while it is busy with an earlier command, and
// answers each command after its processing time, behind any answer still pending (see
// AnswerQueue.h and setTiming):
//   "QX~QZ-K3E" CR            -> CR LF, status letters ("OK", "RE" or "NG"), CR LF
//   "QX~FLASH" CR             -> "CT" CR LF              (enters flash mode)
//   "QX~E" CR / "FL" CR       -> "OK" CR LF + 16 filler bytes (enters text mode 0 / 1)
//   "QX~P" pin digit CR       -> CR LF, two answer characters, CR LF
//   1,032-byte frame FF FE .. -> "BE" / "PG" / "ED" CR LF ("NG" CR LF when the sum is wrong)
//   20-byte text record       -> a copy of a line record, or "OK" CR LF + 16 filler bytes
//   "CL~" + 20-byte record    -> the same, for text mode 1
// It keeps the flash 0xC0000..0xFFFFF: "BE" erases the listed blocks to 0xFF, "PG" programs a
// block the way NOR flash does (a written bit can only go from 1 to 0), so a block programmed
// without an erase shows it; a refused frame ("NG") is not programmed. Every command and frame
// it receives is recorded.
//
// Standard C++ and POSIX only, so it can also run in a child process of a benchmark.

#include "tests/sim/AnswerQueue.h"
#include "tests/sim/PtyLink.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sim {

class BootLoaderRadio {
public:
  static constexpr std::uint32_t kFlashBase = 0xC0000;
  static constexpr std::uint32_t kFlashSize = 0x40000;
  static constexpr std::size_t kFrameSize = 1032;
  static constexpr std::size_t kTextRecordSize = 20;

  // What arrived, in order.
  enum class Kind {
    Ident,       // "QX~QZ-K3E" CR
    Connect,     // "QX~FLASH" CR
    ConnectText, // "QX~E" CR (mode 0) or "FL" CR (mode 1)
    Pin,         // "QX~P..." CR
    OtherText,   // any other CR-terminated text
    Frame,       // a 1,032-byte binary frame
    TextRecord,  // a 20-byte text-mode record (bare or behind "CL~")
  };
  struct Received {
    Kind kind;
    std::vector<std::uint8_t> bytes; // as received, the "CL~" prefix included
    std::string command;             // "BE"/"PG"/"ED" for frames, empty otherwise
    std::uint32_t address = 0;       // "PG": the block's flash address
    bool sumOk = true;               // frames: the sum byte matched
    std::string answer;              // the answer letters sent (empty: none)
    bool late = false;               // the timing made its answer late (setTiming)
  };

  // What becomes of one answer (Faults::oddAnswerAt).
  enum class OddAnswer {
    Dropped,       // never sent: the command is echoed and that is all
    Split,         // its first `oddHead` bytes at once, the rest `oddDelay` after them
    HeadThenWhole, // its first `oddHead` bytes at once, the whole answer again `oddDelay` after
                   // them
  };

  // Misbehaviour on demand. Answers are two letters; an empty answer means none at all.
  struct Faults {
    bool silent = false;            // no echo, no answer
    std::string identStatus = "OK"; // status letters of the identification
    std::string connectAnswer = "CT";
    std::string eraseAnswer = "BE";
    std::string programAnswer = "PG";
    std::string endAnswer = "ED";
    std::string textAnswer = "OK"; // answer to ERASE, END and OK text records
    std::string pinAnswer = "03";
    int frameEchoLimit = -1; // >= 0: echo only that many bytes of a frame, no answer
    // The next n frames of `refuseCommand` are answered "NG" and change nothing: a refused
    // "PG" leaves its block of the flash as it was.
    //   f.refusals = 1; f.refuseAddress = 0xC9800;  // the first "PG" for 0xC9800 gets "NG"
    int refusals = 0;
    int unanswered = 0; // the next n frames of `refuseCommand` are echoed, not answered
    std::string refuseCommand = "PG";
    std::optional<std::uint32_t> refuseAddress; // only "PG" frames for this block address
                                                // (refusals and unanswered frames)
    // A loader that stops answering: at -1 it answers everything; at n >= 0 it answers n more
    // commands and frames, and from then on echoes every one whole and answers none.
    //   f.answersLeft = 5;  // in fwload's Start: the identification, "QX~FLASH", "BE" and two
    //                       // "PG" frames are answered, the third "PG" frame and all after not
    int answersLeft = -1;
    // A late answer that stalls the loader: it reads and echoes nothing until the answer is
    // out. A real loader echoes at once and only its answer is late: for that, see setTiming.
    std::chrono::milliseconds answerDelay{0};
    int lateAnswers = -1;    // ... for the next n answers (-1: every one)
    std::string lateCommand; // ... to frames with these letters ("": any)
    // One answer goes astray: that of the n-th command or frame taken in, counted from 1 since
    // the faults were set (0: none). The loader did what the command asks and echoed it whole;
    // while the late part of that answer waits, it goes on reading and echoing, and answers what
    // follows behind it.
    //   f.oddAnswerAt = 5;  // in fwload's Start: the second "PG" frame's answer is dropped
    //   f.oddAnswerAt = 5; f.oddAnswer = OddAnswer::Split; f.oddHead = 2; f.oddDelay = 900ms;
    int oddAnswerAt = 0;
    OddAnswer oddAnswer = OddAnswer::Dropped;
    std::size_t oddHead = 0;
    std::chrono::milliseconds oddDelay{0};
    // From the n-th command or frame taken in on (counted as above; 0: never), every answer
    // lacks its last byte.
    int shortFrom = 0;
  };

  // The radio takes over `link` (it must outlive the radio) and starts its thread.
  explicit BootLoaderRadio(PtyLink &link);
  ~BootLoaderRadio(); // stops the thread
  BootLoaderRadio(const BootLoaderRadio &) = delete;
  BootLoaderRadio &operator=(const BootLoaderRadio &) = delete;

  void setFaults(const Faults &f);
  Faults faults() const;

  // When the answers come (thread-safe): a processing time before every answer, and late
  // answers, while every byte is still echoed the moment it arrives. Counts the answered
  // commands and frames from 1 anew (in fwload's firmware write the identification, "QX~FLASH"
  // and "BE" are 1 to 3, the first "PG" 4); see AnswerTiming for the fields. setFaults() leaves
  // the timing alone. A radio clock off its rate: link.setRadioClock (PtyLink.h).
  //   radio.setTiming({.processing = 20ms});                 // every answer
  //   radio.setTiming({.lateFrom = 5, .lateBy = 5100ms});   // the answer to the 2nd "PG"
  void setTiming(const AnswerTiming &timing);
  AnswerTiming timing() const;

  std::vector<Received> received() const;
  // The frames received with the given command letters ("PG", ...), in order.
  std::vector<Received> frames(const std::string &command) const;
  void clearReceived();
  // Runs `watch` in the radio's thread for each command or frame it has taken in, before it
  // answers; empty: none.
  void setOnReceived(std::function<void(const Received &)> watch);

  // The flash, 0xC0000..0xFFFFF; starts erased (all 0xFF).
  std::vector<std::uint8_t> flash() const;
  void setFlash(const std::vector<std::uint8_t> &content);
  bool flashMode() const; // "QX~FLASH" was answered "CT" and no "ED" since

  void stop();

private:
  void run();
  void sendDueAnswers();
  bool sendAllAnswers();
  void handleBytes(const std::vector<std::uint8_t> &bytes);
  void finishText();
  void finishFrame();
  void finishTextRecord(std::size_t prefix);
  void answer(Received r, const std::vector<std::uint8_t> &reply);
  bool isLate(const Faults &now, const std::string &command);
  bool takeAnswer();
  int countTakenIn();
  static AnswerQueue::Answer shaped(const Faults &now, int index, std::vector<std::uint8_t> reply);
  void eraseListed(const std::vector<std::uint8_t> &frame);
  void programBlock(std::uint32_t address, const std::uint8_t *data);

  PtyLink &link;
  mutable std::mutex mu;
  Faults f;
  std::vector<Received> log;
  int takenIn = 0; // commands and frames taken in since the faults were set
  std::function<void(const Received &)> onReceived;
  std::vector<std::uint8_t> mem;
  bool inFlashMode = false;
  std::vector<std::uint8_t> buf; // the command or frame being received
  int echoedOfFrame = 0;
  AnswerQueue answers; // the answers not out yet (worker; its timing is thread-safe)
  std::thread worker;
};

} // namespace sim
