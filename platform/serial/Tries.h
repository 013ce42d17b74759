#pragma once
// Tries: the retry layer above the Link, shared by every transfer of both programs.
//
// A transfer says which frame to send and what to make of the reply; the tries, the failure
// budget, the abort, the settle of a line out of step and the judgement that the radio has
// stopped answering live here, once. A try fails on the line when no whole reply came in time
// after its own echo, or when the transfer finds its data garbled; the next try goes out only
// once the Link has settled the line: what the radio still owes of an answer taken (or given up
// at its bound), a garbled line quiet for the settle time. A try that got no echo at all was not
// heard: its retry goes out at once, so a silent radio or a pulled cable fails within its tries'
// time-outs. A try that was heard and not answered costs the owed bound at most, and counts as
// one failed try: a radio that missed one command answers the retry, and the transfer goes on.
// The radio has stopped answering when the try after an owed answer given up at its bound (this
// command's, or a debt the settle found on the line) is heard and not answered either: the
// command ends then (Stopped), whatever tries it has left, and the transfer with it; nothing more
// is waited for, and the new debt stays on the line for whoever sends next. The last try waits
// for nothing either: its failure is told at once. A reply that came whole and in time but says
// "no" (an "NG", an "OK" missing where the transfer wants one) fails its try with the line in
// step: the retry goes out at once. Nothing goes out while the Link's abort condition holds, and
// a reply taken while it holds is no reply: the try is Aborted.
//
// Usage, a blocking transfer (one command up to three tries):
//
//   platform::Tries tries(link);
//   int failures = 0;
//   const platform::TryEnd end = tries.run(
//       {[&] { link.send(frame); timer.setEnabled(true); },
//        [&](bool retryFollows) { return link.takeReply(replyLength, retryFollows); },
//        [&](const Bytes &reply) { return platform::dataCheck(decode(reply)); }},
//       platform::budgetOf(failures, 3));
//
// An event-driven transfer (the font editor) keeps one Tries for the transfer and takes the same
// steps one by one: beforeTry() when a try is about to go out, retryFollows() for the wait of a
// try, judge() when its reply or its time-out has come.

#include "platform/serial/Exchange.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

// What a transfer makes of a reply that came whole, in time and after its own echo.
enum class Verdict {
  Accepted, // the command did what it should
  Refused,  // the radio answered "no" ("NG", no "OK"): the try failed, the line is in step
  Garbled,  // the data does not hold (bad digits): the try failed, the line is out of step
};

// A check of data digits: what fails it is garbled.
inline Verdict dataCheck(bool holds) {
  return holds ? Verdict::Accepted : Verdict::Garbled;
}
// A check of the radio's answer: what fails it is a refusal.
inline Verdict answerCheck(bool yes) {
  return yes ? Verdict::Accepted : Verdict::Refused;
}

// How one try, or a command with its tries, ended.
enum class TryEnd {
  Accepted, // the reply was accepted
  Failed,   // the try failed (a command: its budget of failed tries is used up)
  Stopped,  // the radio has stopped answering: the command failed, and the transfer ends now
  Aborted,  // the abort condition came first: nothing more is sent
};

// Whether the command failed, with tries used up or with a radio that stopped answering.
inline bool failed(TryEnd end) {
  return end == TryEnd::Failed || end == TryEnd::Stopped;
}

// One command of a transfer.
struct Command {
  // Builds the frame from what the window holds now and sends it (a retry sends what the window
  // holds then). Throws CommPortError.
  std::function<void()> send;
  // Waits for the reply and takes it (Link::takeReply, or the window's own wait over the Link),
  // told whether a retry follows should this try fail (see Link::conclude).
  std::function<ExchangeResult(bool retryFollows)> await;
  // Judges a reply the Link accepted (the exact length, its own echo).
  std::function<Verdict(const std::vector<std::uint8_t> &reply)> judge;
};

// The failed tries a command may spend: counted in the transfer's own counter (which a whole
// row loop may share across its commands), `limit` at most.
struct Budget {
  std::function<int()> failures;
  std::function<void()> countFailure;
  int limit = 1;
};

template <typename Counter> Budget budgetOf(Counter &failures, int limit) {
  return {[&failures] { return static_cast<int>(failures); },
          [&failures] { failures = static_cast<Counter>(failures + 1); }, limit};
}

// A count that begins here: the counter back at 0 and the budget that counts in it. A command
// with tries of its own takes one; a row loop takes one before its first row and hands it to
// every command of the loop, so they share the count.
template <typename Counter> Budget freshBudget(Counter &failures, int limit) {
  failures = 0;
  return budgetOf(failures, limit);
}

class Tries {
public:
  explicit Tries(Link &link) : wire(link) {}

  // Before a try goes out: settles a line out of step. Accepted when the try may go out,
  // Failed when the line did not go quiet (it counts as a failed try), Aborted on the abort.
  TryEnd beforeTry();

  // Whether the wait of the try about to go out is to take what the radio may still owe at its
  // end: when the budget leaves room for another try (`budgetLeft`), and no owed answer has been
  // given up since the radio last answered (then a try heard and not answered ends the command).
  bool retryFollows(bool budgetLeft) const { return budgetLeft && !answerGivenUp; }

  // Judges the exchange a try ended with: Aborted whenever the abort condition holds now (the
  // window began to close while the reply came in), whatever came; Stopped for a try heard and
  // not answered after an owed answer was given up. PortFailed is thrown as CommPortError.
  TryEnd judge(const ExchangeResult &result,
               const std::function<Verdict(const std::vector<std::uint8_t> &)> &check);

  // Sends `command` until it is accepted, the budget is spent or the abort comes. Every failed
  // try (a line that did not settle included) is counted; `afterTry`, when set, is told the end
  // of every try that went out, for progress.
  TryEnd run(const Command &command, const Budget &budget,
             const std::function<void(TryEnd)> &afterTry = {});

  Link &link() { return wire; }

private:
  Link &wire;
  // An owed answer was given up at its bound, and no reply has come whole since.
  bool answerGivenUp = false;
};

} // namespace platform
