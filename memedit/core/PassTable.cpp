/*
 * Builds the PASS list: the in-use channels sorted by frequency into a doubly linked chain of 101
 * seven-byte records, the last a head naming the lowest channel. buildPassTable parses and links
 * the rows. passListBytes encodes the entries in index order, and passListFrame cuts that 707-byte
 * image into twelve write frames.
 */
#include "memedit/core/PassTable.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace memedit {

namespace {

constexpr int kMaxMhzDigits = 4;
constexpr int kFractionDigits = 5;
constexpr std::string_view kMhzSuffix = "MHz";

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "M.fffffMHz" with one to four digits M. Anything else, or a frequency too large for the
// record's 32 bits, has no value.
std::optional<FrequencyParts> parsePassFrequency(std::string_view text) {
  const std::size_t point = text.find('.');
  // A point that is missing, leading or after more than four digits is refused.
  if (point == std::string_view::npos || point < 1 || point > kMaxMhzDigits)
    return std::nullopt;
  // Exact length check, e.g. "145.50000MHz": point at 3, so 3 + 1 + 5 + 3 = 12 characters.
  if (text.size() != point + 1 + kFractionDigits + kMhzSuffix.size())
    return std::nullopt;
  const std::string_view mhzText = text.substr(0, point);
  const std::string_view fractionText = text.substr(point + 1, kFractionDigits);
  if (!allDigits(mhzText) || !allDigits(fractionText) ||
      text.substr(point + 1 + kFractionDigits) != kMhzSuffix)
    return std::nullopt;
  const FrequencyParts parts{static_cast<std::uint32_t>(std::stoul(std::string(mhzText))),
                             static_cast<std::uint32_t>(std::stoul(std::string(fractionText)))};
  // Four MHz digits can exceed 32 bits: 4294.96730MHz gives 4,294,967,300 Hz and is refused, while
  // 4294.96729MHz (4,294,967,290 Hz) is kept.
  if (parts.hz() > 0xFFFFFFFFULL)
    return std::nullopt;
  return parts;
}

// Frame k carries records 9 (k - 1) onwards: 63 bytes, the last frame the final 14.
int frameDataBytes(int k) {
  return k == kPassFrameCount ? kPassLastFrameDataBytes : kPassFrameDataBytes;
}

} // namespace

// Every PASS channel in use is in the chain: a frequency text that cannot be read counts as
// 0 Hz, so the neighbours' links always name a record that is sent as in use.
PassTable buildPassTable(const PassRows &rows) {
  PassTable table;
  table.order.fill(kPassNone);
  std::vector<int> inUse;
  for (int p = 0; p < kPassCount; ++p) {
    if (!rows[p].inUse)
      continue;
    PassEntry &entry = table.entries[p];
    entry.inUse = true;
    entry.frequency = parsePassFrequency(rows[p].frequencyText).value_or(FrequencyParts{});
    inUse.push_back(p);
  }
  // Stable: equal frequencies keep ascending channel order.
  std::stable_sort(inUse.begin(), inUse.end(), [&](int a, int b) {
    return table.entries[a].frequency.in10Hz() < table.entries[b].frequency.in10Hz();
  });
  table.count = static_cast<int>(inUse.size());
  std::copy(inUse.begin(), inUse.end(), table.order.begin());
  if (inUse.empty())
    return table;

  const int lowest = inUse.front();
  table.entries[lowest].prev = static_cast<std::uint8_t>(lowest);
  // Example: channels 5 (144 MHz), 2 and 9 (both 145 MHz) sort as 5, 2, 9. So 5 gets prev 5 and
  // next 2, 2 gets prev 5 and next 9, and 9 gets prev 2 and next 0xFF.
  for (std::size_t j = 1; j < inUse.size(); ++j) {
    table.entries[inUse[j - 1]].next = static_cast<std::uint8_t>(inUse[j]);
    table.entries[inUse[j]].prev = static_cast<std::uint8_t>(inUse[j - 1]);
  }
  table.entries[inUse.back()].next = kPassNone;

  PassEntry &head = table.entries[kPassHead];
  // The head copies the lowest entry whole, so it is encoded as in use with the lowest frequency;
  // only its links are then replaced.
  head = table.entries[lowest];
  head.next = static_cast<std::uint8_t>(lowest);
  head.prev = kPassNone;
  return table;
}

std::array<std::uint8_t, kPassRecordSize> encodePassRecord(const PassEntry &entry) {
  std::array<std::uint8_t, kPassRecordSize> record;
  // An entry not in use, including the head of an empty table, is seven 0xFF bytes.
  record.fill(kPassNone);
  if (!entry.inUse)
    return record;
  const auto hz = static_cast<std::uint32_t>(entry.frequency.hz());
  // Hz goes out low byte first; the parse cap keeps it within 32 bits.
  for (int i = 0; i < 4; ++i)
    record[i] = static_cast<std::uint8_t>(hz >> (8 * i));
  record[4] = kPassNone;
  record[5] = entry.next;
  record[6] = entry.prev;
  return record;
}

Bytes passListBytes(const PassTable &table) {
  Bytes bytes;
  bytes.reserve(kPassListBytes);
  for (const PassEntry &entry : table.entries) {
    const auto record = encodePassRecord(entry);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

std::uint32_t passFrameAddress(int k) {
  return kPassListAddress + static_cast<std::uint32_t>(kPassFrameDataBytes * (k - 1));
}

Bytes passListFrame(const PassTable &table, int k) {
  if (k < 1 || k > kPassFrameCount)
    return {};
  const Bytes all = passListBytes(table);
  // Frame k starts at byte 63 (k - 1); frame 12 takes bytes 693 to 706, the final 14.
  const auto first = all.begin() + kPassFrameDataBytes * (k - 1);
  return writeFrame(passFrameAddress(k), Bytes(first, first + frameDataBytes(k)));
}

std::size_t passFrameReplyLength(int k) {
  return writeReplyLength(writeFrameLength(static_cast<std::size_t>(frameDataBytes(k))));
}

} // namespace memedit
