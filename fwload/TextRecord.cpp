/*
 * Fills the 20-byte records of the boot loader's text mode, wraps them in mode 1's "CL~" frame and
 * compares the radio's echo with what was sent. The short records write four bytes of the shared
 * buffer and the line record eighteen, so the later bytes keep what the record before left there.
 * imageFitsTextRecords is the check, run before erasing, that every used line could be sent.
 */
#include "fwload/TextRecord.h"

#include "fwload/BootFrame.h"

#include <algorithm>

namespace fwload {

namespace {

// Line record: address bytes 0..1, the line's bytes 2..17.
constexpr std::size_t kLineAddressOffset = 0;
constexpr std::size_t kLineDataOffset = 2;

void putShortRecord(TextRecord &record, std::uint8_t first, std::uint8_t second) {
  record[0] = first;
  record[1] = second;
  record[2] = 0x0D;
  record[3] = 0x0A;
}

} // namespace

// Mode 1 echoes its 23-byte frame and any other mode its 20-byte record; 20 answer bytes follow in
// both, hence 43 and 40.
TextModeLayout textLayout(int mode) {
  if (mode == 1)
    return {43, kTextFrameSize};
  return {40, kTextRecordSize};
}

bool lineFitsTextRecord(std::uint32_t line) {
  return line <= kTextRecordLastLine;
}

bool BuildLineRecord(TextRecord &record, const FlashImage &image, std::uint32_t line) {
  if (!lineFitsTextRecord(line) || !FlashImage::isImageLine(line))
    return false;
  record[kLineAddressOffset] = static_cast<std::uint8_t>(line / 16);
  record[kLineAddressOffset + 1] = static_cast<std::uint8_t>((line % 16) * 16);
  const FlashLine &bytes = image.line(line);
  std::copy(bytes.begin(), bytes.end(), record.begin() + kLineDataOffset);
  return true;
}

void BuildEraseRecord(TextRecord &record) {
  putShortRecord(record, 0x01, 0x01);
}
void BuildEndRecord(TextRecord &record) {
  putShortRecord(record, 0x00, 0x00);
}
void BuildOkRecord(TextRecord &record) {
  putShortRecord(record, 'O', 'K');
}
void BuildNgRecord(TextRecord &record) {
  putShortRecord(record, 'N', 'G');
}

TextFrame buildTextFrame(const TextRecord &record) {
  TextFrame frame{};
  std::copy(kTextFramePrefix.begin(), kTextFramePrefix.end(), frame.begin());
  std::copy(record.begin(), record.end(), frame.begin() + kTextFramePrefix.size());
  return frame;
}

int VerifyTextAnswer(const TextRecord &record, std::span<const std::uint8_t> reply,
                     std::size_t offset) {
  // Bytes are compared from the first one on, so a mismatch found before the reply runs out gives
  // 0, not -1.
  for (std::size_t i = 0; i < kTextRecordSize; ++i) {
    if (offset + i >= reply.size())
      return -1;
    if (reply[offset + i] != record[i])
      return 0;
  }
  return 1;
}

bool endsTextCommandAttempts(std::int16_t code) {
  return code == Answer::OK || code == Answer::ED || code == Answer::BE;
}

bool imageFitsTextRecords(const FlashImage &image) {
  for (std::uint32_t line = kTextWriteFirstLine; line <= kTextWriteLastLine; ++line)
    if (image.LineUsed(line) && !lineFitsTextRecord(line))
      return false;
  return true;
}

} // namespace fwload
