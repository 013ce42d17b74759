// The channel record of the grid's current row: the read command, the decoding of the reply
// into the row's cells and per-channel arrays, and the write command.

#include "memedit/core/Form1.h"

#include "memedit/core/MemRecordCodec.h"
#include "memedit/core/SharedState.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Timer.h"

#include <stdexcept>

namespace memedit {

ChannelRow Form1::channelOfRow(int row) const {
  ChannelRow channel;
  for (int c = kColFreq; c <= kColName; ++c)
    channel.cells[c] = MSFlexGrid1->textMatrix(row, c).toStdString();
  shared().copyArraysTo(channelIndexOfRow(row), channel);
  return channel;
}

void Form1::showChannelInRow(int row, const ChannelRow &channel) {
  for (int c = kColFreq; c <= kColName; ++c)
    MSFlexGrid1->setTextMatrix(row, c, QString::fromStdString(channel.cells[c]));
  shared().copyArraysFrom(channelIndexOfRow(row), channel);
}

// The read closes the port and opens it afresh, which drops whatever the device held.
void Form1::SendMemReadCmd() {
  const Bytes frame = memReadFrame(MSFlexGrid1->row());
  closePort();
  sendRegionFrame(frame);
}

void Form1::DecodeMemRecord() {
  const int row = MSFlexGrid1->row();
  platform::doEvents(); // the busy lock turns away any click taken here
  ChannelRow channel = channelOfRow(row);
  // The transfer asks for the decoding only once its judge has accepted the reply, digits and
  // all, so a reply that does not decode here is the program's fault, not the port's: it is
  // thrown as a logic error, which no handler takes for "Port Error", so it fails loudly.
  if (!decodeMemRecord(RxBuf, channel))
    throw std::logic_error("decoding a reply that was not accepted");
  showChannelInRow(row, channel);
  selectRowAcross(row);
}

void Form1::SendMemWriteCmd() {
  const int row = MSFlexGrid1->row();
  const ChannelRow channel = channelOfRow(row);
  const Bytes frame = memWriteFrame(row, channel);
  if (channel.memUsed != 0)
    selectRowAcross(row);
  // The reply timer starts in WaitReply, once the frame is out.
  readyClonePort();
  sendCommand(frame);
}

} // namespace memedit
