// Code page 932 conversion.

#include "platform/text/QtShiftJis.h"
#include "platform/text/ShiftJis.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace platform::text;

namespace {

std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list)
    s += static_cast<char>(b);
  return s;
}

const std::string kReplacementUtf8 = "\xEF\xBF\xBD"; // U+FFFD

struct RoundTrip {
  const char *utf8;
  std::string sjis;
};

TEST(ShiftJis, TextsRoundTrip) {
  const RoundTrip cases[] = {
      {"", ""},
      {"ABC 123 ~\\", "ABC 123 ~\\"}, // ASCII stays ASCII, tilde and backslash included
      {"ＪＲ", bytes({0x82, 0x69, 0x82, 0x71})},
      {"～", bytes({0x81, 0x60})}, // U+FF5E, the code page's full-width tilde
      {"①②③④⑤⑥⑦⑧", bytes({0x87, 0x40, 0x87, 0x41, 0x87, 0x42, 0x87, 0x43, 0x87, 0x44, 0x87, 0x45,
                          0x87, 0x46, 0x87, 0x47})},
      {"｡ｱﾝﾞﾟ", bytes({0xA1, 0xB1, 0xDD, 0xDE, 0xDF})}, // half-width katakana, one byte each
      {"ﾌﾟﾗｲｵﾘﾃｨ待受時間", bytes({0xCC, 0xDF, 0xD7, 0xB2, 0xB5, 0xD8, 0xC3, 0xA8, 0x91, 0xD2, 0x8E,
                                  0xF3, 0x8E, 0x9E, 0x8A, 0xD4})},
      {"漢字ー", bytes({0x8A, 0xBF, 0x8E, 0x9A, 0x81, 0x5B})},
      {"Ⅰ≒￢∵纊", bytes({0x87, 0x54, 0x81, 0xE0, 0x81, 0xCA, 0x81, 0xE6, 0xFA, 0x5C})},
      {"－￤＼", bytes({0x81, 0x7C, 0xFA, 0x55, 0x81, 0x5F})},
      {"\xEE\x80\x80", bytes({0xF0, 0x40})}, // user-defined area <-> private use area
  };
  for (const RoundTrip &c : cases) {
    EXPECT_EQ(toShiftJis(c.utf8), c.sjis) << c.utf8;
    EXPECT_EQ(fromShiftJis(c.sjis), c.utf8) << c.utf8;
    EXPECT_EQ(qFromShiftJis(c.sjis), QString::fromUtf8(c.utf8)) << c.utf8;
    EXPECT_EQ(qToShiftJis(QString::fromUtf8(c.utf8)), c.sjis) << c.utf8;
  }
}

TEST(ShiftJis, WhatHasNoCodeBecomesAQuestionMark) {
  EXPECT_EQ(toShiftJis("a€b"), "a?b");
  EXPECT_EQ(toShiftJis("😀"), "?");
  EXPECT_EQ(toShiftJis("é"), "?");
  // Broken UTF-8: a stray continuation byte, a truncated sequence, an overlong form.
  EXPECT_EQ(toShiftJis("a\x80z"), "a?z");
  EXPECT_EQ(toShiftJis("a\xE3\x81"), "a?");
  EXPECT_EQ(toShiftJis("\xC0\xAF"), "?");
}

TEST(ShiftJis, BytesThatAreNoCharacterBecomeReplacementCharacters) {
  const std::string r = kReplacementUtf8;
  EXPECT_EQ(fromShiftJis(bytes({0x82})), r);                    // lead byte at the end
  EXPECT_EQ(fromShiftJis(bytes({0x82, 0x20, 0x41})), r + " A"); // no trail: next byte afresh
  EXPECT_EQ(fromShiftJis(bytes({0x82, 0x7F})), r + "\x7F");
  EXPECT_EQ(fromShiftJis(bytes({0x85, 0x40, 0x41})), r + "A"); // unassigned code, both bytes
  EXPECT_EQ(fromShiftJis(bytes({0x80, 0xA0, 0xFD, 0xFE, 0xFF})), r + r + r + r + r);
}

TEST(ShiftJis, EveryCodeDecodesAndEncodesConsistently) {
  int characters = 0;
  std::set<char32_t> seen;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!isLeadByte(static_cast<std::uint8_t>(lead)))
      continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const int code = lead << 8 | trail;
      const char32_t ch = charForShiftJisCode(code);
      if (ch == 0xFFFD)
        continue;
      ++characters;
      seen.insert(ch);
      // A character with several codes encodes to one of them, and that one decodes back.
      const int encoded = shiftJisCode(ch);
      ASSERT_GE(encoded, 0x100) << std::hex << code;
      EXPECT_EQ(charForShiftJisCode(encoded), ch) << std::hex << code;
    }
  }
  EXPECT_EQ(characters, 9604);   // 7,915 codes of the standard rows and NEC/IBM extensions,
  EXPECT_EQ(seen.size(), 9206u); // plus 1,880 user-defined; 398 codes repeat a character
  EXPECT_EQ(charForShiftJisCode(0x8790), U'≒');
  EXPECT_EQ(shiftJisCode(U'≒'), 0x81E0);
  EXPECT_EQ(charForShiftJisCode(0xED40), U'纊');
  EXPECT_EQ(shiftJisCode(U'纊'), 0xFA5C);
}

TEST(ShiftJis, SingleCodes) {
  EXPECT_EQ(shiftJisCode(U'A'), 0x41);
  EXPECT_EQ(shiftJisCode(U'ｱ'), 0xB1);
  EXPECT_EQ(shiftJisCode(U'①'), 0x8740);
  EXPECT_EQ(shiftJisCode(U'⑧'), 0x8747);
  EXPECT_EQ(shiftJisCode(U'€'), -1);
  EXPECT_EQ(charForShiftJisCode(0x8747), U'⑧');
  EXPECT_EQ(charForShiftJisCode(0xDF), U'ﾟ');
  EXPECT_EQ(charForShiftJisCode(0x80), U'\uFFFD');
  EXPECT_EQ(charForShiftJisCode(-1), U'\uFFFD');
  EXPECT_EQ(charForShiftJisCode(0x10000), U'\uFFFD');
  for (int b = 0; b < 0x100; ++b) {
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    EXPECT_EQ(isLeadByte(static_cast<std::uint8_t>(b)), lead) << b;
  }
}

} // namespace
