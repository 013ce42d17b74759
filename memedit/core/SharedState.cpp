/*
 * Sets and copies the per-channel arrays of the one shared state. setChannelStartValues gives
 * every channel its start values. copyArraysTo and copyArraysFrom move one channel's seven entries
 * to and from a ChannelRow. shared() hands out a function-local static.
 */
#include "memedit/core/SharedState.h"

namespace memedit {

void SharedState::setChannelStartValues() {
  // Only indexes below kChannelCount are reset; any entries at kChannelCount and above keep what
  // they hold.
  for (int c = 0; c < kChannelCount; ++c) {
    TxToneIdx[c] = kStartToneIdx;
    RxToneIdx[c] = kStartToneIdx;
    DcsIdx[c] = kStartDcsIdx;
    CarrierIdx[c] = kStartCarrierIdx;
    StepIdx[c] = kStartStepIdx;
    MemUsed[c] = 0;
    MemName[c].clear();
  }
}

// channelIndex must lie inside the arrays, since operator[] checks nothing; fields of row other
// than these seven are left as they were.
void SharedState::copyArraysTo(int channelIndex, ChannelRow &row) const {
  row.txToneIdx = TxToneIdx[channelIndex];
  row.rxToneIdx = RxToneIdx[channelIndex];
  row.dcsIdx = DcsIdx[channelIndex];
  row.carrierIdx = CarrierIdx[channelIndex];
  row.stepIdx = StepIdx[channelIndex];
  row.memUsed = MemUsed[channelIndex];
  row.memName = MemName[channelIndex];
}

void SharedState::copyArraysFrom(int channelIndex, const ChannelRow &row) {
  TxToneIdx[channelIndex] = row.txToneIdx;
  RxToneIdx[channelIndex] = row.rxToneIdx;
  DcsIdx[channelIndex] = row.dcsIdx;
  CarrierIdx[channelIndex] = row.carrierIdx;
  StepIdx[channelIndex] = row.stepIdx;
  MemUsed[channelIndex] = row.memUsed;
  MemName[channelIndex] = row.memName;
}

SharedState &shared() {
  // Built on the first call, with initialisation the language makes thread-safe, and destroyed at
  // program exit.
  static SharedState state;
  return state;
}

} // namespace memedit
