// The simulated radio as the font editor meets it: the stale 11th byte of its identification,
// and the glyph helpers read from and written to the radio's layout.

#include "tests/sim/CloneRadio.h"
#include "tests/sim/FontGlyphs.h"
#include "tests/sim/RawPort.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace sim {
namespace {

std::string text(const std::vector<std::uint8_t> &b) {
  return std::string(b.begin(), b.end());
}

TEST(FontRadio, ElevenByteIdentificationIsEchoedWhole) {
  CloneRadio radio;
  radio.start();
  RawPort port(radio.slavePath());
  for (const char stale : {'\0', '\r'}) {
    const std::string ident = std::string("QX~QZ-K3E\r") + stale;
    port.send(ident);
    EXPECT_EQ(text(port.receive(17, 2000ms)), ident + "\r\nOK\r\n");
    // The stale byte started no command: the next one is answered as usual.
    port.send("QX~F01000R\r");
    EXPECT_EQ(port.receive(143, 2000ms).size(), 143u);
  }
  const auto log = radio.commands();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].kind, CloneCommandKind::Ident);
  EXPECT_EQ(log[0].text, std::string("QX~QZ-K3E\r\0", 11));
  EXPECT_EQ(log[2].text, "QX~QZ-K3E\r\r");
  EXPECT_EQ(log[3].kind, CloneCommandKind::Read);
}

TEST(FontRadio, GlyphHelpersFollowTheLayout) {
  CloneRadio radio;
  GlyphRows dots{};
  dots[0][0] = 1;   // byte 0, bit 0
  dots[7][3] = 1;   // byte 3, bit 7
  dots[8][0] = 1;   // byte 16, bit 0
  dots[15][15] = 1; // byte 31, bit 7
  presetUserGlyph(radio, 5, dots);
  std::vector<std::uint8_t> expected(32, 0);
  expected[0] = 0x01;
  expected[3] = 0x80;
  expected[16] = 0x01;
  expected[31] = 0x80;
  EXPECT_EQ(radio.memory(0x010A0, 32), expected);
  EXPECT_EQ(userGlyph(radio, 5), dots);

  const UserGlyphs samples = sampleUserGlyphs();
  presetUserGlyphs(radio, samples);
  EXPECT_EQ(userGlyphs(radio), samples);
  EXPECT_NE(samples[0], samples[1]);
}

} // namespace
} // namespace sim
