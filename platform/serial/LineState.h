#pragma once
// LineState: what is known about the line to one device, shared by every port object of the
// program that talks to that device.
//
// A radio's answer carries no address, so only what the program knows about the line keeps a
// late answer from being taken for another command's: whether bytes came that belong to no
// command where one could tell (garbled), and which answers the radio still owes. That belongs
// to the line, not to a window: the group dialog and the font editor have port objects of their
// own for the same COM port as the main window, and a window that opens the port after another
// window's failed try must see the answer that try is still owed.
//
// The state of a device is found by the device itself (the file a COMn link or /dev/ttyS<n-1>
// leads to), so two port numbers or links that lead to the same device share it; a device made
// anew under the same name starts afresh. It lives as long as some port object holds it
// (CommPort::lineState), and a line out of step longer: until a port object looks at it again.

#include <QString>

#include <chrono>
#include <memory>

namespace platform {

struct LineState {
  using Clock = std::chrono::steady_clock;

  // Bytes came that belong to no command, or to a command only in part (a partial or wrong
  // echo, a reply too long, data that does not hold, more than an owed answer): where one answer
  // ends and the next begins is unknown until the line has been quiet for a while.
  bool garbled = false;
  // Answers the radio owes: commands it heard (their echo came whole) whose answers did not
  // come whole in time (not a byte of them, or only their first bytes), and the bytes of them
  // still to come.
  int owedAnswers = 0;
  int owedBytes = 0;
  // Past this the owed answers are given up: the radio is taken to have dropped the commands.
  Clock::time_point owedUntil{};
  // The port was closed while answers were owed: bytes may have come meanwhile and been lost
  // with the close, so the count of what is still to come cannot be trusted.
  bool owedCountLost = false;

  bool owes() const { return owedAnswers > 0; }
  bool inStep() const { return !garbled && !owes(); }
  // An answer of `bytes` bytes is owed, given up at `until`.
  void owe(int bytes, Clock::time_point until);
  // Nothing is owed any more.
  void forgiveOwed();
};

// The state of the line to the device at `path` (a COMn link is followed). With `openFd`, a
// descriptor open on that device, the device is known from the descriptor: no path is walked.
std::shared_ptr<LineState> lineStateOfDevice(const QString &path, int openFd = -1);

// Whether the line to every device the program knows of is in step. Then so is the line to any
// device at all (one the program does not know of starts in step), and a port closed between
// two exchanges need not find its device to learn that its line is in step.
bool everyLineInStep();

} // namespace platform
