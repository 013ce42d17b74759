#pragma once
// The older text mode of the boot loader: 20-byte records, sent alone (mode 0) or behind "CL~"
// (mode 1), echoed and answered with 20 bytes.

#include "fwload/FlashImage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace fwload {

inline constexpr std::size_t kTextRecordSize = 20;
inline constexpr std::size_t kTextFrameSize = 23;
inline constexpr std::string_view kTextFramePrefix = "CL~";
inline constexpr int kTextTries = 10;

using TextRecord = std::array<std::uint8_t, kTextRecordSize>;
using TextFrame = std::array<std::uint8_t, kTextFrameSize>;

// Mode 0: 20 bytes out, at least 40 back, answer at 20. Mode 1: 23 out, 43 back, answer at 23.
struct TextModeLayout {
  std::size_t minimumCount;
  std::size_t answerOffset;
};
TextModeLayout textLayout(int mode);

// Line record of line L: bytes 0..1 the line's flash address 16 x L as 16 bits big-endian, bytes
// 2..17 the line's 16 image bytes. Only lines up to 0x0FFF fit.
inline constexpr std::uint32_t kTextRecordLastLine = 0x0FFF;
bool lineFitsTextRecord(std::uint32_t line);

// The builders write only their own bytes (line record 0..17, the others 0..3); the rest of the
// one record buffer keeps what an earlier record left there.
// The line record's 16 address bits reach line 0x0FFF only, below every image line, so the
// builder refuses every line (false, nothing written): the text-mode write cannot send the image,
// which is why the text sequence checks imageFitsTextRecords before it erases.
bool BuildLineRecord(TextRecord &record, const FlashImage &image, std::uint32_t line);
void BuildEraseRecord(TextRecord &record); // 01 01 CR LF
void BuildEndRecord(TextRecord &record);   // 00 00 CR LF
void BuildOkRecord(TextRecord &record);    // "OK" CR LF
void BuildNgRecord(TextRecord &record);    // "NG" CR LF

// "CL~" then the 20 record bytes.
TextFrame buildTextFrame(const TextRecord &record);

// 1 when reply bytes offset..offset+19 equal the record, 0 at the first difference, -1 when the
// reply ends before a difference or the last byte.
int VerifyTextAnswer(const TextRecord &record, std::span<const std::uint8_t> reply,
                     std::size_t offset);

// SendTextCommand ends its attempts on "OK", "ED" or "BE".
bool endsTextCommandAttempts(std::int16_t code);

// The lines the text-mode write walks: 0xC000..0xFEFF.
inline constexpr std::uint32_t kTextWriteFirstLine = kFirstLine;
inline constexpr std::uint32_t kTextWriteLastLine = kNormalLastLine;
// Checked before the text sequence erases: every used line of the write range must fit a line
// record, or the write could send nothing after the radio has been erased.
bool imageFitsTextRecords(const FlashImage &image);

} // namespace fwload
