/*
 * Checks that the DTMF block is built in the radio's byte layout, and that the factory preset
 * fills the settings and DTMF regions without touching a byte past either.
 */
#include "tests/sim/SettingsRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace sim {
namespace {

TEST(SettingsRegion, DtmfBlockLayout) {
  DtmfBlockParts parts;
  parts.memory[0] = "12*#-A";
  parts.memory[9] = "0123456789ABCD*#";
  parts.wait = 10;
  parts.head = 22;
  parts.burst = 3;
  parts.dialChannel = 9;
  parts.pause = 7;
  const std::vector<std::uint8_t> block = dtmfBlock(parts);
  // Bytes 0 to 2 hold wait, head and burst, ten 16-byte memories follow from byte 3, then the dial
  // channel at 163 and the pause at 164; digits keep their value, A is 0x0A, * 0x0E, # 0x0F, -
  // 0x10, and 0x11 pads each memory.
  ASSERT_EQ(block.size(), kDtmfBlockBytes);
  EXPECT_EQ(block[0], 10);
  EXPECT_EQ(block[1], 22);
  EXPECT_EQ(block[2], 3);
  const std::vector<std::uint8_t> memory0(block.begin() + 3, block.begin() + 19);
  EXPECT_EQ(memory0, (std::vector<std::uint8_t>{0x01, 0x02, 0x0E, 0x0F, 0x10, 0x0A, 0x11, 0x11,
                                                0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11}));
  EXPECT_EQ(block[3 + 16 * 9], 0x00);
  EXPECT_EQ(block[3 + 16 * 9 + 15], 0x0F);
  EXPECT_EQ(block[19], 0x11); // memory 1 empty
  EXPECT_EQ(block[163], 9);
  EXPECT_EQ(block[164], 7);
  // A 17th character or a lowercase letter is refused.
  EXPECT_THROW(dtmfBlock({{"12345678901234567"}}), std::invalid_argument);
  EXPECT_THROW(dtmfBlock({{"a"}}), std::invalid_argument);
}

TEST(SettingsRegion, FactoryRadio) {
  CloneRadio radio(0xFF);
  presetFactorySettingsRegions(radio);
  const auto image = settings(radio);
  EXPECT_EQ(image, factorySettings());
  EXPECT_EQ(image[0], 0xA5);
  EXPECT_EQ(image[62], 0x00); // English
  EXPECT_EQ(radio.memory(kWriteProtectByteAddress, 1)[0], 0x00);
  const auto block = dtmf(radio);
  EXPECT_EQ(block[163], 1);
  // The 160 bytes are ten memories of 16, so every factory memory is empty.
  EXPECT_EQ(std::count(block.begin() + 3, block.begin() + 163, 0x11), 160);
  // Nothing beyond the regions is touched.
  EXPECT_EQ(radio.memory(kSettingsAddress + kSettingsBytes, 1)[0], 0xFF);
  EXPECT_EQ(radio.memory(kDtmfBlockAddress + kDtmfBlockBytes, 1)[0], 0xFF);
}

} // namespace
} // namespace sim
