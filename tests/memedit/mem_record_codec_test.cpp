/*
 * Checks the codec that turns a channel row into a 64-byte radio record and back, plus its helpers
 * for frequency, offset and name texts. Golden tests pin the exact bytes of the sample row, and
 * round trips check that encoding and then decoding returns the row unchanged. The remaining tests
 * change one byte or digit of an encoded record and check what the decoder makes of it. Every
 * reply is built around the read frame of address 0x01200, and decoding writes into a ChannelRow
 * passed by reference.
 */
#include "memedit/core/MemRecordCodec.h"
#include "read_reply_support.h"

#include <gtest/gtest.h>

#include <string>

namespace memedit {
namespace {

using test::bytesOf;
using test::canonicalRow;
using test::hexDigitsOf;

// A read reply of record 1 with these data digits.
Bytes replyWithDigits(const std::string &digits) {
  // The digits are placed in the reply as given, not checked, so a test can put a non-hex
  // character where a field's digit stands.
  return test::readReplyWithDigits(readFrame(0x01200), digits);
}
// Record-level tests go through the same hex digit text that a radio reply carries, so the digit
// parsing is exercised too.
Bytes replyFor(const MemRecordBytes &record) {
  return replyWithDigits(hexDigitsOf(record));
}

ChannelRow sampleRow() {
  // 145 MHz FM, step 1MHz, carrier 2300Hz, TSQ, tones 88.5/100.0, DCS 054, +0.600MHz, skipped.
  return canonicalRow("145.00000MHz", 1, 15, 20, 3, 8, 12, 10, 1, "0.600MHz", true, "ABC");
}

// 64 bytes as 128 hex digits: status at byte 0, frequency in bytes 1 to 4 low byte first
// (145,000,000 = 0x08A48640 gives 40 86 A4 08), offset in bytes 7 to 10 (600,000 = 0x000927C0),
// and the name from byte 32 at two bytes per slot.
const std::string kSampleRecordHex = "02"
                                     "4086A408"
                                     "01"
                                     "0F"
                                     "C0270900"
                                     "01"
                                     "03"
                                     "09"
                                     "0D"
                                     "0A"
                                     "14"
                                     "00"
                                     "3E"
                                     "01"
                                     "0A" +
                                     std::string(22, '0') + "410042004300" + std::string(52, '0');

// The frame is the 10-character head "QX~F01200W", 128 digits and a carriage return, so
// kMemWriteFrameLength is 139.
TEST(MemRecordCodec, GoldenWriteFrame) {
  const Bytes frame = memWriteFrame(1, sampleRow());
  EXPECT_EQ(frame, bytesOf("QX~F01200W" + kSampleRecordHex + "\r"));
  EXPECT_EQ(frame.size(), kMemWriteFrameLength);
  EXPECT_EQ(kMemWriteReplyLength, 145u);
}

// Decoding the golden digits gives the sample row exactly, so encode and decode are pinned to the
// same bytes.
TEST(MemRecordCodec, GoldenDecode) {
  ChannelRow row;
  ASSERT_TRUE(decodeMemRecord(replyWithDigits(kSampleRecordHex), row));
  EXPECT_EQ(row, sampleRow());
}

// Addresses are 0x01200 + 64 × (record − 1), and rows 1, 1101, 1300 and 1623 use their own number.
// Row 1102 uses record 1201 (0x13E00), and row 1103 uses record 1102 (0x12540). The write frame's
// head uses the same address.
TEST(MemRecordCodec, RowsUseTheirRecordAddress) {
  const std::pair<int, const char *> cases[] = {
      {1, "QX~F01200R\r"},    {1101, "QX~F12500R\r"}, {1102, "QX~F13E00R\r"},
      {1103, "QX~F12540R\r"}, {1300, "QX~F156C0R\r"}, {1623, "QX~F1A780R\r"},
  };
  for (const auto &[row, frame] : cases)
    EXPECT_EQ(memReadFrame(row), bytesOf(frame)) << row;
  const Bytes write = memWriteFrame(1102, sampleRow());
  EXPECT_EQ(std::string(write.begin(), write.begin() + 10), "QX~F13E00W");
}

// i covers every DCS index, and the other fields cycle with different moduli so that many
// combinations occur. Rows spread by i × 16 modulo kLastRow, plus one, so the row stays in
// 1..kLastRow.
TEST(MemRecordCodec, RoundTripOverEveryListValue) {
  const char *freqs[] = {"0.05000MHz",    "0.52200MHz",    "145.00000MHz", "433.12345MHz",
                         "1295.99990MHz", "4294.96720MHz", "53.75000MHz",  "9.99999MHz"};
  const char *offsets[] = {"0.000MHz", "0.600MHz", "5.000MHz", "99.999MHz", "999.999MHz"};
  const char *names[] = {
      "", "ABC", "\u2460AB\u2467", "0123456789ABCDEF", "\uFF71\u30A2\u5C40", "\uFF2A\uFF32"};
  for (int i = 0; i < kDcsCount; ++i) {
    const int row = 1 + (i * 16) % kLastRow;
    const ChannelRow original =
        canonicalRow(freqs[i % 8], i % 4, i % kStepCount, i % kCarrierCount, i % 6, i % kToneCount,
                     (i * 7) % kToneCount, i, i % 3, offsets[i % 5], i % 2 == 1, names[i % 6]);
    // The target starts as a default row, so every compared field must come from the record
    // itself.
    ChannelRow decoded; // start values and empty cells
    ASSERT_TRUE(decodeMemRecord(replyFor(encodeMemRecord(row, original)), decoded));
    EXPECT_EQ(decoded, original) << i;
  }
}

// Byte 0 is 0x02 or 0x01 depending on the frequency, and each boundary is checked from both sides,
// for example 135.99999 MHz against 136.00000 MHz. Row 1610 gives 0x01 at 140 MHz where row 1
// gives 0x02, so the row also counts. Empty and unparsable texts give 0x01.
TEST(MemRecordCodec, StatusByte) {
  struct Case {
    int row;
    const char *freq;
    std::uint8_t status;
  };
  const Case cases[] = {
      {1, "145.00000MHz", 0x02},
      {1, "140.00000MHz", 0x02},
      {1610, "140.00000MHz", 0x01},
      {1623, "433.00000MHz", 0x01},
      {1, "53.75000MHz", 0x02},
      {1, "53.76000MHz", 0x01},
      {1, "476.75000MHz", 0x02},
      {1, "477.00000MHz", 0x01},
      {1, "860.75000MHz", 0x02},
      {1, "135.99999MHz", 0x01},
      {1, "136.00000MHz", 0x02},
      {1, "169.99999MHz", 0x02},
      {1, "170.00000MHz", 0x01},
      {1, "420.00000MHz", 0x02},
      {1, "470.00000MHz", 0x01},
      {1, "1240.00000MHz", 0x02},
      {1, "1299.99999MHz", 0x02},
      {1, "1300.00000MHz", 0x01},
      {1, "0.52199MHz", 0x01},
      {1, "0.52200MHz", 0x02},
      {1, "1.61999MHz", 0x02},
      {1, "1.62000MHz", 0x01},
      {1, "87.60000MHz", 0x02},
      {1, "107.90000MHz", 0x01},
      {1, "", 0x01},
      {1, "145MHz", 0x01},
  };
  for (const Case &c : cases) {
    ChannelRow row = sampleRow();
    row.cells[kColFreq] = c.freq;
    EXPECT_EQ(encodeMemRecord(c.row, row)[0], c.status) << c.row << " " << c.freq;
  }
}

TEST(MemRecordCodec, FrequencyAndOffsetTexts) {
  struct Freq {
    const char *text;
    std::uint32_t hz;
  };
  // The split depends on the text's length. An 11-character text reads as "14" and ".0000", and a
  // non-digit stops the integer part. Anything above 4,294,967,295 Hz comes back as 0.
  const Freq freqs[] = {
      {"5.00000MHz", 5'000'000},
      {"14.50000MHz", 14'500'000},
      {"145.00626MHz", 145'006'260},
      {"1295.00000MHz", 1'295'000'000},
      {"4294.96729MHz", 4'294'967'290},
      {"4294.96730MHz", 0}, // above 32 bits: unparsable
      {"9999.99999MHz", 0},
      {"145.0000MHz", 14'000'000}, // 11 characters: split as "14" and ".0000"
      {"145.000000MHz", 145'000'000},
      {"145.00MHz", 0}, // no split for this length
      {"14x.00000MHz", 14'000'000},
      {"", 0},
  };
  for (const Freq &f : freqs)
    EXPECT_EQ(frequencyHzFromText(f.text), f.hz) << f.text;

  struct Offset {
    const char *text;
    std::optional<std::uint32_t> hz;
  };
  // An offset needs exactly three decimals and at most three integer digits; anything else gives
  // no value rather than zero.
  const Offset offsets[] = {{"0.600MHz", 600'000},
                            {"0.000MHz", 0},
                            {"12.500MHz", 12'500'000},
                            {"123.456MHz", 123'456'000},
                            {"0.6MHz", {}},
                            {"1234.000MHz", {}},
                            {"", {}}};
  for (const Offset &o : offsets)
    EXPECT_EQ(parseOffsetText(o.text), o.hz) << o.text;
}

// When the offset cannot be parsed, both the shift byte 11 and the offset bytes 7 to 10 are zero.
// With a valid offset, "-" gives shift code 2 and "Off" gives 0.
TEST(MemRecordCodec, UnparsableOffsetSendsNoShift) {
  ChannelRow row = sampleRow();
  row.cells[kColShiftFreq] = "0.6MHz";
  const MemRecordBytes record = encodeMemRecord(1, row);
  EXPECT_EQ(record[11], 0);
  EXPECT_EQ(record[7] | record[8] | record[9] | record[10], 0);
  row.cells[kColShiftFreq] = "0.600MHz";
  row.cells[kColShift] = "-";
  EXPECT_EQ(encodeMemRecord(1, row)[11], 2);
  row.cells[kColShift] = "Off";
  EXPECT_EQ(encodeMemRecord(1, row)[11], 0);
}

TEST(MemRecordCodec, RecordCodesOfModeAndToneType) {
  ChannelRow row = sampleRow();
  // Any text outside the list, including lowercase "fm" and an empty cell, gets code 0, the same
  // as NFM. Likewise "CTCSS" falls to tone type 0.
  const std::pair<const char *, int> modes[] = {{"NFM", 0}, {"FM", 1}, {"AM", 2},
                                                {"WFM", 3}, {"fm", 0}, {"", 0}};
  for (const auto &[text, code] : modes) {
    row.cells[kColMode] = text;
    EXPECT_EQ(encodeMemRecord(1, row)[5], code) << text;
  }
  const std::pair<const char *, int> toneTypes[] = {
      {"None", 0}, {"Train", 1}, {"Tone", 2}, {"TSQ", 3}, {"SQ", 4}, {"DCS", 5}, {"CTCSS", 0}};
  for (const auto &[text, code] : toneTypes) {
    row.cells[kColToneType] = text;
    EXPECT_EQ(encodeMemRecord(1, row)[12], code) << text;
  }
  // Only an exact "*" marks a skip; " *" with a leading space gives 0.
  row.cells[kColSkip] = " *";
  EXPECT_EQ(encodeMemRecord(1, row)[19], 0);
}

// With memUsed 0, every byte is zero whatever the other cells hold, and the frame carries 128 '0'
// digits.
TEST(MemRecordCodec, UnusedRowIsAllZero) {
  ChannelRow row = sampleRow();
  row.memUsed = 0;
  EXPECT_EQ(encodeMemRecord(1, row), MemRecordBytes{});
  EXPECT_EQ(memWriteFrame(1, row), bytesOf("QX~F01200W" + std::string(128, '0') + "\r"));
}

// Each slot is two bytes, low byte first: ASCII and half-width katakana take one byte plus a zero,
// and ① is 0x8740. A character with no code becomes '?', and only the first 16 characters fit.
TEST(MemRecordCodec, NameSlots) {
  struct Case {
    const char *memName;
    std::vector<std::uint8_t> bytes; // slots from byte 32 on; the rest are zero
  };
  const Case cases[] = {
      {"ABC", {0x41, 0x00, 0x42, 0x00, 0x43, 0x00}},
      {"\u2460", {0x40, 0x87}},                  // ①
      {"\u2467Z", {0x47, 0x87, 0x5A, 0x00}},     // ⑧Z
      {"\uFF71", {0xB1, 0x00}},                  // half-width katakana: one byte
      {"\u3042", {0xA0, 0x82}},                  // あ
      {"\U0001F600A", {0x3F, 0x00, 0x41, 0x00}}, // no code: '?'
      {"0123456789ABCDEFGHIJ",
       {'0', 0, '1', 0, '2', 0, '3', 0, '4', 0, '5', 0, '6', 0, '7', 0,
        '8', 0, '9', 0, 'A', 0, 'B', 0, 'C', 0, 'D', 0, 'E', 0, 'F', 0}}, // longer than
                                                                          // the record:
                                                                          // first 16 slots
  };
  for (const Case &c : cases) {
    ChannelRow row = sampleRow();
    row.memName = c.memName;
    const MemRecordBytes record = encodeMemRecord(1, row);
    std::vector<std::uint8_t> expected = c.bytes;
    // Case bytes are padded with zeros to the full 2 × kNameSlots name area, so trailing slots
    // must be zero.
    expected.resize(2 * kNameSlots, 0);
    EXPECT_EQ(std::vector<std::uint8_t>(record.begin() + 32, record.end()), expected) << c.memName;
  }
}

// Zero slots are skipped rather than ending the name, so A, ①, ｱ and the final B at byte 62 all
// survive. memName keeps ①, while the cell shows it as the token ":1~".
TEST(MemRecordCodec, NameDecodeSkipsEmptySlotsAndShowsTokens) {
  MemRecordBytes record = encodeMemRecord(1, sampleRow());
  std::fill(record.begin() + 32, record.end(), 0);
  const std::uint8_t name[] = {0x41, 0x00, 0x00, 0x00, 0x40, 0x87, 0x00, 0x00, 0xB1, 0x00};
  std::copy(std::begin(name), std::end(name), record.begin() + 32);
  record[62] = 0x42; // the last slot still counts
  ChannelRow row;
  ASSERT_TRUE(decodeMemRecord(replyFor(record), row));
  EXPECT_EQ(row.memName, "A\u2460\uFF71B");
  EXPECT_EQ(row.cells[kColName], "A:1~\uFF71B");
}

// The table shows a name from the radio as a file keeps it: what a Save and an Open give back.
// The radio gets back the codes it sent.
TEST(MemRecordCodec, NameDecodeShowsWhatAFileKeeps) {
  struct Case {
    std::vector<std::uint8_t> slots; // low byte first
    const char *shown;
    const char *memName;
  };
  // memName keeps whatever the codes decode to. Codes with no character become U+FFFD, which the
  // shown cell drops, and a carriage return shows as a space.
  const Case cases[] = {
      // "縺ゅ≠": 0xE381 is a kanji the radio cannot show (its bytes are UTF-8 "ああ").
      {{0x81, 0xE3, 0xE3, 0x82, 0x82, 0x81}, "\u3085\u2260", "\u7E3A\u3085\u2260"},
      // "ﾂ≪≠": all of it shown.
      {{0xC2, 0x00, 0xE1, 0x81, 0x82, 0x81}, "\uFF82\u226A\u2260", "\uFF82\u226A\u2260"},
      // A code that is no character, a control character, a glyph.
      {{0x80, 0x00, 0x41, 0x00, 0x0D, 0x00, 0x40, 0x85, 0x47, 0x87},
       "A :8~",
       "\uFFFDA\r\uFFFD\u2467"},
  };
  for (const Case &c : cases) {
    MemRecordBytes record = encodeMemRecord(1, sampleRow());
    std::fill(record.begin() + 32, record.end(), 0);
    std::copy(c.slots.begin(), c.slots.end(), record.begin() + 32);
    ChannelRow row;
    ASSERT_TRUE(decodeMemRecord(replyFor(record), row));
    EXPECT_EQ(row.cells[kColName], c.shown) << c.shown;
    EXPECT_EQ(row.memName, c.memName) << c.shown;
    // The cell equals shownRadioText of memName, so the table text is derived from memName alone.
    EXPECT_EQ(shownRadioText(row.memName), c.shown);
  }
}

TEST(MemRecordCodec, Rounding) {
  // Exact halves go to the even neighbour: 25/10 gives 2 and 35/10 gives 4.
  EXPECT_EQ(roundHalfEven(25, 10), 2u);
  EXPECT_EQ(roundHalfEven(35, 10), 4u);
  EXPECT_EQ(roundHalfEven(36, 10), 4u);
  EXPECT_EQ(roundHalfEven(34, 10), 3u);
  // Frequencies are rounded to 10 Hz. 145,006,255 is a half between 14,500,625 and 14,500,626
  // tens, so it goes to the even 626, while 145,006,245 goes to 624. The 32-bit maximum formats as
  // 4294.96730, a text that frequencyHzFromText rejects.
  const std::pair<std::uint32_t, const char *> freqs[] = {{145'006'255, "145.00626MHz"},
                                                          {145'006'245, "145.00624MHz"},
                                                          {145'006'246, "145.00625MHz"},
                                                          {522'000, "0.52200MHz"},
                                                          {50'000, "0.05000MHz"},
                                                          {99'994, "0.09999MHz"},
                                                          {0, "0.00000MHz"},
                                                          {4'294'967'295u, "4294.96730MHz"},
                                                          {1'295'000'000, "1295.00000MHz"}};
  for (const auto &[hz, text] : freqs)
    EXPECT_EQ(formatFrequency(hz), text) << hz;
  // Offsets are rounded to kHz: 1,500 and 2,500 both give 0.002, since 1.5 and 2.5 both round to
  // the even 2.
  const std::pair<std::uint32_t, const char *> offsets[] = {
      {600'000, "0.600MHz"}, {0, "0.000MHz"},           {1'500, "0.002MHz"},
      {2'500, "0.002MHz"},   {12'345'500, "12.346MHz"}, {5'000'000, "5.000MHz"}};
  for (const auto &[hz, text] : offsets)
    EXPECT_EQ(formatOffset(hz), text) << hz;
}

TEST(MemRecordCodec, UnusedRecordOnlyClearsTheFlag) {
  const ChannelRow before = sampleRow();
  // For status bytes 0x00, 0x10 and 0xF0, decoding only clears memUsed, and every other field of
  // the row before the decode is kept.
  for (const std::uint8_t status : {0x00, 0x10, 0xF0}) {
    MemRecordBytes record = encodeMemRecord(1, before);
    record[0] = status;
    ChannelRow row = before;
    ASSERT_TRUE(decodeMemRecord(replyFor(record), row));
    ChannelRow expected = before;
    expected.memUsed = 0;
    EXPECT_EQ(row, expected) << int(status);
  }
  // Status 0x03, which is neither of the encoder's two codes, still counts as in use.
  MemRecordBytes inUse = encodeMemRecord(1, before);
  inUse[0] = 0x03;
  ChannelRow row;
  ASSERT_TRUE(decodeMemRecord(replyFor(inUse), row));
  EXPECT_EQ(row.memUsed, 1);
}

// Blank radio memory holds bytes the lists do not cover; each such field takes its start value
// and the rest of the record is still decoded.
TEST(MemRecordCodec, OutOfRangeFieldsTakeStartValues) {
  struct Case {
    int offset;
    std::uint8_t value;
  };
  // Pairs cover each list's low and high out-of-range values for carrier (16), transmit tone (13),
  // receive tone (14) and DCS (15). The field falls back to its start index and that list's text,
  // and the other fields decode normally.
  const Case cases[] = {{16, 29}, {16, 0xFF}, {13, 0},   {13, 40},
                        {14, 0},  {14, 0xFF}, {15, 104}, {15, 0xFF}};
  for (const Case &c : cases) {
    MemRecordBytes record = encodeMemRecord(1, sampleRow());
    record[c.offset] = c.value;
    ChannelRow row;
    ASSERT_TRUE(decodeMemRecord(replyFor(record), row));
    ChannelRow expected = sampleRow();
    if (c.offset == 16) {
      expected.carrierIdx = kStartCarrierIdx;
      expected.cells[kColCarrier] = CarrierList[kStartCarrierIdx];
    } else if (c.offset == 13) {
      expected.txToneIdx = kStartToneIdx;
      expected.cells[kColTxTone] = ToneList[kStartToneIdx];
    } else if (c.offset == 14) {
      expected.rxToneIdx = kStartToneIdx;
      expected.cells[kColRxTone] = ToneList[kStartToneIdx];
    } else {
      expected.dcsIdx = kStartDcsIdx;
      expected.cells[kColDcs] = DcsList[kStartDcsIdx];
    }
    EXPECT_EQ(row, expected) << c.offset << " " << int(c.value);
  }

  // In an all-0xFF record, the record counts as in use, the tone type shows "None" and the mode
  // cell stays empty.
  MemRecordBytes blank;
  blank.fill(0xFF);
  ChannelRow row;
  ASSERT_TRUE(decodeMemRecord(replyFor(blank), row));
  EXPECT_EQ(row.memUsed, 1);
  EXPECT_EQ(row.carrierIdx, kStartCarrierIdx);
  EXPECT_EQ(row.txToneIdx, kStartToneIdx);
  EXPECT_EQ(row.dcsIdx, kStartDcsIdx);
  EXPECT_EQ(row.cells[kColToneType], "None");
  EXPECT_EQ(row.cells[kColMode], "");
}

TEST(MemRecordCodec, LowDigitFields) {
  struct Case {
    int offset;
    std::uint8_t value;
    int column;
    const char *text;
  };
  // Only the low hex digit of the step, mode, tone type, shift and skip bytes is read, so 0x1A
  // gives step digit A and 0x21 gives "+". Tone type codes from 6 to A show "None".
  const Case cases[] = {
      {6, 0x1A, kColStep, "100KHz"},                             // high digit of the step not read
      {5, 0x12, kColMode, "AM"},        {5, 0x04, kColMode, ""}, // no mode 4: empty cell
      {12, 0x05, kColToneType, "DCS"},  {12, 0x06, kColToneType, "None"},
      {12, 0x09, kColToneType, "None"}, {12, 0x0A, kColToneType, "None"},
      {11, 0x21, kColShift, "+"},       {11, 0x03, kColShift, "Off"},
      {19, 0x11, kColSkip, "*"},        {19, 0x02, kColSkip, ""},
  };
  for (const Case &c : cases) {
    MemRecordBytes record = encodeMemRecord(1, sampleRow());
    record[c.offset] = c.value;
    ChannelRow row = sampleRow();
    // A row that starts with "Train" shows that the decoder sets the tone type cell itself and
    // never keeps the old text.
    row.cells[kColToneType] = "Train"; // never kept from before
    ASSERT_TRUE(decodeMemRecord(replyFor(record), row));
    EXPECT_EQ(row.cells[c.column], c.text) << c.offset << " " << int(c.value);
  }
}

TEST(MemRecordCodec, StepDigitOutsideTheListTakesTheStartStep) {
  std::string digits = kSampleRecordHex;
  // Digit 13 is the low digit of byte 6, the step. A non-hex character there still decodes, and
  // the step falls back to its start value.
  digits[2 * 6 + 1] = ' '; // not a digit at all
  ChannelRow row = sampleRow();
  ASSERT_TRUE(decodeMemRecord(replyWithDigits(digits), row));
  EXPECT_EQ(row.stepIdx, kStartStepIdx);
  EXPECT_EQ(row.cells[kColStep], StepList[kStartStepIdx]);
}

// One extra line feed after a valid reply makes it rejected, and so does an empty reply. In both
// cases the row stays at its default.
TEST(MemRecordCodec, RejectedReplyLeavesTheRowAlone) {
  Bytes reply = replyWithDigits(kSampleRecordHex);
  reply.push_back(kLf);
  ChannelRow row;
  EXPECT_FALSE(decodeMemRecord(reply, row));
  EXPECT_FALSE(decodeMemRecord({}, row));
  EXPECT_EQ(row, ChannelRow{});
}

// Only ① to ⑧ have tokens, ":1~" to ":8~". Tokens such as ":9~", ":0~" and a trailing ":1" stay as
// plain text, and in "::2~~" only the inner ":2~" converts.
TEST(MemRecordCodec, IconTokens) {
  EXPECT_EQ(namesToTokens("A\u2460\u2467B"), "A:1~:8~B");
  EXPECT_EQ(namesToTokens("\u2468"), "\u2468"); // ⑨ is no glyph
  EXPECT_EQ(tokensToNames("A:1~:8~B"), "A\u2460\u2467B");
  EXPECT_EQ(tokensToNames(":9~:0~:1"), ":9~:0~:1");
  EXPECT_EQ(tokensToNames("::2~~"), ":\u2461~");
  EXPECT_EQ(tokensToNames(namesToTokens("\u3042\u2463x")), "\u3042\u2463x");
}

} // namespace
} // namespace memedit
