// The opening title's block and typing rules, and the one-touch keys as the radio's block
// shows them.

#include "memedit/files/OneTouchCodec.h"
#include "memedit/files/TitleCodec.h"
#include "platform/text/ShiftJis.h"

#include <gtest/gtest.h>

namespace memedit {
namespace {

// A 143-byte read reply carrying `data` (hex digits, up to 128 of them, the rest "0").
Bytes readReply(const std::string &data) {
  std::string s = "QX~F001A0R\r\r\n" + data;
  s.resize(kReadReplyDataStart + 128, '0');
  s += "\r\n";
  return Bytes(s.begin(), s.end());
}

std::string digitsOf(const Bytes &frame, std::size_t from, std::size_t n) {
  return std::string(frame.begin() + static_cast<long>(from),
                     frame.begin() + static_cast<long>(from + n));
}

TEST(TitleCodecTest, BlockOfTheWorkedExample) {
  const Bytes frame = titleWriteFrame(convertTitle("AB:1~"), false);
  ASSERT_EQ(frame.size(), kTitleWriteFrameLength);
  EXPECT_EQ(digitsOf(frame, 0, 10), "QX~F001A0W");
  EXPECT_EQ(digitsOf(frame, 10, 64), "410042004087" + std::string(52, '0'));
  EXPECT_EQ(digitsOf(frame, 74, 4), "0000");
  EXPECT_EQ(frame.back(), kCr);
  EXPECT_EQ(digitsOf(titleWriteFrame(convertTitle("AB:1~"), true), 74, 4), "1111");
}

TEST(TitleCodecTest, ConversionAndLimits) {
  const std::pair<const char *, const char *> conversions[] = {
      {"ABCDE", "ABCDE"}, {"X:8~", "X⑧"}, {"A", "A"}, {"", ""}, {":9~", ":9~"},
  };
  for (const auto &[box, converted] : conversions)
    EXPECT_EQ(convertTitle(box), converted) << box;
  // 15 letters and a token: 16 characters, all sent.
  const std::string box = std::string(15, 'A') + ":2~";
  EXPECT_EQ(titleCountedLength(box), 17);
  EXPECT_EQ(digitsOf(titleWriteFrame(convertTitle(box), false), 10 + 60, 4), "4187");
  // Loading and writing keep 16 characters, a token counting as one.
  EXPECT_EQ(limitTitleText(std::string(17, 'A')), std::string(16, 'A'));
  EXPECT_EQ(limitTitleText(std::string(15, 'A') + ":3~Z"), std::string(15, 'A') + ":3~");
  EXPECT_EQ(titleCountedLength(":1~:2~:3~:4~:5~:6~:7~:8~"), 16);
}

TEST(TitleCodecTest, TypingFilter) {
  const std::string fifteen(15, 'A');
  const std::string sixteen(16, 'A');
  const int kanji = platform::text::shiftJisCode(U'あ'); // in CharTable
  const int missing = platform::text::shiftJisCode(U'亜');
  EXPECT_FALSE(titleAcceptsKey("", 22));
  EXPECT_TRUE(titleAcceptsKey(sixteen, 8));
  EXPECT_FALSE(titleAcceptsKey(sixteen, 'B'));
  EXPECT_TRUE(titleAcceptsKey(fifteen, 'B'));
  EXPECT_FALSE(titleAcceptsKey(fifteen, kanji));
  EXPECT_TRUE(titleAcceptsKey(std::string(14, 'A'), kanji));
  EXPECT_FALSE(titleAcceptsKey("", missing));
  EXPECT_TRUE(titleAcceptsToken(fifteen));
  EXPECT_FALSE(titleAcceptsToken(sixteen));
}

TEST(TitleCodecTest, ReadBlocksSkipZeroCodes) {
  // Codes 0x0041, 0x0000, 0x0042, then the circled digit 3; slide high digit "1".
  const std::string codes = "41000000420042870000" + std::string(44, '0');
  auto title = decodeTitleReply(readReply(codes + "10"));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->converted, "AB③");
  EXPECT_EQ(title->boxText, "AB:3~");
  EXPECT_TRUE(title->slideOn);
  EXPECT_FALSE(decodeTitleReply(readReply(codes + "01"))->slideOn);
  // A digit that is no upper-case hex digit refuses the whole block.
  EXPECT_FALSE(decodeTitleReply(readReply("4a00")));
  Bytes shortReply = readReply(codes);
  shortReply.pop_back();
  EXPECT_FALSE(decodeTitleReply(shortReply));
}

TEST(OneTouchCodecTest, KeysFromTheBlock) {
  const auto keys = decodeOneTouchReply(readReply("070500FF0000" + std::string(42, '0')));
  ASSERT_TRUE(keys);
  EXPECT_EQ((*keys)[0].bank, 7);
  EXPECT_EQ((*keys)[0].channel, 5);
  EXPECT_EQ((*keys)[1].bank, 0xFF);
  EXPECT_FALSE(decodeOneTouchReply(readReply("07050G")));
}

TEST(OneTouchCodecTest, WhereAKeyLands) {
  BankSizes sizes{};
  sizes[0] = 10;
  sizes[3] = 20;
  sizes[7] = 6;
  const BankMapArray map = bankMapFromSizes(sizes);
  struct Case {
    OneTouchKeyBytes key;
    bool noSet;
    int bank;
    int channel;
  };
  const Case cases[] = {
      {{7, 5}, false, 2, 5},   // bank 7 is the third listed bank
      {{7, 6}, false, 2, 0},   // past the bank's channels
      {{3, 19}, false, 1, 19}, //
      {{5, 3}, false, 0, 0},   // a bank without channels now
      {{0xFF, 9}, true, 0, 0}, // not set
  };
  for (const Case &c : cases) {
    const OneTouchKeyShown shown = shownKey(c.key, map, sizes);
    EXPECT_EQ(shown.noSet, c.noSet) << int(c.key.bank);
    EXPECT_EQ(shown.bankPosition, c.bank) << int(c.key.bank);
    EXPECT_EQ(shown.channelPosition, c.channel) << int(c.key.bank);
  }
}

} // namespace
} // namespace memedit
