// The boot loader's frames, commands and answer decoders.

#include "fwload/BootFrame.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace fwload;

namespace {

// The bytes of the text exactly as they stand: the identification, connect and port-pin replies
// carry their command's echo inside the text itself.
std::vector<std::uint8_t> Reply(std::string_view text) {
  return {text.begin(), text.end()};
}

// `echo` bytes of echo followed by the answer text.
std::vector<std::uint8_t> echoThen(std::size_t echo, std::string_view answer) {
  // The answer begins at offset `echo`, the same offset the tests hand to the decoders.
  std::vector<std::uint8_t> reply(echo, 0x55);
  reply.insert(reply.end(), answer.begin(), answer.end());
  return reply;
}

// ASSERT stops at the first byte that is not 0xFF, so a bad frame reports one byte rather than a
// thousand.
void expectFilledFrom(const BootFrame &frame, std::size_t from) {
  for (std::size_t i = from; i < kFrameSumOffset; ++i)
    ASSERT_EQ(frame[i], 0xFF) << "byte " << i;
}

// 'E' + 'D' is 0x89; the 1,027 bytes of 0xFF from byte 4 to byte 1030 add 261,885, giving 262,022,
// whose low byte is 0x86.
TEST(BootFrame, EndFrameGolden) {
  const BootFrame frame = buildEndFrame();
  EXPECT_EQ(frame[0], 0xFF);
  EXPECT_EQ(frame[1], 0xFE);
  EXPECT_EQ(frame[2], 0x45);
  EXPECT_EQ(frame[3], 0x44);
  expectFilledFrom(frame, 4);
  EXPECT_EQ(frame[1031], 0x86);
}

// The same 32 list bytes follow the header whether or not the boot block is erased; only the ninth
// four-byte entry, and with it the sum, changes.
TEST(BootFrame, EraseFrameGolden) {
  const std::vector<std::uint8_t> list = {0x00, 0x0F, 0xEF, 0xFE, 0x00, 0x0F, 0xDF, 0xFE,
                                          0x00, 0x0F, 0xBF, 0xFE, 0x00, 0x0F, 0x9F, 0xFE,
                                          0x00, 0x0F, 0x7F, 0xFE, 0x00, 0x0E, 0xFF, 0xFE,
                                          0x00, 0x0D, 0xFF, 0xFE, 0x00, 0x0C, 0xFF, 0xFE};
  for (bool boot : {false, true}) {
    const BootFrame frame = buildEraseFrame(boot);
    EXPECT_EQ(std::vector<std::uint8_t>(frame.begin(), frame.begin() + 4),
              (std::vector<std::uint8_t>{0xFF, 0xFE, 'B', 'E'}));
    EXPECT_EQ(std::vector<std::uint8_t>(frame.begin() + 4, frame.begin() + 36), list);
    // The boot entry's bytes add up to 0x20C instead of 0x3FC; the difference, 0x1F0, raises the
    // sum byte by 0x10 modulo 256, from 0xAE to 0xBE.
    const std::vector<std::uint8_t> ninth(frame.begin() + 36, frame.begin() + 40);
    if (boot) {
      EXPECT_EQ(ninth, (std::vector<std::uint8_t>{0x00, 0x0F, 0xFF, 0xFE}));
      EXPECT_EQ(frame[1031], 0xBE);
    } else {
      EXPECT_EQ(ninth, (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
      EXPECT_EQ(frame[1031], 0xAE);
    }
    expectFilledFrom(frame, 40);
  }
}

TEST(BootFrame, ProgramFrameGolden) {
  FlashImage image;
  for (std::uint32_t c = 0; c < 16; ++c)
    image.storeByte(0xC040, c, static_cast<std::uint8_t>(c));
  image.storeByte(0xC07F, 15, 0x77); // the block's last byte
  image.storeByte(0xC080, 0, 0x11);  // the next block: not in this frame
  const BootFrame frame = buildProgramFrame(image, 0xC040);
  // The address field is the byte address of the block's first line, 0xC040 x 16 = 0xC0400, as
  // three bytes with the high byte first.
  EXPECT_EQ(std::vector<std::uint8_t>(frame.begin(), frame.begin() + 7),
            (std::vector<std::uint8_t>{0xFF, 0xFE, 'P', 'G', 0x0C, 0x04, 0x00}));
  for (std::size_t c = 0; c < 16; ++c)
    EXPECT_EQ(frame[7 + c], c);
  for (std::size_t i = 23; i < 1030; ++i)
    ASSERT_EQ(frame[i], 0xFF) << "byte " << i; // unused lines go out as they are, 0xFF
  EXPECT_EQ(frame[1030], 0x77);
  // 'P' + 'G' + 0x0C + 0x04 + 0..15 + 1,007 x 0xFF + 0x77, low byte
  EXPECT_EQ(frame[1031], 0xA7);
  // The hand-worked sum must also match the library's own bootFrameSum.
  EXPECT_EQ(frame[1031], bootFrameSum(frame));

  EXPECT_EQ(buildProgramFrame(image, 0xC000)[4], 0x0C);
  const BootFrame last = buildProgramFrame(image, 0xFEC0);
  EXPECT_EQ(std::vector<std::uint8_t>(last.begin() + 4, last.begin() + 7),
            (std::vector<std::uint8_t>{0x0F, 0xEC, 0x00}));
  const BootFrame boot = buildProgramFrame(image, 0xFFC0);
  EXPECT_EQ(std::vector<std::uint8_t>(boot.begin() + 4, boot.begin() + 7),
            (std::vector<std::uint8_t>{0x0F, 0xFC, 0x00}));
}

// Only bytes 2 to 1030 count: the 0x80s at bytes 0, 1 and 1031 would change the sum, yet it comes
// out as 0x01 + 0x02 = 0x03.
TEST(BootFrame, SumLeavesOutTheMarkAndTheSumByte) {
  BootFrame frame{};
  frame[0] = 0x80;
  frame[1] = 0x80;
  frame[2] = 0x01;
  frame[1030] = 0x02;
  frame[1031] = 0x80;
  EXPECT_EQ(bootFrameSum(frame), 0x03);
}

// Each answer follows 1,032 bytes of echo; the eight two-letter answers give 0 to 7, and a
// lower-case answer, CR and LF swapped, a missing LF, an unknown pair or nothing at all gives 8.
TEST(LoaderAnswers, DecodeAnswerTable) {
  struct Case {
    std::string_view answer;
    AnswerCode code;
  } cases[] = {{"OK\r\n", 0}, {"NG\r\n", 1}, {"ED\r\n", 2}, {"CT\r\n", 3}, {"BE\r\n", 4},
               {"PG\r\n", 5}, {"RA\r\n", 6}, {"EE\r\n", 7}, {"ok\r\n", 8}, {"OK\n\r", 8},
               {"OK\r", 8},   {"XY\r\n", 8}, {"RE\r\n", 8}, {"", 8}};
  for (const Case &c : cases)
    EXPECT_EQ(DecodeAnswer(echoThen(1032, c.answer), 1032), c.code) << c.answer;
  // With the offset at 5, past the four-byte reply, there is nothing to read and the result is 8.
  EXPECT_EQ(DecodeAnswer(Reply("OK\r\n"), 5), 8); // offset past the reply
}

// Status answers carry CR LF on both sides; 00 to 03 give 9 to 12 and RE gives 13, while CT or any
// wrong framing gives 8.
TEST(LoaderAnswers, DecodeStatusAnswerTable) {
  struct Case {
    std::string_view answer;
    AnswerCode code;
  } cases[] = {{"\r\nOK\r\n", 0},  {"\r\nNG\r\n", 1},  {"\r\nRE\r\n", 13}, {"\r\n00\r\n", 9},
               {"\r\n01\r\n", 10}, {"\r\n02\r\n", 11}, {"\r\n03\r\n", 12}, {"\r\n04\r\n", 8},
               {"\r\nCT\r\n", 8},  {"xxOK\r\n", 8},    {"\r\nOKxx", 8},    {"\r\nOK\r", 8}};
  for (const Case &c : cases)
    EXPECT_EQ(DecodeStatusAnswer(echoThen(10, c.answer), 10), c.code) << c.answer;
}

// The 16 bytes are the 10-byte command echo and a six-byte status answer; only OK and RE are kept,
// so NG gives 8 here.
TEST(LoaderAnswers, IdentificationKeepsOkAndRegionError) {
  EXPECT_EQ(kIdentExchange.command, "QX~QZ-K3E\r");
  EXPECT_EQ(kIdentExchange.replyLength, 16u);
  EXPECT_EQ(identifyResult(Reply("QX~QZ-K3E\r\r\nRE\r\n")), 13);
  EXPECT_EQ(identifyResult(Reply("QX~QZ-K3E\r\r\nOK\r\n")), 0);
  EXPECT_EQ(identifyResult(Reply("QX~QZ-K3E\r\r\nNG\r\n")), 8);
  EXPECT_EQ(identifyResult(Reply("QX~QZ-K3E\rxxOK\r\n")), 8);
  EXPECT_EQ(identifyResult(Reply("QX~QZ-K3E\r\r\nOKxx")), 8);
  EXPECT_EQ(identifyResult(Reply("QX~QZ-K3E\r\r\nOK\r")), 8); // 15 bytes
}

// Mode 2 awaits a nine-byte echo and a four-byte answer, 13 bytes; modes 0 and 1 add 16 bytes: 5 +
// 4 + 16 = 25 and 3 + 4 + 16 = 23. Only OK and CT are kept, so BE gives 8.
TEST(LoaderAnswers, ConnectKeepsOkAndCt) {
  EXPECT_EQ(connectExchange(2).command, "QX~FLASH\r");
  EXPECT_EQ(connectExchange(2).replyLength, 13u);
  EXPECT_EQ(connectExchange(0).command, "QX~E\r");
  EXPECT_EQ(connectExchange(0).replyLength, 25u);
  EXPECT_EQ(connectExchange(1).command, "FL\r");
  EXPECT_EQ(connectExchange(1).replyLength, 23u);
  EXPECT_EQ(connectResult(Reply("QX~FLASH\rCT\r\n"), 2), 3);
  EXPECT_EQ(connectResult(Reply("QX~FLASH\rOK\r\n"), 2), 0);
  EXPECT_EQ(connectResult(Reply("QX~FLASH\rBE\r\n"), 2), 8);
  EXPECT_EQ(connectResult(Reply("QX~FLASH\rCT\r"), 2), 8);
  // Modes 0 and 1 wait for 16 bytes past the answer and read only the answer.
  EXPECT_EQ(connectResult(Reply("QX~E\rCT\r\n0123456789ABCDEF"), 0), 3);
  // One byte short of the awaited 25, the reply fails even though its answer is whole.
  EXPECT_EQ(connectResult(Reply("QX~E\rOK\r\n0123456789ABCDE"), 0), 8);
  EXPECT_EQ(connectResult(Reply("FL\rOK\r\n0123456789ABCDEF"), 1), 0);
}

// A frame answer follows the frame's 1,032-byte echo, 1,036 bytes in all; one echo byte fewer
// shifts the answer and gives 8.
TEST(LoaderAnswers, FrameAnswersEndTheirCommandsAttempts) {
  EXPECT_EQ(frameAnswer(echoThen(1032, "BE\r\n")), 4);
  EXPECT_EQ(frameAnswer(echoThen(1031, "BE\r\n")), 8); // 1,035 bytes
  EXPECT_EQ(frameAnswer(echoThen(512, "")), 8);
  struct Case {
    AnswerCode code;
    bool erase, program, end;
  } cases[] = {{0, true, true, true},    {1, false, false, false}, {2, false, false, true},
               {3, false, false, false}, {4, true, false, false},  {5, false, true, false},
               {6, false, false, false}, {7, false, false, false}, {8, false, false, false}};
  // OK ends the attempts of all three commands, BE only erasing, PG only programming and ED only
  // the end frame; every other code ends none.
  for (const Case &c : cases) {
    EXPECT_EQ(endsEraseAttempts(c.code), c.erase) << c.code;
    EXPECT_EQ(endsProgramAttempts(c.code), c.program) << c.code;
    EXPECT_EQ(endsEndAttempts(c.code), c.end) << c.code;
  }
}

// The command is QX~P, the pin, the level digit and CR; with a two-character pin the reply is an
// eight-byte echo and a six-byte status answer, 14 bytes.
TEST(PortPin, CommandAndAnswers) {
  EXPECT_EQ(buildPortPinCommand("12", 3), "QX~P123\r");
  EXPECT_EQ(buildPortPinCommand("12", 0), "QX~P120\r");
  EXPECT_EQ(portPinResult(Reply("QX~P123\r\r\n03\r\n")), 12);
  EXPECT_EQ(portPinAnswerText(12), "H入力");
  EXPECT_EQ(portPinResult(Reply("QX~P123\r\r\nRE\r\n")), 13);
  EXPECT_EQ(portPinAnswerText(13), "???");
  // A one-character pin: 13 bytes, one fewer than awaited.
  EXPECT_EQ(portPinResult(Reply("QX~P13\r\r\n03\r\n")), 8);
  // A three-character pin: the command's own CR lands at offset 8.
  EXPECT_EQ(portPinResult(Reply("QX~P1233\r\r\n03\r\n")), 8);
  // A code outside the port-pin answers, such as 8, gets the same text as RE.
  const std::pair<AnswerCode, std::string_view> texts[] = {
      {0, "OK"},     {1, "NG"},     {9, "L出力"}, {10, "H出力"},
      {11, "L入力"}, {12, "H入力"}, {13, "???"},  {8, "???"}};
  for (const auto &[code, text] : texts)
    EXPECT_EQ(portPinAnswerText(code), text) << code;
}

// Only an exact match passes: no case folding, no trimming, no prefix or longer word, and the
// empty string is refused.
TEST(PortPin, AccessCodeIsComparedWhole) {
  EXPECT_TRUE(isBootBlockCode("KESTREL"));
  for (std::string_view other : {"", "KESTRE", "kestrel", " KESTREL", "KESTREL ", "KESTRELS"})
    EXPECT_FALSE(isBootBlockCode(other)) << '"' << other << '"';
}

} // namespace
