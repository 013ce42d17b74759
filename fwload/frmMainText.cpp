// frmMain: the older text mode of the boot loader, 20-byte records sent bare (mode 0) or behind
// "CL~" (mode 1): erase, line-by-line write with a returned copy, and end.
#include "fwload/frmMain.h"

#include <QLineEdit>
#include <QPushButton>

namespace fwload {

namespace {
// A text command is done when the loader answers it "OK".
constexpr StepResult kTextAnsweredOk = StepResult::answered(Answer::OK);
} // namespace

// Ends its tries on "OK", "ED" or "BE" (endsTextCommandAttempts); the steps count only "OK" as
// done, so an "ED" or "BE" answer ends the command as failed.
StepResult frmMain::SendTextCommand(const std::string &command, int mode, int /*block*/) {
  void (*build)(TextRecord &) = nullptr;
  if (command == kEraseCommand)
    build = BuildEraseRecord;
  else if (command == kEndCommand)
    build = BuildEndRecord;
  const std::size_t answerOffset = textLayout(mode).answerOffset;
  StepResult result = kStepFailed;
  const bool portWorked = LinkEnvelope(LineSettings::LowOptionsOnly, [&] {
    if (!build)
      return;
    AnswerCode code = Answer::Other;
    const platform::Command record = frameCommand(
        mode, [&] { build(txRecord); },
        [&](const Bytes &reply) {
          code = DecodeAnswer(reply, answerOffset);
          return platform::answerCheck(endsTextCommandAttempts(code));
        });
    int failures = 0;
    const platform::TryEnd end =
        exchangeWithTries(record, platform::budgetOf(failures, kTextTries));
    if (end == platform::TryEnd::Accepted)
      result = StepResult::answered(code);
  });
  return portWorked ? result : kStepRunTimeError;
}

// The tries at one line. One try: the line record, its returned copy, then "OK" when the copy
// holds (the loader must answer "OK") or "NG" when it does not (the try fails, whatever the
// loader answers). A copy that differs is garbled data: the line settles before the next try.
platform::TryEnd frmMain::programTextLine(int mode, std::uint32_t line) {
  const std::size_t answerOffset = textLayout(mode).answerOffset;
  bool copyHeld = false;
  const auto sendLine = [&] {
    copyHeld = false;
    BuildLineRecord(txRecord, image, line);
    sendFrame(mode);
  };
  const auto confirmCopy = [&](bool retryFollows) {
    platform::ExchangeResult copy = awaitFrame(mode, retryFollows);
    if (!copy.accepted() || AbortFlag)
      return copy;
    copyHeld = VerifyTextAnswer(txRecord, copy.reply, answerOffset) == 1;
    if (copyHeld)
      BuildOkRecord(txRecord);
    else
      BuildNgRecord(txRecord);
    sendFrame(mode);
    return awaitFrame(mode, retryFollows);
  };
  const auto judgeConfirmation = [&](const Bytes &reply) {
    if (!copyHeld)
      return platform::Verdict::Garbled;
    return platform::answerCheck(DecodeAnswer(reply, answerOffset) == Answer::OK);
  };
  int failures = 0;
  return exchangeWithTries({sendLine, confirmCopy, judgeConfirmation},
                           platform::budgetOf(failures, kTextTries));
}

StepResult frmMain::ProgramFlashText(int mode) {
  StepResult result = kStepFailed;
  const bool portWorked = LinkEnvelope(LineSettings::LowOptionsOnly, [&] {
    for (std::uint32_t line = kTextWriteFirstLine; line <= kTextWriteLastLine; ++line) {
      Text1->setText(QString::fromStdString(lineAddressText(line)));
      if (!image.LineUsed(line))
        continue;
      if (AbortFlag)
        return;
      if (!BuildLineRecord(txRecord, image, line)) {
        // A record cannot carry the line's address: the run-time error of the write.
        result = kStepRunTimeError;
        return;
      }
      if (programTextLine(mode, line) != platform::TryEnd::Accepted)
        return;
    }
    result = kStepDone;
  });
  return portWorked ? result : kStepRunTimeError;
}

// The text sequence. A line record carries only a 16-bit address, so an image with a used line
// above 0x0FFF cannot be written this way: refuse before anything is sent, rather than erase
// the radio and then fail at the first line.
void frmMain::runTextSequence(int mode) {
  if (!imageFitsTextRecords(image)) {
    report(QStringLiteral("Write failed."), QStringLiteral("NG"), vbExclamation);
    return;
  }
  if (!stepSucceeded(ConnectLoader(mode) == Answer::OK, "Connect failed.") ||
      !stepSucceeded(SendTextCommand(kEraseCommand, mode, 0) == kTextAnsweredOk, "Erase failed.") ||
      !stepSucceeded(ProgramFlashText(mode) == kStepDone, "Write failed.") ||
      !stepSucceeded(SendTextCommand(kEndCommand, mode, 0) == kTextAnsweredOk,
                     "Disconnect failed."))
    return;
  report(QStringLiteral("FLASH Memory writing completed."), QStringLiteral("OK"), 0);
}

void frmMain::cmbErase_Click() {
  runStep(
      cmbErase, false, [this] { return SendTextCommand(kEraseCommand, 0, 0) == kTextAnsweredOk; },
      "Erased.", "Erase failed.");
}

void frmMain::cmbWrite_Click() {
  runStep(
      cmbWrite, true, [this] { return ProgramFlashText(0) == kStepDone; }, "Write OK.",
      "Write failed.");
}

void frmMain::cmbEnd_Click() {
  runStep(
      cmbEnd, false, [this] { return SendTextCommand(kEndCommand, 0, 0) == kTextAnsweredOk; },
      "Disconnected", "Disconnect failed.");
}

} // namespace fwload
