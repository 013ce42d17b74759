// frmMain: the boot-loader commands. Each returns its result code and shows nothing; the caller
// turns the code into the message the user sees.
#include "fwload/frmMain.h"

#include "platform/text/QtShiftJis.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>

namespace fwload {

AnswerCode frmMain::IdentifyRadio() {
  AnswerCode result = Answer::Other;
  LinkEnvelope(LineSettings::AllOptions, [this, &result] {
    result = exchangeText(kIdentExchange.command, kIdentExchange.replyLength,
                          [](const Bytes &reply) { return identifyResult(reply); });
  });
  return result;
}

AnswerCode frmMain::ConnectLoader(int mode) {
  const LineSettings which =
      mode == kFlashMode ? LineSettings::AllOptions : LineSettings::LowOptionsOnly;
  AnswerCode result = Answer::Other;
  LinkEnvelope(which, [this, mode, &result] {
    const TextExchange exchange = connectExchange(mode);
    result = exchangeText(exchange.command, exchange.replyLength,
                          [mode](const Bytes &reply) { return connectResult(reply, mode); });
  });
  return result;
}

// Sends TxFrame until an answer ends the tries or `tries` tries have failed. An answer that does
// not end them (an "NG") came after the frame's own echo, in time: its retry goes out at once.
StepResult frmMain::sendFrameCommand(int tries, bool (*ends)(AnswerCode)) {
  StepResult result = kStepFailed;
  const bool portWorked = LinkEnvelope(LineSettings::AllOptions, [&] {
    AnswerCode code = Answer::Other;
    const platform::Command frame = frameCommand(
        kFlashMode, [] {},
        [&](const Bytes &reply) {
          code = frameAnswer(reply);
          return platform::answerCheck(ends(code));
        });
    int failures = 0;
    const platform::TryEnd end = exchangeWithTries(frame, platform::budgetOf(failures, tries));
    if (end == platform::TryEnd::Accepted)
      result = StepResult::answered(code);
  });
  return portWorked ? result : kStepRunTimeError;
}

// The boot block is erased only in boot-block mode, as taken when the run began. An "OK"
// answer ends the tries like "BE" (endsEraseAttempts), but the erase step wants "BE": a loader
// that answers the erase frame "OK" makes the step fail ("Erase failed."), as it always has.
StepResult frmMain::SendBlockErase() {
  TxFrame = buildEraseFrame(runBootBlockMode);
  return sendFrameCommand(kEraseTries, endsEraseAttempts);
}

// As with the erase: "OK" ends the tries, but only "ED" counts as a finished flash exchange;
// an "OK" makes the step fail ("Disconnect failed.").
StepResult frmMain::SendFlashEnd() {
  TxFrame = buildEndFrame();
  return sendFrameCommand(kEndTries, endsEndAttempts);
}

// One "PG" frame per block that holds data; Text1 and the bar follow every block, empty ones
// included. Ten failed tries on one block end the write. A block is written only when the
// answer to one of its own frames says so.
StepResult frmMain::ProgramFlash() {
  StepResult result = kStepFailed;
  const bool portWorked = LinkEnvelope(LineSettings::AllOptions, [this, &result] {
    const std::uint32_t lastLine = lastProgramLine(runBootBlockMode);
    for (std::uint32_t line = kFirstLine; line <= lastLine; line += kBlockLines) {
      Text1->setText(QString::fromStdString(lineAddressText(line)));
      bar->setValue(static_cast<int>(line));
      if (!blockHoldsData(image, line))
        continue;
      int failures = 0;
      const platform::TryEnd end = exchangeWithTries(
          frameCommand(
              kFlashMode, [this, line] { TxFrame = buildProgramFrame(image, line); },
              [](const Bytes &reply) {
                return platform::answerCheck(endsProgramAttempts(frameAnswer(reply)));
              }),
          platform::budgetOf(failures, kProgramTries));
      if (end != platform::TryEnd::Accepted)
        return;
    }
    result = kStepDone;
  });
  return portWorked ? result : kStepRunTimeError;
}

AnswerCode frmMain::SendPortPinCmd() {
  int mode = 0;
  for (int i = 0; i < static_cast<int>(port.size()); ++i)
    if (port[i]->isChecked())
      mode = i;
  const std::string pin = platform::text::qToShiftJis(txtPinNumber->text());
  AnswerCode result = Answer::Other;
  LinkEnvelope(LineSettings::LowOptionsOnly, [this, &pin, mode, &result] {
    result = exchangeText(buildPortPinCommand(pin, mode), kPinReplyLength,
                          [](const Bytes &reply) { return portPinResult(reply); });
  });
  return result;
}

} // namespace fwload
