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
  const TextModeLayout layout = textLayout(mode);
  StepResult result = kStepFailed;
  const bool portWorked = LinkEnvelope(LineSettings::LowOptionsOnly, [&] {
    if (command == kEraseCommand)
      BuildEraseRecord(txRecord);
    else if (command == kEndCommand)
      BuildEndRecord(txRecord);
    else
      return;
    for (int attempt = 0; attempt < kTextTries && !AbortFlag; ++attempt) {
      const int count = ExchangeFrame(mode);
      if (AbortFlag || static_cast<std::size_t>(count) < layout.minimumCount)
        continue;
      const AnswerCode code = DecodeAnswer(LoaderReply, layout.answerOffset);
      if (endsTextCommandAttempts(code)) {
        result = StepResult::answered(code);
        return;
      }
    }
  });
  return portWorked ? result : kStepRunTimeError;
}

// One attempt at one line: the line record, its returned copy, then OK (or NG on a bad copy).
// `fits` turns false for a line that a line record cannot carry; nothing is sent then.
bool frmMain::programTextLine(int mode, std::uint32_t line, bool &fits) {
  const TextModeLayout layout = textLayout(mode);
  fits = BuildLineRecord(txRecord, image, line);
  if (!fits)
    return false;
  if (static_cast<std::size_t>(ExchangeFrame(mode)) < layout.minimumCount || AbortFlag)
    return false;
  if (VerifyTextAnswer(txRecord, LoaderReply, layout.answerOffset) != 1) {
    BuildNgRecord(txRecord);
    ExchangeFrame(mode);
    return false;
  }
  BuildOkRecord(txRecord);
  return static_cast<std::size_t>(ExchangeFrame(mode)) >= layout.minimumCount && !AbortFlag &&
         DecodeAnswer(LoaderReply, layout.answerOffset) == Answer::OK;
}

StepResult frmMain::ProgramFlashText(int mode) {
  StepResult result = kStepFailed;
  const bool portWorked = LinkEnvelope(LineSettings::LowOptionsOnly, [&] {
    for (std::uint32_t line = kTextWriteFirstLine; line <= kTextWriteLastLine; ++line) {
      Text1->setText(QString::fromStdString(lineAddressText(line)));
      if (!image.LineUsed(line))
        continue;
      for (int attempt = 0;; ++attempt) {
        if (attempt == kTextTries || AbortFlag)
          return;
        bool fits = true;
        if (programTextLine(mode, line, fits))
          break;
        if (!fits) {
          // A record cannot carry the line's address: the run-time error of the write.
          result = kStepRunTimeError;
          return;
        }
      }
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
