#pragma once
// The 64-byte channel record: one table of fields that the encoder and decoder both follow,
// the frames that move a record, and the small text rules the record relies on.

#include "memedit/core/ChannelLayout.h"
#include "memedit/core/CloneFrames.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace memedit {

inline constexpr int kRecordSize = 64;
inline constexpr int kNameSlots = 16;
inline constexpr std::uint32_t kFirstRecordAddress = 0x01200;
inline constexpr std::size_t kMemWriteFrameLength = writeFrameLength(kRecordSize); // 139
inline constexpr std::size_t kMemWriteReplyLength = writeReplyLength(kMemWriteFrameLength);

using MemRecordBytes = std::array<std::uint8_t, kRecordSize>;

// Record codes of mode and tone type (they differ from the screen order).
extern const std::array<std::string, 4> MemModeCode;     // "NFM" "FM" "AM" "WFM"
extern const std::array<std::string, 6> MemToneTypeCode; // "None" "Train" "Tone" "TSQ" "SQ" "DCS"

inline constexpr std::uint8_t kStatusInUse = 0x01;
inline constexpr std::uint8_t kStatusInBand = 0x02;

std::uint32_t recordAddress(int record);
std::uint32_t rowAddress(int row);

// A frequency text split into its MHz part and its five decimals (10 Hz units).
struct FrequencyParts {
  std::uint32_t mhz = 0;
  std::uint32_t decimals = 0;

  // The frequency in 10 Hz units and in Hz; wide enough for any parts, so a caller can check
  // the value against the record's 32 bits.
  std::uint64_t in10Hz() const { return std::uint64_t{mhz} * 100000 + decimals; }
  std::uint64_t hz() const { return in10Hz() * 10; }
};
// Column 1 split by its length (13, 12, 11 or 10 characters). None for another length or a
// value too large for the record's 32 bits.
std::optional<FrequencyParts> parseFrequencyText(std::string_view text);
// Hz of a column 1 text; 0 when it cannot be parsed.
std::uint32_t frequencyHzFromText(std::string_view text);
// Column 10 split by its length (8, 9 or 10 characters) into Hz; none otherwise.
std::optional<std::uint32_t> parseOffsetText(std::string_view text);

// Hz -> "M.dddddMHz" (nearest 10 Hz, halfway to even).
std::string formatFrequency(std::uint32_t hz);
// Hz -> "M.dddMHz" (nearest kHz, halfway to even).
std::string formatOffset(std::uint32_t hz);
// value / divisor rounded to the nearest integer, halfway to the even neighbour.
std::uint64_t roundHalfEven(std::uint64_t value, std::uint64_t divisor);

// f in 10 Hz units.
bool isInStatusBands(std::int64_t f10Hz);
std::uint8_t statusForFrequency(int row, std::int64_t f10Hz);

// "①".."⑧" -> ":1~"..":8~" and back (UTF-8).
std::string namesToTokens(std::string_view name);
std::string tokensToNames(std::string_view text);
// A name or title as the radio keeps it (circled digits) to the text the table and the title box
// show: tokens, a blank for a control character, and only the characters a file read keeps
// (filterNameText), so that what a read shows is what a Save and an Open give back.
std::string shownRadioText(std::string_view name);

// The record of a row (row 1..1623 decides the BUG status rule).
MemRecordBytes encodeMemRecord(int row, const ChannelRow &channel);
// The 139-byte write frame for the row's record.
Bytes memWriteFrame(int row, const ChannelRow &channel);
// The 11-byte read frame for the row's record.
Bytes memReadFrame(int row);
// Decodes an accepted 143-byte read reply into channel. A record not in use only clears
// memUsed. Returns false (channel untouched) when the reply is not an accepted read reply.
bool decodeMemRecord(const Bytes &reply143, ChannelRow &channel);

} // namespace memedit
