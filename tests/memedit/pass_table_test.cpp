/*
 * Checks the pass-channel table. buildPassTable turns rows of in-use flags and frequency texts
 * into a chain ordered by frequency. passListBytes lays that chain out as 7-byte records plus a
 * head record. passListFrame cuts those bytes into twelve write frames addressed from
 * kPassListAddress. In every record shown, the frequency in Hz comes first as four bytes, low byte
 * first, then 0xFF, then the next channel up, then the channel before it; a record out of the
 * chain is all 0xFF.
 */
#include "memedit/core/PassTable.h"
#include "read_reply_support.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace memedit {
namespace {

using Record = std::array<std::uint8_t, kPassRecordSize>;
// A record outside the chain: all seven bytes 0xFF.
const Record kUnused = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Only the listed positions are marked in use, each with its frequency text; every other row keeps
// a default PassRowInput.
PassRows rowsWith(std::initializer_list<std::pair<int, const char *>> inUse) {
  PassRows rows;
  for (const auto &[p, freq] : inUse)
    rows[p] = PassRowInput{true, freq};
  return rows;
}

// Record i starts at byte 7·i of the list bytes, so index kPassHead reads the head record.
Record recordAt(const Bytes &all, int i) {
  Record r;
  std::copy(all.begin() + kPassRecordSize * i, all.begin() + kPassRecordSize * (i + 1), r.begin());
  return r;
}

// Every frame must carry its slice of the 707 bytes at its address.
void expectFramesCarry(const PassTable &table, const Bytes &all) {
  for (int k = 1; k <= kPassFrameCount; ++k) {
    // Frames 1 to 11 each carry 63 bytes, as 126 hex digits; frame 12 carries the 14 left, since
    // 11·63 + 14 = 707.
    const int n = k == kPassFrameCount ? kPassLastFrameDataBytes : kPassFrameDataBytes;
    const auto first = all.begin() + kPassFrameDataBytes * (k - 1);
    // A frame's address is the list address moved on by the data bytes of the frames before it,
    // written as five digits.
    const auto address = addressDigits(kPassListAddress + kPassFrameDataBytes * (k - 1));
    const std::string expected = "QX~F" + std::string(address.begin(), address.end()) + "W" +
                                 test::hexDigitsOf(std::span(first, first + n)) + "\r";
    const Bytes frame = passListFrame(table, k);
    EXPECT_EQ(std::string(frame.begin(), frame.end()), expected) << k;
  }
}

TEST(PassTable, FrameAddressesAndLengths) {
  // Consecutive addresses differ by 0x3F, one full frame's 63 bytes.
  const char *addresses[] = {"00C00", "00C3F", "00C7E", "00CBD", "00CFC", "00D3B",
                             "00D7A", "00DB9", "00DF8", "00E37", "00E76", "00EB5"};
  const PassTable empty = buildPassTable(PassRows{});
  for (int k = 1; k <= kPassFrameCount; ++k) {
    const Bytes frame = passListFrame(empty, k);
    EXPECT_EQ(std::string(frame.begin() + 4, frame.begin() + 9), addresses[k - 1]) << k;
    // 137 is 11 characters of prefix, address, W and carriage return plus 126 data digits; 39
    // leaves 28 digits for 14 bytes. Each reply length is six more than its frame.
    EXPECT_EQ(frame.size(), k == 12 ? 39u : 137u) << k;
    EXPECT_EQ(passFrameReplyLength(k), k == 12 ? 45u : 143u) << k;
  }
  // Frame numbers outside 1 to 12 give an empty frame.
  EXPECT_TRUE(passListFrame(empty, 0).empty());
  EXPECT_TRUE(passListFrame(empty, 13).empty());
}

TEST(PassTable, NothingInUseSendsOnlyFF) {
  const PassTable table = buildPassTable(PassRows{});
  EXPECT_EQ(table.count, 0);
  const Bytes all = passListBytes(table);
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kPassListBytes));
  EXPECT_EQ(all, Bytes(kPassListBytes, 0xFF));
  for (int k = 1; k <= kPassFrameCount; ++k) {
    const Bytes frame = passListFrame(table, k);
    // The data digits run from after the W to before the carriage return, and each of them is F.
    EXPECT_EQ(std::string(frame.begin() + 10, frame.end() - 1), std::string(frame.size() - 11, 'F'))
        << k;
  }
}

TEST(PassTable, OneChannel) {
  const PassTable table = buildPassTable(rowsWith({{5, "145.50000MHz"}}));
  const Bytes all = passListBytes(table);
  // 145.5 MHz is 145500000 Hz = 0x08AC2760, stored low byte first; as the only channel, its next
  // is 0xFF and its byte 6 names itself.
  EXPECT_EQ(recordAt(all, 5), (Record{0x60, 0x27, 0xAC, 0x08, 0xFF, 0xFF, 0x05}));
  // The head repeats the lowest frequency, and its byte 5 points to that channel.
  EXPECT_EQ(recordAt(all, kPassHead), (Record{0x60, 0x27, 0xAC, 0x08, 0xFF, 0x05, 0xFF}));
  for (int i = 0; i < kPassCount; ++i) {
    if (i != 5) {
      EXPECT_EQ(recordAt(all, i), kUnused) << i;
    }
  }
  expectFramesCarry(table, all);
}

TEST(PassTable, ChainInFrequencyOrder) {
  const PassTable table =
      buildPassTable(rowsWith({{2, "433.00000MHz"}, {7, "145.00000MHz"}, {9, "1295.00000MHz"}}));
  EXPECT_EQ(table.count, 3);
  // order runs from lowest to highest frequency; entries past count read 255.
  EXPECT_EQ(table.order[0], 7);
  EXPECT_EQ(table.order[1], 2);
  EXPECT_EQ(table.order[2], 9);
  EXPECT_EQ(table.order[3], 255);
  const Bytes all = passListBytes(table);
  // Channel 7, the lowest, points on to 2 and back to itself; 2 points to 9 and back to 7; 9, the
  // highest, has 0xFF as next.
  EXPECT_EQ(recordAt(all, 7), (Record{0x40, 0x86, 0xA4, 0x08, 0xFF, 0x02, 0x07}));
  EXPECT_EQ(recordAt(all, 2), (Record{0x40, 0x0E, 0xCF, 0x19, 0xFF, 0x09, 0x07}));
  EXPECT_EQ(recordAt(all, 9), (Record{0xC0, 0x21, 0x30, 0x4D, 0xFF, 0xFF, 0x02}));
  EXPECT_EQ(recordAt(all, kPassHead), (Record{0x40, 0x86, 0xA4, 0x08, 0xFF, 0x07, 0xFF}));
  expectFramesCarry(table, all);
}

TEST(PassTable, EqualFrequenciesKeepChannelOrder) {
  const PassTable table =
      buildPassTable(rowsWith({{8, "145.00000MHz"}, {3, "145.00000MHz"}, {0, "433.00000MHz"}}));
  // Equal frequencies keep channel number order, so 3 comes before 8.
  EXPECT_EQ(table.order[0], 3);
  EXPECT_EQ(table.order[1], 8);
  EXPECT_EQ(table.order[2], 0);
}

// A channel in use near 255 MHz must not look unused while its neighbours link to it.
TEST(PassTable, ChannelAt255MhzStaysInTheChain) {
  const PassTable table = buildPassTable(rowsWith({{3, "255.50000MHz"}, {4, "145.00000MHz"}}));
  const Bytes all = passListBytes(table);
  // All four bytes of 255500000 are stored, and channel 4, lower in frequency, still names 3 as
  // its next.
  const std::uint32_t hz = 255'500'000;
  EXPECT_EQ(recordAt(all, 3),
            (Record{static_cast<std::uint8_t>(hz), static_cast<std::uint8_t>(hz >> 8),
                    static_cast<std::uint8_t>(hz >> 16), static_cast<std::uint8_t>(hz >> 24), 0xFF,
                    0xFF, 0x04}));
  EXPECT_EQ(recordAt(all, 4)[5], 3);
}

// An unreadable frequency text sorts first as 0 Hz, and its record is still sent in use.
TEST(PassTable, UnreadableFrequencyIsLinkedAsZero) {
  // 145MHz is unreadable, so channel 1 counts as 0 Hz and leads the chain ahead of channel 0.
  const PassTable table = buildPassTable(rowsWith({{0, "145.00000MHz"}, {1, "145MHz"}}));
  const Bytes all = passListBytes(table);
  EXPECT_EQ(recordAt(all, 1), (Record{0, 0, 0, 0, 0xFF, 0x00, 0x01}));
  EXPECT_EQ(recordAt(all, 0), (Record{0x40, 0x86, 0xA4, 0x08, 0xFF, 0xFF, 0x01}));
  EXPECT_EQ(recordAt(all, kPassHead), (Record{0, 0, 0, 0, 0xFF, 0x01, 0xFF}));
}

TEST(PassTable, FullTableLinksEveryChannel) {
  PassRows rows;
  for (int p = 0; p < kPassCount; ++p) // descending frequencies
    rows[p] = PassRowInput{true, std::to_string(500 - p) + ".00000MHz"};
  const PassTable table = buildPassTable(rows);
  ASSERT_EQ(table.count, kPassCount);
  for (int j = 0; j < kPassCount; ++j)
    EXPECT_EQ(table.order[j], 99 - j);
  const Bytes all = passListBytes(table);
  EXPECT_EQ(recordAt(all, 99)[6], 99); // lowest links to itself
  EXPECT_EQ(recordAt(all, 99)[5], 98);
  EXPECT_EQ(recordAt(all, 0)[5], 0xFF); // highest has no next
  EXPECT_EQ(recordAt(all, 0)[6], 1);
  EXPECT_EQ(recordAt(all, kPassHead)[5], 99);
  expectFramesCarry(table, all);
}

} // namespace
} // namespace memedit
