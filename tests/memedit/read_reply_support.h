#pragma once
// Frames, read replies and channel rows as the codec tests build them.

#include "memedit/core/CloneFrames.h"
#include "memedit/core/MemRecordCodec.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace memedit::test {

// The bytes of a text, and a frame as text.
inline Bytes bytesOf(std::string_view s) {
  return Bytes(s.begin(), s.end());
}
inline std::string textOf(const Bytes &b) {
  return std::string(b.begin(), b.end());
}

// Two upper-case hex digits per byte.
template <typename ByteRange> std::string hexDigitsOf(const ByteRange &bytes) {
  std::string s;
  for (const std::uint8_t b : bytes) {
    const auto d = hexByte(b);
    s += static_cast<char>(d[0]);
    s += static_cast<char>(d[1]);
  }
  return s;
}

// The echo of `command`, two filler bytes, the data digits, CR LF.
inline Bytes readReplyWithDigits(const Bytes &command, std::string_view digits) {
  Bytes reply = command;
  reply.push_back(kCr);
  reply.push_back(kLf);
  reply.insert(reply.end(), digits.begin(), digits.end());
  reply.push_back(kCr);
  reply.push_back(kLf);
  return reply;
}

// A channel in use whose cells agree with its arrays, as the decoder leaves it. Mode and tone
// type are record codes (MemModeCode, MemToneTypeCode); the other numbers are list positions.
inline ChannelRow canonicalRow(std::string freq, int mode, int step, int carrier, int toneType,
                               int tx, int rx, int dcs, int shift, std::string offset, bool skip,
                               std::string name) {
  ChannelRow row;
  row.cells[kColFreq] = std::move(freq);
  row.cells[kColMode] = MemModeCode[mode];
  row.cells[kColStep] = StepList[step];
  row.cells[kColCarrier] = CarrierList[carrier];
  row.cells[kColToneType] = MemToneTypeCode[toneType];
  row.cells[kColTxTone] = ToneList[tx];
  row.cells[kColRxTone] = ToneList[rx];
  row.cells[kColDcs] = DcsList[dcs];
  row.cells[kColShift] = ShiftList[shift];
  row.cells[kColShiftFreq] = std::move(offset);
  row.cells[kColSkip] = skip ? "*" : "";
  row.cells[kColName] = namesToTokens(name);
  row.memName = std::move(name);
  row.stepIdx = static_cast<std::uint8_t>(step);
  row.carrierIdx = static_cast<std::uint8_t>(carrier);
  row.txToneIdx = static_cast<std::uint8_t>(tx);
  row.rxToneIdx = static_cast<std::uint8_t>(rx);
  row.dcsIdx = static_cast<std::uint8_t>(dcs);
  row.memUsed = 1;
  return row;
}

} // namespace memedit::test
