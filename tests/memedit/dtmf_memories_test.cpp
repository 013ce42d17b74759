/*
 * Tests the DTMF memory settings codec. dtmfWriteFrame builds one of three write frames from a
 * DtmfMemories value, and decodeDtmfFrame reads one frame's reply back over a copy of an earlier
 * value, changing only what that frame holds. replyOf turns raw data bytes into such a reply.
 * dtmfCharsOnly and dtmfSendable filter typed text.
 */
#include "memedit/settings/DtmfMemories.h"

#include "memedit/core/RadioMemMap.h"
#include "read_reply_support.h"

#include <gtest/gtest.h>

namespace memedit {
namespace {

using test::hexDigitsOf;
using test::readReplyWithDigits;
using test::textOf;

// An unused digit is 0x11, so an empty 16-digit memory is sixteen "11" pairs.
const std::string kEmpty16 = std::string(32, '1'); // sixteen "11" pairs

// A read reply of frame `frame` whose data bytes are `data`, padded to 64 with 0x11.
Bytes replyOf(int frame, Bytes data) {
  // 64 bytes make 128 hex digits, and the 0x11 padding reads back as empty digits.
  data.resize(64, 0x11);
  return readReplyWithDigits(dtmfReadFrame(frame), hexDigitsOf(data));
}

TEST(DtmfMemories, DefaultFramesOfEmptyMemories) {
  const DtmfMemories m;
  // Frame 0 holds the timings as wait, head and burst ("010505" by default), then memories 0 to 2:
  // 10 + 6 + 96 + 1 = 113 characters.
  EXPECT_EQ(textOf(dtmfWriteFrame(m, 0)),
            "QX~F01100W010505" + kEmpty16 + kEmpty16 + kEmpty16 + "\r");
  EXPECT_EQ(textOf(dtmfWriteFrame(m, 1)),
            "QX~F01133W" + kEmpty16 + kEmpty16 + kEmpty16 + kEmpty16 + "\r");
  EXPECT_EQ(textOf(dtmfWriteFrame(m, 2)), "QX~F01173W" + kEmpty16 + kEmpty16 + kEmpty16 + "0102\r");
  EXPECT_EQ(dtmfWriteFrame(m, 0).size(), 113u);
  EXPECT_EQ(dtmfWriteFrame(m, 1).size(), 139u);
  EXPECT_EQ(dtmfWriteFrame(m, 2).size(), 111u);
  // Frame 7 gives frame 2's bytes.
  EXPECT_EQ(dtmfWriteFrame(m, 7), dtmfWriteFrame(m, 2));
}

TEST(DtmfMemories, MemoryCodesInAFrame) {
  struct Case {
    std::string memory;
    std::string digits; // of memory 3, the first of frame 1
  };
  const Case cases[] = {
      {"12*#-A", "01020E0F100A" + std::string(20, '1')},
      {"D", "0D" + std::string(30, '1')},
      {"", kEmpty16},
      // Pasted text: only the DTMF characters go out, at most 16.
      {"1a2 b3", "010203" + std::string(26, '1')},
      {"12345678901234567890", "0102030405060708090001020304050607"},
      {"1\xEF\xBC\x92"
       "2",
       "0102" + std::string(28, '1')},
  };
  for (const Case &c : cases) {
    DtmfMemories m;
    m.memory[3] = c.memory;
    // Character 10 onwards, past "QX~F01133W", is memory 3. It is cut to 32 digits because only 16
    // DTMF characters are sent.
    EXPECT_EQ(textOf(dtmfWriteFrame(m, 1)).substr(10, 32), c.digits.substr(0, 32)) << c.memory;
  }
  DtmfMemories m;
  m.dialCh = 8;
  m.pause = 22;
  // Character 106 is 10 + 96, past memories 7 to 9. dialCh 8 is written as 0x09, one higher; pause
  // 22 is 0x16.
  EXPECT_EQ(textOf(dtmfWriteFrame(m, 2)).substr(106, 4), "0916");
  m.wait = 10;
  m.head = 22;
  m.burst = 0;
  EXPECT_EQ(textOf(dtmfWriteFrame(m, 0)).substr(10, 6), "0A1600");
}

TEST(DtmfMemories, DecodesEachFrame) {
  DtmfMemories before;
  before.memory = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  // Reading 01 11 02 gives "12", because 0x11 is skipped mid-memory. Memory 3 keeps its old "3",
  // since frame 0 holds only memories 0 to 2.
  Bytes frame0 = {10, 0, 22, 0x01, 0x11, 0x02};
  frame0.resize(3 + 16, 0x11);
  const auto m0 = decodeDtmfFrame(replyOf(0, frame0), 0, before);
  ASSERT_TRUE(m0);
  EXPECT_EQ(m0->wait, 10);
  EXPECT_EQ(m0->head, 0);
  EXPECT_EQ(m0->burst, 22);
  EXPECT_EQ(m0->memory[0], "12");
  EXPECT_EQ(m0->memory[1], "");
  EXPECT_EQ(m0->memory[3], "3");

  // 0x12 and 0xFF give no character, like 0x11.
  Bytes frame1 = {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x12, 0xFF, 0x09};
  const auto m1 = decodeDtmfFrame(replyOf(1, frame1), 1, before);
  ASSERT_TRUE(m1);
  EXPECT_EQ(m1->memory[3], "ABCD*#-9");
  EXPECT_EQ(m1->memory[0], "0");

  // The dial byte is shown one lower, and 0 stays 0.
  for (const auto &[dial, shown] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{9, 8}}) {
    Bytes frame2(48, 0x11);
    frame2.push_back(static_cast<std::uint8_t>(dial));
    frame2.push_back(3);
    const auto m2 = decodeDtmfFrame(replyOf(2, frame2), 2, before);
    ASSERT_TRUE(m2);
    EXPECT_EQ(m2->dialCh, shown);
    EXPECT_EQ(m2->pause, 3);
    EXPECT_EQ(m2->memory[7], "");
  }
}

TEST(DtmfMemories, RefusesWhatItCannotShow) {
  const DtmfMemories before;
  // Timing bytes beyond their lists.
  for (const Bytes &timings : {Bytes{11, 0, 0}, Bytes{0, 23, 0}, Bytes{0, 0, 23}})
    EXPECT_FALSE(decodeDtmfFrame(replyOf(0, timings), 0, before)) << int(timings[0]);
  Bytes frame2(48, 0x11);
  frame2.push_back(10);
  frame2.push_back(0);
  EXPECT_FALSE(decodeDtmfFrame(replyOf(2, frame2), 2, before));
  frame2[48] = 1;
  frame2[49] = 23;
  EXPECT_FALSE(decodeDtmfFrame(replyOf(2, frame2), 2, before));
  // Digits that are not upper-case hex.
  Bytes reply = replyOf(1, {});
  // Data digits start at reply character 13.
  reply[13] = 'a';
  EXPECT_FALSE(decodeDtmfFrame(reply, 1, before));
  // Frame 2 uses 50 bytes: a spoilt digit beyond them does not matter.
  frame2[49] = 0;
  reply = replyOf(2, frame2);
  // Frame 2's 50 bytes end at digit 13 + 99.
  reply[13 + 100] = 'G';
  EXPECT_TRUE(decodeDtmfFrame(reply, 2, before));
  reply[13 + 99] = 'G';
  EXPECT_FALSE(decodeDtmfFrame(reply, 2, before));
}

TEST(DtmfMemories, CharsOnly) {
  EXPECT_EQ(dtmfCharsOnly("1a2"), "12");
  EXPECT_EQ(dtmfCharsOnly("0123456789ABCD*#-"), "0123456789ABCD*#-");
  // Lower-case letters, E, F, spaces and full-width letters are dropped.
  EXPECT_EQ(dtmfCharsOnly("E F abcd ＡＢ"), "");
  EXPECT_EQ(dtmfCharsOnly(std::string(20, '5')).size(), 20u);
  // dtmfCharsOnly keeps all 20 characters, while dtmfSendable cuts them to 16.
  EXPECT_EQ(dtmfSendable(std::string(20, '5')).size(), 16u);
}

} // namespace
} // namespace memedit
