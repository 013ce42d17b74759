// The simulated radio's one-touch and title regions, byte by byte as the radio keeps them.

#include "tests/sim/KeyTitleRegions.h"

#include <gtest/gtest.h>

namespace sim {
namespace {

TEST(KeyTitleRegions, KeysAndTitleStandWhereTheRadioKeepsThem) {
  CloneRadio radio;
  RadioKeys keys = factoryKeys();
  // Each key takes three bytes from 0x00180, its two values then a zero: key 8 lands at 0x00180 +
  // 8 × 3 = 0x00198, and the untouched factory key 1 at 0x00183 reads 0xFF, 0, 0.
  keys[0] = {7, 5};
  keys[8] = {49, 255};
  putKeys(radio, keys);
  EXPECT_EQ(radio.memory(0x00180, 3), (std::vector<std::uint8_t>{7, 5, 0}));
  EXPECT_EQ(radio.memory(0x00183, 3), (std::vector<std::uint8_t>{0xFF, 0, 0}));
  EXPECT_EQ(radio.memory(0x00198, 3), (std::vector<std::uint8_t>{49, 255, 0}));
  EXPECT_EQ(keysIn(radio), keys);

  RadioTitle title;
  // Title codes are 16-bit little-endian from 0x001A0, so code 15 sits at 0x001BE as 0x40, 0x87;
  // with slideOn set, the two bytes after it read 0x11, 0x11.
  title.codes[0] = 0x0041;
  title.codes[15] = 0x8740;
  title.slideOn = true;
  putTitle(radio, title);
  EXPECT_EQ(radio.memory(0x001A0, 2), (std::vector<std::uint8_t>{0x41, 0x00}));
  EXPECT_EQ(radio.memory(0x001BE, 4), (std::vector<std::uint8_t>{0x40, 0x87, 0x11, 0x11}));
  EXPECT_EQ(titleIn(radio), title);
}

TEST(KeyTitleRegions, FactoryRadioHasNoKeysAndNoTitle) {
  CloneRadio radio(0x5A);
  putFactoryKeysAndTitle(radio);
  for (const RadioKey &k : keysIn(radio))
    EXPECT_EQ(k.bank, kRadioKeyNotSet);
  EXPECT_EQ(titleIn(radio), RadioTitle{});
}

} // namespace
} // namespace sim
