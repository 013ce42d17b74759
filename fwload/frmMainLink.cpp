// frmMain: the link to the boot loader. Every command runs inside LinkEnvelope, which opens the
// port, traps the port's errors into the command's failure code and closes the port again.
// Inside it a command goes through the one retry layer (platform::Tries over `wire`): a try
// discards what is waiting, writes, and waits under Timer1 for the reply; after a try that
// failed on the line the next one goes out only once the line has settled.
#include "fwload/frmMain.h"

#include <QRadioButton>

#include <span>

namespace fwload {

namespace {

std::string_view asChars(const std::uint8_t *bytes, std::size_t n) {
  return {reinterpret_cast<const char *>(bytes), n};
}

} // namespace

// The baud options. The older commands know only the two lower rates: with "57600" chosen they
// keep whatever settings the port has.
std::string frmMain::lineSettings(LineSettings which) const {
  if (optBPS[0]->isChecked())
    return kSettings9600;
  if (optBPS[1]->isChecked())
    return kSettings38400;
  if (optBPS[2]->isChecked() && which == LineSettings::AllOptions)
    return kSettings57600;
  return MSComm1.settings();
}

// Every frame applies the settings; a device is told only when they change.
void frmMain::applyLineSettings(LineSettings which) {
  const std::string wanted = lineSettings(which);
  if (MSComm1.settings() != wanted)
    MSComm1.setSettings(wanted);
}

bool frmMain::LinkEnvelope(LineSettings which, const std::function<void()> &body) {
  bool portWorked = true;
  try {
    if (!MSComm1.portOpen()) {
      MSComm1.setDTREnable(true);
      MSComm1.setRTSEnable(false);
    }
    platform::readyPort(MSComm1, lineSettings(which), GetCOM());
    body();
  } catch (const platform::CommPortError &) {
    portWorked = false;
  }
  Timer1.setEnabled(false);
  try {
    MSComm1.setPortOpen(false);
  } catch (const platform::CommPortError &) {
    // A port that went away is closed all the same.
  }
  return portWorked;
}

// A command's tries. An answer carries no address, so before a try that follows one that failed
// on the line the line is put in step again (an owed answer taken, or 5,000 ms of quiet on a
// garbled line); a close of the window ends the tries, that wait included, and a reply taken
// while the window was closing is nobody's answer (the retry layer asks the link's abort).
platform::TryEnd frmMain::exchangeWithTries(const platform::Command &command,
                                            const platform::Budget &budget) {
  platform::Tries tries(wire);
  return tries.run(command, budget);
}

// A text command with one try. The answer is what `decode` reads from the reply, 8 (Other)
// when no reply came whole, in time and after its echo.
AnswerCode frmMain::exchangeText(std::string_view command, std::size_t replyLength,
                                 const std::function<AnswerCode(const Bytes &)> &decode) {
  AnswerCode answer = Answer::Other;
  int failures = 0;
  exchangeWithTries({[&] {
                       startExchange(reinterpret_cast<const std::uint8_t *>(command.data()),
                                     command.size());
                     },
                     [&](bool retryFollows) { return awaitText(replyLength, retryFollows); },
                     [&](const Bytes &reply) {
                       answer = decode(reply);
                       // The answer came after its echo and in time: the line is in step
                       // whatever it says.
                       return platform::answerCheck(answer != Answer::Other);
                     }},
                    platform::budgetOf(failures, 1));
  return answer;
}

// Starts an exchange: bytes a timed-out try left behind must not shift this try's reply.
void frmMain::startExchange(const std::uint8_t *bytes, std::size_t n) {
  wire.send(std::span(bytes, n));
  Timer1.setEnabled(true);
}

// Serves the window's events until `count` bytes are waiting, Timer1 has run out or the window
// is being closed (the one wait of the link, platform::Link).
platform::WaitEnd frmMain::WaitForInput(std::size_t count) {
  return wire.waitFor(static_cast<int>(count));
}

// The reply of a text command: everything waiting once `replyLength` bytes are in or at the
// time-out.
platform::ExchangeResult frmMain::awaitText(std::size_t replyLength, bool retryFollows) {
  WaitForInput(replyLength);
  Timer1.setEnabled(false);
  LoaderReply = MSComm1.input();
  return concludeExchange(replyLength, retryFollows);
}

// Takes everything waiting into LoaderReply each time at least `threshold` bytes wait, until
// LoaderReply holds `target` bytes, the time-out, or the line fails.
void frmMain::GatherReply(std::size_t threshold, std::size_t target) {
  while (LoaderReply.size() < target && Timer1.enabled() && !AbortFlag) {
    const platform::WaitEnd end = WaitForInput(threshold);
    if (static_cast<std::size_t>(MSComm1.inBufferCount()) >= threshold) {
      const std::vector<std::uint8_t> bytes = MSComm1.input();
      LoaderReply.insert(LoaderReply.end(), bytes.begin(), bytes.end());
    }
    // The time-out, the close or a failed line ends the gathering whatever the timer says.
    if (end != platform::WaitEnd::Enough)
      return;
  }
}

// Judges the bytes the exchange took: a complete reply must begin with the echo of everything
// sent. One that does not belongs to another command: LoaderReply drops it, so nothing of it is
// decoded. After a time-out the link takes what the loader still owes when `retryFollows`.
platform::ExchangeResult frmMain::concludeExchange(std::size_t replyLength, bool retryFollows) {
  const auto length = static_cast<int>(replyLength);
  const platform::WaitEnd end = MSComm1.lineFailed()                ? platform::WaitEnd::PortFailed
                                : LoaderReply.size() >= replyLength ? platform::WaitEnd::Enough
                                : AbortFlag                         ? platform::WaitEnd::Aborted
                                                                    : platform::WaitEnd::TimedOut;
  platform::ExchangeResult result =
      wire.conclude(end, LoaderReply, length, retryFollows, platform::ReplyLength::AtLeast);
  if (result.outcome == platform::ExchangeOutcome::Rejected)
    LoaderReply.clear();
  return result;
}

// Mode 2 sends TxFrame in two pieces that each fit the output buffer: sendFrame the first,
// awaitFrame the second only once the first one's echo is in (or the time-out has passed); one
// time-out covers the whole frame. Modes 0 and 1 send the text record, bare or behind "CL~".
void frmMain::sendFrame(int mode) {
  LoaderReply.clear();
  if (mode == kFlashMode) {
    applyLineSettings(LineSettings::AllOptions);
    startExchange(TxFrame.data(), kFrameFirstPiece);
  } else if (mode == 1) {
    applyLineSettings(LineSettings::LowOptionsOnly);
    const TextFrame framed = buildTextFrame(txRecord);
    startExchange(framed.data(), framed.size());
  } else {
    applyLineSettings(LineSettings::LowOptionsOnly);
    startExchange(txRecord.data(), txRecord.size());
  }
}

platform::ExchangeResult frmMain::awaitFrame(int mode, bool retryFollows) {
  if (mode == kFlashMode) {
    GatherReply(kFrameFirstTake, kFrameFirstTake);
    if (!AbortFlag && !MSComm1.lineFailed()) {
      MSComm1.output(asChars(TxFrame.data() + kFrameFirstPiece, kFrameSecondPiece));
      GatherReply(kFrameSecondTake, kFrameReplyLength);
    }
    Timer1.setEnabled(false);
    return concludeExchange(kFrameReplyLength, retryFollows);
  }
  const TextModeLayout layout = textLayout(mode);
  GatherReply(layout.minimumCount, layout.minimumCount);
  Timer1.setEnabled(false);
  return concludeExchange(layout.minimumCount, retryFollows);
}

// A frame (mode 2) or text record (modes 0 and 1) as one command of the retry layer; `send`
// builds what goes out before every try.
platform::Command frmMain::frameCommand(int mode, std::function<void()> build,
                                        std::function<platform::Verdict(const Bytes &)> judge) {
  return {[this, mode, build = std::move(build)] {
            build();
            sendFrame(mode);
          },
          [this, mode](bool retryFollows) { return awaitFrame(mode, retryFollows); },
          std::move(judge)};
}

} // namespace fwload
