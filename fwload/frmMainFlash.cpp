// frmMain: the boot-loader commands. Each returns its result code and shows nothing; the caller
// turns the code into the message the user sees.
#include "fwload/frmMain.h"

#include "platform/text/QtShiftJis.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>

namespace fwload {

std::int16_t frmMain::IdentifyRadio() {
  return LinkEnvelope(LineSettings::AllOptions, Answer::Other, [this] {
    ExchangeText(kIdentExchange.command, kIdentExchange.replyLength);
    return IdentifyResult(LoaderReply);
  });
}

std::int16_t frmMain::ConnectLoader(int mode) {
  const LineSettings which =
      mode == kFlashMode ? LineSettings::AllOptions : LineSettings::LowOptionsOnly;
  return LinkEnvelope(which, Answer::Other, [this, mode] {
    const TextExchange exchange = ConnectExchange(mode);
    ExchangeText(exchange.command, exchange.replyLength);
    return ConnectResult(LoaderReply, mode);
  });
}

// Sends TxFrame until an answer ends the attempts or `tries` attempts have failed.
std::int16_t frmMain::SendFrameCommand(int tries, bool (*ends)(AnswerCode)) {
  return LinkEnvelope(LineSettings::AllOptions, kRunTimeFailure, [this, tries, ends] {
    for (int attempt = 0; attempt < tries && !AbortFlag; ++attempt) {
      ExchangeFrame(kFlashMode);
      const AnswerCode code = FrameAnswer(LoaderReply);
      if (!AbortFlag && ends(code))
        return code;
    }
    return kCommandFailed;
  });
}

// The boot block is erased only in boot-block mode, as taken when the run began.
std::int16_t frmMain::SendBlockErase() {
  TxFrame = BuildEraseFrame(RunBootBlockMode);
  return SendFrameCommand(kEraseTries, EndsEraseAttempts);
}

std::int16_t frmMain::SendFlashEnd() {
  TxFrame = BuildEndFrame();
  return SendFrameCommand(kEndTries, EndsEndAttempts);
}

// One "PG" frame per block that holds data; Text1 and the bar follow every block, empty ones
// included. Ten failed attempts on one block end the write.
std::int16_t frmMain::ProgramFlash() {
  return LinkEnvelope(LineSettings::AllOptions, kRunTimeFailure, [this]() -> std::int16_t {
    const std::uint32_t lastLine = LastProgramLine(RunBootBlockMode);
    for (std::uint32_t line = kFirstLine; line <= lastLine; line += kBlockLines) {
      Text1->setText(QString::fromStdString(LineAddressText(line)));
      bar->setValue(static_cast<int>(line));
      if (!BlockHoldsData(Image, line))
        continue;
      for (int attempt = 0;; ++attempt) {
        if (attempt == kProgramTries || AbortFlag)
          return kCommandFailed;
        TxFrame = BuildProgramFrame(Image, line);
        ExchangeFrame(kFlashMode);
        if (!AbortFlag && EndsProgramAttempts(FrameAnswer(LoaderReply)))
          break;
      }
    }
    return kCommandDone;
  });
}

std::int16_t frmMain::SendPortPinCmd() {
  int mode = 0;
  for (int i = 0; i < static_cast<int>(port.size()); ++i)
    if (port[i]->isChecked())
      mode = i;
  const std::string pin = platform::text::qToShiftJis(txtPinNumber->text());
  return LinkEnvelope(LineSettings::LowOptionsOnly, Answer::Other, [this, &pin, mode] {
    ExchangeText(BuildPortPinCommand(pin, mode), kPinReplyLength);
    return PortPinResult(LoaderReply);
  });
}

} // namespace fwload
