/*
 * Checks how the settings image maps to box positions and back to write data. The image is read
 * from the radio as three blocks of 64, 64 and 18 bytes, 146 in all. storeSettingBlock moves a
 * read reply's hex digits into the image. positionsFromImage turns the image into box positions,
 * or refuses it when a byte cannot be shown. setModeBlockData builds one block's write data from
 * the image and the positions; bytes no box takes pass through, and setModeWriteFrame wraps the
 * result. A write is only allowed when every block builds.
 */
#include "memedit/settings/SetModeImage.h"

#include "memedit/core/RadioMemMap.h"
#include "read_reply_support.h"

#include <gtest/gtest.h>

namespace memedit {
namespace {

using test::bytesOf;
using test::hexDigitsOf;
using test::readReplyWithDigits;
using test::textOf;

// Gives the index into SetModePositions for box i of array a.
std::size_t row(BoxArray a, int i = 0) {
  return static_cast<std::size_t>(setModeRow(a, i));
}

// Returns an empty string when the block cannot be built; EXPECT_TRUE has already recorded that
// failure.
std::string frameText(const SettingImageBytes &image, const SetModePositions &p, int block) {
  const auto data = setModeBlockData(image, p, block);
  EXPECT_TRUE(data.has_value());
  return data ? textOf(setModeWriteFrame(*data, block)) : std::string();
}

TEST(SetModeImage, EveryByteOfAWriteHasOneSource) {
  // Each byte of the image must come from exactly one source, neither written twice nor left out.
  const auto counts = writeSourceCounts();
  for (int b = 0; b < kSettingImageSize; ++b)
    EXPECT_EQ(counts[static_cast<std::size_t>(b)], 1) << "byte " << b;
}

// The frames a write sends right after start-up to a radio whose image is all zero.
TEST(SetModeImage, StartPositionsGiveTheFactoryFrames) {
  const SettingImageBytes zero{};
  SetModePositions p = startPositions();
  p[kLanguageRow] = kEnglishPosition; // start-up ends in English
  EXPECT_EQ(frameText(zero, p, 0),
            "QX~F00000WA50000000000000000050000000103000000000000000000000000000000000000000000"
            "0000000000000000010003020000010C008200020200000000000000\r");
  EXPECT_EQ(frameText(zero, p, 1),
            "QX~F00040W0000000101000000000000000000000000060800000000000000000000000000150000"
            "0005000000000000000000000000000000000001000000000100000000\r");
  EXPECT_EQ(frameText(zero, p, 2), "QX~F00080W000000000100000000000000000000000000\r");
  // Block 2's 18 bytes make 11 + 36 = 47 characters; block 0's 64 bytes make 139.
  EXPECT_EQ(setModeWriteFrame(*setModeBlockData(zero, p, 2), 2).size(), 47u);
  EXPECT_EQ(setModeWriteFrame(*setModeBlockData(zero, p, 0), 0).size(), 139u);
}

TEST(SetModeImage, ValueRulesReadAndWriteBack) {
  struct Case {
    const char *what;
    BoxArray array;
    int index;
    int byte;
    std::uint8_t value;
    int position;         // shown; -2: the image cannot be shown
    std::uint8_t written; // byte sent back
  };
  // The rules read from these rows are as follows. A one-based byte shows value - 1, and 0 shows
  // as position 0 but goes back as 1. The band byte takes 3 and 4, and reads 0 and 1 the same way
  // while writing 3 and 4. A direct byte is its position up to 56. An item code is looked up, with
  // 0x68 giving position 50.
  const Case cases[] = {
      {"one-based 0", BoxArray::Display, 2, 67, 0x00, 0, 0x01},
      {"one-based 5", BoxArray::Display, 2, 67, 0x05, 4, 0x05},
      {"one-based 6", BoxArray::Display, 2, 67, 0x06, -2, 0},
      {"band 3", BoxArray::Display, 14, 14, 0x03, 0, 0x03},
      {"band 4", BoxArray::Display, 14, 14, 0x04, 1, 0x04},
      {"band 0", BoxArray::Display, 14, 14, 0x00, 0, 0x03},
      {"band 1", BoxArray::Display, 14, 14, 0x01, 1, 0x04},
      {"band 2", BoxArray::Display, 14, 14, 0x02, -2, 0},
      {"band 5", BoxArray::Display, 14, 14, 0x05, -2, 0},
      {"language 5", BoxArray::Display, 0, 62, 0x05, 0, 0x01},
      {"language 0", BoxArray::Display, 0, 62, 0x00, 1, 0x00},
      {"direct last", BoxArray::Display, 11, 10, 56, 56, 56},
      {"direct beyond", BoxArray::Display, 11, 10, 57, -2, 0},
      {"item code", BoxArray::Key, 6, 53, 0x68, 50, 0x68},
      {"receiver range", BoxArray::Recv, 5, 118, 0x00, 0, 0x01},
  };
  for (const Case &c : cases) {
    SettingImageBytes image{};
    image[static_cast<std::size_t>(c.byte)] = c.value;
    const auto shown = positionsFromImage(image, startPositions());
    // Position -2 means the whole image is refused, not just that box.
    if (c.position == -2) {
      EXPECT_FALSE(shown.has_value()) << c.what;
      continue;
    }
    ASSERT_TRUE(shown.has_value()) << c.what;
    EXPECT_EQ((*shown)[row(c.array, c.index)], c.position) << c.what;
    // The block is byte / 64. For example, byte 118 lies in block 1 at data index 54.
    const int block = c.byte / 64;
    const auto data = setModeBlockData(image, *shown, block);
    ASSERT_TRUE(data.has_value()) << c.what;
    EXPECT_EQ((*data)[static_cast<std::size_t>(c.byte - 64 * block)], c.written) << c.what;
  }
}

TEST(SetModeImage, PairedBytes) {
  struct Case {
    std::uint8_t b93, b95;
    int position;
    std::uint8_t w93, w95;
  };
  for (const Case &c :
       {Case{0, 0, 0, 0, 0}, Case{0, 5, 1, 0, 1}, Case{2, 3, 2, 1, 1}, Case{7, 0, 3, 1, 0}}) {
    SettingImageBytes image{};
    image[93] = c.b93;
    image[95] = c.b95;
    const auto p = positionsFromImage(image, startPositions());
    ASSERT_TRUE(p);
    EXPECT_EQ((*p)[row(BoxArray::Key, 5)], c.position);
    const auto data = setModeBlockData(image, *p, 1);
    EXPECT_EQ((*data)[93 - 64], c.w93);
    EXPECT_EQ((*data)[95 - 64], c.w95);
  }
  // CH.Display Mode: only byte 7 is read; both bytes are written.
  for (const auto &[b6, b7, position, written] :
       {std::tuple{0x0D, 0x00, 0, 0x00}, std::tuple{0x00, 0x01, 1, 0x0D}}) {
    SettingImageBytes image{};
    // A 0x0D in byte 6 with byte 7 clear still reads as position 0. Position 1 writes 0x0D to both
    // bytes.
    image[6] = static_cast<std::uint8_t>(b6);
    image[7] = static_cast<std::uint8_t>(b7);
    const auto p = positionsFromImage(image, startPositions());
    EXPECT_EQ((*p)[row(BoxArray::Combo2)], position);
    const auto data = setModeBlockData(image, *p, 0);
    EXPECT_EQ((*data)[6], written);
    EXPECT_EQ((*data)[7], written);
  }
}

TEST(SetModeImage, UnknownItemCodeKeepsThePosition) {
  SetModePositions current = startPositions();
  current[row(BoxArray::Key, 6)] = 9;
  SettingImageBytes image{};
  // 0x01 matches no item code, so Key 6 keeps its current position 9. The write then sends the
  // code of 9, 0xC3, not the byte read.
  image[53] = 0x01; // no code
  image[96] = 0x15; // "Illumination"
  const auto p = positionsFromImage(image, current);
  ASSERT_TRUE(p);
  EXPECT_EQ((*p)[row(BoxArray::Key, 6)], 9);
  EXPECT_EQ((*p)[row(BoxArray::Key, 7)], 1);
  EXPECT_EQ((*setModeBlockData(image, *p, 0))[53], 0xC3); // code of position 9
  // "Set Mode Exit" is left; the boxes without a byte show 0.
  current[row(BoxArray::Key, 12)] = 4;
  current[row(BoxArray::Mem)] = 2;
  current[row(BoxArray::Repeater, 2)] = 7;
  const auto q = positionsFromImage(image, current);
  // Key 12 keeps its current position. Mem and Repeater 2 show 0 whatever they held before.
  EXPECT_EQ((*q)[row(BoxArray::Key, 12)], 4);
  EXPECT_EQ((*q)[row(BoxArray::Mem)], 0);
  EXPECT_EQ((*q)[row(BoxArray::Repeater, 2)], 0);
}

TEST(SetModeImage, PassThroughBytesGoBackAsRead) {
  SettingImageBytes image{};
  for (const int b : {1, 48, 49, 52, 71, 72, 78, 92, 143, 144})
    image[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b == 48 ? 0x04 : 0x01);
  SetModePositions p = startPositions();
  p[row(BoxArray::Toutyou, 0)] = 0;
  p[row(BoxArray::Toutyou, 1)] = 0;
  p[row(BoxArray::Repeater, 0)] = 0;
  p[row(BoxArray::Repeater, 3)] = 0;
  Bytes all;
  for (int block = 0; block < 3; ++block) {
    const auto data = setModeBlockData(image, p, block);
    all.insert(all.end(), data->begin(), data->end());
  }
  // The three blocks together are 64 + 64 + 18 = 146 bytes, so the indexes of all match image
  // offsets.
  ASSERT_EQ(all.size(), 146u);
  for (const int b : {1, 48, 49, 52, 71, 72, 78, 92, 143, 144})
    EXPECT_EQ(all[static_cast<std::size_t>(b)], image[static_cast<std::size_t>(b)]) << b;
}

TEST(SetModeImage, FramePositionsOfTheWorkedExamples) {
  SetModePositions p = startPositions();
  p[row(BoxArray::Display, 14)] = 1; // 1200MHz
  p[row(BoxArray::Key, 6)] = 50;     // Set mode exit
  const std::string frame = frameText(SettingImageBytes{}, p, 0);
  // Byte 14 is at frame character 10 + 2 × 14 = 38, and band position 1 writes 0x04 there. Byte 53
  // is at 10 + 106 = 116, and position 50 writes the code 0x68.
  EXPECT_EQ(frame.substr(38, 2), "04");
  EXPECT_EQ(frame.substr(116, 2), "68");
}

TEST(SetModeImage, BoxWithoutSelectionRefusesItsBlock) {
  const SettingImageBytes image{};
  for (const auto &[array, index, block] :
       {std::tuple{BoxArray::Display, 1, 0}, std::tuple{BoxArray::Display, 2, 1},
        std::tuple{BoxArray::Key, 5, 1}, std::tuple{BoxArray::Key, 6, 0},
        std::tuple{BoxArray::Display, 0, 0}, std::tuple{BoxArray::Combo2, 0, 0},
        std::tuple{BoxArray::Send, 9, 2}}) {
    SetModePositions p = startPositions();
    // -1 is a box with nothing selected. Only the block holding its byte is refused, and any
    // refused block stops canWriteSetMode.
    p[row(array, index)] = -1;
    EXPECT_FALSE(setModeBlockData(image, p, block).has_value()) << index;
    EXPECT_FALSE(canWriteSetMode(image, p));
    // The next block still builds, so a refusal stays within one block.
    EXPECT_TRUE(setModeBlockData(image, p, (block + 1) % 3).has_value());
  }
  // Boxes whose byte a write does not take from them may be empty.
  SetModePositions p = startPositions();
  for (const auto &[array, index] :
       {std::pair{BoxArray::Toutyou, 0}, std::pair{BoxArray::Repeater, 3},
        std::pair{BoxArray::Recv, 5}, std::pair{BoxArray::Mem, 0}, std::pair{BoxArray::Key, 12}})
    p[row(array, index)] = -1;
  EXPECT_TRUE(canWriteSetMode(image, p));
}

TEST(SetModeImage, StoreTakesOnlyUpperCaseHexDigits) {
  const Bytes command = setModeReadFrame(0);
  std::string digits(128, '0');
  // 'A' and '5' make image[0] = 0xA5. Digit 127 'F' after a '0' makes byte 63 = 0x0F.
  digits[0] = 'A';
  digits[1] = '5';
  digits[127] = 'F';
  SettingImageBytes image{};
  ASSERT_TRUE(storeSettingBlock(image, readReplyWithDigits(command, digits), 0));
  EXPECT_EQ(image[0], 0xA5);
  EXPECT_EQ(image[63], 0x0F);
  // Block n lands at image[64 × n].
  ASSERT_TRUE(storeSettingBlock(image, readReplyWithDigits(command, digits), 1));
  EXPECT_EQ(image[64], 0xA5);
  // '/' and ':' are the characters on either side of '0' to '9'. Lower case, space and 'G' are
  // refused as well. A refused store leaves the image unchanged.
  for (const char bad : {'a', ' ', 'G', '/', ':'}) {
    std::string spoilt = digits;
    spoilt[0] = bad;
    SettingImageBytes before{};
    before[0] = 0x11;
    SettingImageBytes after = before;
    EXPECT_FALSE(storeSettingBlock(after, readReplyWithDigits(command, spoilt), 0)) << bad;
    EXPECT_EQ(after, before);
  }
  // Block 2 uses the first 36 digits only.
  std::string block2 = digits;
  // Digit 36 lies beyond the 18 bytes, so its junk is ignored. Digit 35 is the last one read and
  // makes the store fail.
  block2[36] = 'x';
  ASSERT_TRUE(storeSettingBlock(image, readReplyWithDigits(command, block2), 2));
  EXPECT_EQ(image[128], 0xA5);
  block2[35] = 'x';
  EXPECT_FALSE(storeSettingBlock(image, readReplyWithDigits(command, block2), 2));
}

} // namespace
} // namespace memedit
