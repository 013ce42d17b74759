/*
 * Moves one memory's detail fields between the flat shared state and a DetailMemory value, so
 * callers can edit either memory through a single struct. memory 0 selects the unsuffixed fields
 * and any other value selects the fields with suffix 2. clearDetailIndexesAndNames builds on the
 * other two by reading each memory, changing it and writing it back.
 */
#include "memedit/editor/DetailRecord.h"

namespace memedit {

DetailMemory detailMemory(const SharedState &s, int memory) {
  DetailMemory m;
  if (memory == 0) {
    // The values are given by position, in the same order that setDetailMemory assigns them by
    // name.
    m = {s.DetailFreq,      s.DetailMode,      s.DetailStep,   s.DetailCarrier,
         s.DetailToneType,  s.DetailTxTone,    s.DetailRxTone, s.DetailDcs,
         s.DetailShiftDir,  s.DetailShiftFreq, s.DetailSkip,   s.DetailName,
         s.DetailTxToneIdx, s.DetailRxToneIdx, s.DetailDcsIdx, s.DetailCarrierIdx,
         s.DetailStepIdx};
  } else {
    m = {s.DetailFreq2,      s.DetailMode2,      s.DetailStep2,   s.DetailCarrier2,
         s.DetailToneType2,  s.DetailTxTone2,    s.DetailRxTone2, s.DetailDcs2,
         s.DetailShiftDir2,  s.DetailShiftFreq2, s.DetailSkip2,   s.DetailName2,
         s.DetailTxToneIdx2, s.DetailRxToneIdx2, s.DetailDcsIdx2, s.DetailCarrierIdx2,
         s.DetailStepIdx2};
  }
  return m;
}

// Any memory other than 0 writes the suffix-2 fields.
void setDetailMemory(SharedState &s, int memory, const DetailMemory &m) {
  if (memory == 0) {
    s.DetailFreq = m.freq;
    s.DetailMode = m.mode;
    s.DetailStep = m.step;
    s.DetailCarrier = m.carrier;
    s.DetailToneType = m.toneType;
    s.DetailTxTone = m.txTone;
    s.DetailRxTone = m.rxTone;
    s.DetailDcs = m.dcs;
    s.DetailShiftDir = m.shiftDir;
    s.DetailShiftFreq = m.shiftFreq;
    s.DetailSkip = m.skip;
    s.DetailName = m.name;
    s.DetailTxToneIdx = m.txToneIdx;
    s.DetailRxToneIdx = m.rxToneIdx;
    s.DetailDcsIdx = m.dcsIdx;
    s.DetailCarrierIdx = m.carrierIdx;
    s.DetailStepIdx = m.stepIdx;
  } else {
    s.DetailFreq2 = m.freq;
    s.DetailMode2 = m.mode;
    s.DetailStep2 = m.step;
    s.DetailCarrier2 = m.carrier;
    s.DetailToneType2 = m.toneType;
    s.DetailTxTone2 = m.txTone;
    s.DetailRxTone2 = m.rxTone;
    s.DetailDcs2 = m.dcs;
    s.DetailShiftDir2 = m.shiftDir;
    s.DetailShiftFreq2 = m.shiftFreq;
    s.DetailSkip2 = m.skip;
    s.DetailName2 = m.name;
    s.DetailTxToneIdx2 = m.txToneIdx;
    s.DetailRxToneIdx2 = m.rxToneIdx;
    s.DetailDcsIdx2 = m.dcsIdx;
    s.DetailCarrierIdx2 = m.carrierIdx;
    s.DetailStepIdx2 = m.stepIdx;
  }
}

// A reference is returned so the caller can change the step index in place.
std::uint8_t &detailStepIdx(SharedState &s, int memory) {
  return memory == 0 ? s.DetailStepIdx : s.DetailStepIdx2;
}

void clearDetailIndexesAndNames(SharedState &s) {
  for (int memory = 0; memory < 2; ++memory) {
    DetailMemory m = detailMemory(s, memory);
    // Frequency, mode, tones, shift and skip are read back and written unchanged; only the five
    // indexes and the name are reset.
    m.txToneIdx = m.rxToneIdx = m.dcsIdx = m.carrierIdx = m.stepIdx = 0;
    m.name.clear();
    setDetailMemory(s, memory, m);
  }
}

} // namespace memedit
