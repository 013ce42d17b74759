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
    ExchangeText(kIdentExchange.command, kIdentExchange.replyLength);
    result = IdentifyResult(LoaderReply);
  });
  return result;
}

AnswerCode frmMain::ConnectLoader(int mode) {
  const LineSettings which =
      mode == kFlashMode ? LineSettings::AllOptions : LineSettings::LowOptionsOnly;
  AnswerCode result = Answer::Other;
  LinkEnvelope(which, [this, mode, &result] {
    const TextExchange exchange = ConnectExchange(mode);
    ExchangeText(exchange.command, exchange.replyLength);
    result = ConnectResult(LoaderReply, mode);
  });
  return result;
}

// Sends TxFrame until an answer ends the attempts or `tries` attempts have failed.
StepResult frmMain::SendFrameCommand(int tries, bool (*ends)(AnswerCode)) {
  StepResult result = kStepFailed;
  const bool portWorked = LinkEnvelope(LineSettings::AllOptions, [&] {
    for (int attempt = 0; attempt < tries && !AbortFlag; ++attempt) {
      ExchangeFrame(kFlashMode);
      const AnswerCode code = FrameAnswer(LoaderReply);
      if (!AbortFlag && ends(code)) {
        result = StepResult::answered(code);
        return;
      }
    }
  });
  return portWorked ? result : kStepRunTimeError;
}

// The boot block is erased only in boot-block mode, as taken when the run began. An "OK"
// answer ends the tries like "BE" (EndsEraseAttempts), but the erase step wants "BE": a loader
// that answers the erase frame "OK" makes the step fail ("Erase failed."), as it always has.
StepResult frmMain::SendBlockErase() {
  TxFrame = BuildEraseFrame(RunBootBlockMode);
  return SendFrameCommand(kEraseTries, EndsEraseAttempts);
}

// As with the erase: "OK" ends the tries, but only "ED" counts as a finished flash exchange;
// an "OK" makes the step fail ("Disconnect failed.").
StepResult frmMain::SendFlashEnd() {
  TxFrame = BuildEndFrame();
  return SendFrameCommand(kEndTries, EndsEndAttempts);
}

// One "PG" frame per block that holds data; Text1 and the bar follow every block, empty ones
// included. Ten failed attempts on one block end the write.
StepResult frmMain::ProgramFlash() {
  StepResult result = kStepFailed;
  const bool portWorked = LinkEnvelope(LineSettings::AllOptions, [this, &result] {
    const std::uint32_t lastLine = LastProgramLine(RunBootBlockMode);
    for (std::uint32_t line = kFirstLine; line <= lastLine; line += kBlockLines) {
      Text1->setText(QString::fromStdString(LineAddressText(line)));
      bar->setValue(static_cast<int>(line));
      if (!BlockHoldsData(Image, line))
        continue;
      for (int attempt = 0;; ++attempt) {
        if (attempt == kProgramTries || AbortFlag)
          return;
        TxFrame = BuildProgramFrame(Image, line);
        ExchangeFrame(kFlashMode);
        if (!AbortFlag && EndsProgramAttempts(FrameAnswer(LoaderReply)))
          break;
      }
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
    ExchangeText(BuildPortPinCommand(pin, mode), kPinReplyLength);
    result = PortPinResult(LoaderReply);
  });
  return result;
}

} // namespace fwload
