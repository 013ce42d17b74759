// The main window's senders of the radio's smaller regions: bank sizes, one-touch keys, title,
// set-mode image, DTMF memories, write-protect byte and the user glyphs. The frames come from
// the memory map; these only send them the way every sender of the window does.

#include "memedit/core/BusyCode.h"
#include "memedit/core/Form1.h"

#include "memedit/core/SharedState.h"
#include "platform/serial/CommPort.h"
#include "platform/ui/Timer.h"

#include <stdexcept>
#include <string>

namespace memedit {

void Form1::readyClonePort(int receiveBufferSize) {
  platform::readyPort(*MSComm1, kCloneSettings, shared().ComPortNo, receiveBufferSize);
}

void Form1::sendRegionFrame(const Bytes &frame, int receiveBufferSize) {
  readyClonePort(receiveBufferSize);
  SIRIAL_TIMER->setEnabled(true);
  sendCommand(frame);
}

void Form1::SendBankReadCmd(int block) {
  TusinState = block == 0 ? busyNumber(BusyCode::BankBlock0ReadCmd)
                          : busyNumber(BusyCode::BankBlock1ReadCmd);
  sendRegionFrame(bankReadFrame(block));
}

void Form1::SendBankWriteCmd(int block) {
  sendRegionFrame(bankWriteFrame(block, bankSizes()));
}

void Form1::SendOneTouchReadCmd() {
  sendRegionFrame(oneTouchReadFrame());
}

void Form1::SendOneTouchWriteCmd(const OneTouchKeys &keys) {
  sendRegionFrame(oneTouchWriteFrame(keys));
}

void Form1::SendTitleReadCmd() {
  TusinState = busyNumber(BusyCode::TitleReadCmd);
  sendRegionFrame(titleReadFrame());
}

void Form1::SendSetModeReadCmd(int block) {
  sendRegionFrame(setModeReadFrame(block));
}

void Form1::SendDtmfReadCmd() {
  sendRegionFrame(dtmfReadFrame(shared().DtmfBlockNo));
}

void Form1::SendWriteProtectReadCmd() {
  TusinState = busyNumber(BusyCode::WriteProtectReadCmd);
  sendRegionFrame(writeProtectReadFrame(), kLargeReceiveBuffer);
}

void Form1::SendFontWriteCmd(int glyph) {
  if (glyph < 0 || glyph >= kFontGlyphCount)
    throw std::out_of_range("no user glyph " + std::to_string(glyph));
  const Bytes frame = fontWriteFrame(glyph, shared().FontDots[glyph]);
  sendRegionFrame(frame, kLargeReceiveBuffer);
}

} // namespace memedit
