// The glyph frames and their decoding, the transfer's table and the ".FK3" lines.

#include "memedit/core/RadioMemMap.h"
#include "memedit/font/FontFile.h"
#include "memedit/font/FontTransfer.h"
#include "read_reply_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace memedit {
namespace {

using test::bytesOf;
using test::readReplyWithDigits;
using test::textOf;

// One dot of a glyph, given as row and column, each from 0 to 15.
struct Dot {
  int row, col;
};

// Starts from an all-zero glyph and sets each listed dot to 1; a dot listed twice stays 1.
GlyphDots glyphWith(std::initializer_list<Dot> dots) {
  GlyphDots g{};
  for (const Dot &d : dots)
    g[d.row][d.col] = 1;
  return g;
}

GlyphDots fullGlyph() {
  GlyphDots g{};
  for (auto &row : g)
    row.fill(1);
  return g;
}

// The reply to the read frame of glyph `glyph` with these 64 glyph digits and 64 more.
Bytes glyphReply(int glyph, const std::string &glyphDigits) {
  // A read reply carries 64 digits after the glyph's own 64; only the first 64 are the glyph's, so
  // the rest are zeros here.
  return readReplyWithDigits(fontReadFrame(glyph), glyphDigits + std::string(64, '0'));
}

// The three characters before "W" are twice the glyph number in two hex digits and then "0": glyph
// 7 gives "0E0", glyph 5 gives "0A0". The 64 hex digits that follow are 32 bytes: rows 0–7 are in
// bytes 0–15 and rows 8–15 in bytes 16–31, the byte picked by the column and the bit by the row,
// so row 0 is 0x01 and row 7 is 0x80.
TEST(FontGlyphFrames, WorkedExamples) {
  const struct {
    int glyph;
    GlyphDots dots;
    std::string frame;
  } cases[] = {
      {0, GlyphDots{}, "QX~F01000W" + std::string(64, '0') + "\r"},
      {7, fullGlyph(), "QX~F010E0W" + std::string(64, 'F') + "\r"},
      {5, glyphWith({{0, 0}}), "QX~F010A0W01" + std::string(62, '0') + "\r"},
      // Row 8, column 0: byte 16 = 0x01 at positions 42 and 43.
      {1, glyphWith({{8, 0}}),
       "QX~F01020W" + std::string(32, '0') + "01" + std::string(30, '0') + "\r"},
      // Row 15, column 15: byte 31 = 0x80, the two digits before CR.
      {2, glyphWith({{15, 15}}), "QX~F01040W" + std::string(62, '0') + "80\r"},
      // Row 7, column 3: byte 3 = 0x80.
      {3, glyphWith({{7, 3}}),
       "QX~F01060W" + std::string(6, '0') + "80" + std::string(56, '0') + "\r"},
  };
  for (const auto &c : cases) {
    const std::string frame = textOf(fontWriteFrame(c.glyph, c.dots));
    // 75 = "QX~F01" (6) + 3 number digits + "W" + 64 digits + CR.
    EXPECT_EQ(frame.size(), 75u);
    EXPECT_EQ(frame, c.frame) << "glyph " << c.glyph;
  }
  EXPECT_EQ(textOf(fontReadFrame(3)), "QX~F01060R\r");
}

TEST(FontGlyphFrames, DecodeThenEncodeGivesTheSameDigits) {
  // "80" then zeros: only row 7, column 0.
  const auto one = decodeFontGlyph(glyphReply(4, "80" + std::string(62, '0')));
  ASSERT_TRUE(one);
  EXPECT_EQ(*one, glyphWith({{7, 0}}));

  const std::string digits = "0123456789ABCDEF"
                             "FEDCBA9876543210"
                             "00FF00FF1248137F"
                             "8001C003E007F00F";
  const auto dots = decodeFontGlyph(glyphReply(2, digits));
  ASSERT_TRUE(dots);
  EXPECT_EQ(textOf(fontWriteFrame(2, *dots)), "QX~F01040W" + digits + "\r");
  // The echo and the trailer are not looked at.
  Bytes odd = glyphReply(2, digits);
  odd[0] = 'Z';
  odd.back() = '?';
  EXPECT_EQ(decodeFontGlyph(odd), dots);
}

TEST(FontGlyphFrames, GarbledGlyphDigitsAreRefused) {
  const std::string good(64, 'A');
  for (const auto &[at, ch] :
       std::vector<std::pair<int, char>>{{0, 'a'}, {17, ':'}, {63, ' '}, {30, 'G'}, {5, '/'}}) {
    std::string digits = good;
    digits[static_cast<std::size_t>(at)] = ch;
    EXPECT_FALSE(decodeFontGlyph(glyphReply(0, digits))) << at << " '" << ch << "'";
  }
  // The second 32 data bytes are not the glyph's: a bad digit there is not looked at.
  Bytes reply = glyphReply(0, good);
  // The glyph's digits start at byte 13 of the reply, so 13 + 64 is the first digit of the 32
  // bytes that are not the glyph's.
  reply[13 + 64] = 'x';
  EXPECT_TRUE(decodeFontGlyph(reply));
  // Cut to 76 bytes, which is 13 plus 63, the reply lacks the glyph's last digit and is refused.
  EXPECT_FALSE(decodeFontGlyph(Bytes(reply.begin(), reply.begin() + 76)));
}

TEST(FontTransferTable, StatesRepliesAndProgress) {
  const struct {
    int comType;
    std::size_t reply;
    int timeOutState;
    FontFrame timeOutFrame;
  } rows[] = {
      {1, 17, 1, FontFrame::Ident},  {12, 81, 2, FontFrame::SelectedWrite},
      {3, 17, 3, FontFrame::Ident},  {14, 143, 4, FontFrame::SelectedRead},
      {15, 17, 5, FontFrame::Ident}, {6, 81, 6, FontFrame::GlyphWrite},
      {17, 17, 7, FontFrame::Ident}, {18, 143, 7, FontFrame::Ident},
  };
  for (const auto &r : rows) {
    const FontTransferStep *step = fontTransferStep(r.comType);
    ASSERT_NE(step, nullptr) << r.comType;
    EXPECT_EQ(step->replyLength, r.reply) << r.comType;
    EXPECT_EQ(step->timeOutState, r.timeOutState) << r.comType;
    EXPECT_EQ(step->timeOutFrame, r.timeOutFrame) << r.comType;
  }
  for (int idle : {0, 9, 10, 19, 20, -1})
    EXPECT_EQ(fontTransferStep(idle), nullptr) << idle;
  // Each value is 100 − 100/n rounded up: n = 3 gives 66.7 and so 67, n = 6 gives 83.3 and so 84.
  const int progress[] = {0, 50, 67, 75, 80, 84, 86, 88};
  for (int n = 1; n <= 8; ++n)
    EXPECT_EQ(fontBulkProgress(n), progress[n - 1]) << n;
  // The accepted ident reply is 17 bytes with its NUL; the same text without the NUL is refused.
  EXPECT_TRUE(isAcceptedFontIdentReply(bytesOf(std::string("QX~QZ-K3E\r\0\r\nOK\r\n", 17))));
  EXPECT_FALSE(isAcceptedFontIdentReply(bytesOf("QX~QZ-K3E\r\r\nOK\r\n")));
}

// ---- The font file ----------------------------------------------------------------------------

FontDotsArray sampleGlyphs() {
  // The pattern shifts with the glyph number, so a read that puts a block into the wrong glyph is
  // noticed; row 0 of glyph 0 has dots at columns 0, 4, 8 and 12, which is the "1000100010001000"
  // that the writer test expects.
  FontDotsArray dots{};
  for (int g = 0; g < kFontGlyphCount; ++g)
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 16; ++c)
        dots[g][r][c] = (r * 3 + c * 5 + g) % 4 == 0 ? 1 : 0;
  return dots;
}

std::vector<std::string> blockLines(char number, const std::vector<std::string> &rows) {
  std::vector<std::string> lines{std::string(1, number)};
  lines.insert(lines.end(), rows.begin(), rows.end());
  return lines;
}

std::vector<std::string> rowsOf(const std::string &row) {
  return std::vector<std::string>(16, row);
}

TEST(FontFileLines, WriterLayoutAndRoundTrip) {
  const FontDotsArray dots = sampleGlyphs();
  const auto lines = fontFileLines(dots, "2026/12/12 17:00");
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kFontFileLineCount));
  EXPECT_EQ(lines[0], "Save Date and Time 2026/12/12 17:00");
  EXPECT_EQ(lines[1], "0");
  // Each block is 17 lines, a number and then 16 rows, so glyph 7's number sits 17 × 7 lines after
  // glyph 0's.
  EXPECT_EQ(lines[1 + 17 * 7], "7");
  EXPECT_EQ(lines[2], "1000100010001000");
  EXPECT_EQ(lines.back(), "File End");
  EXPECT_EQ(readFontFileLines(lines, FontDotsArray{}), dots);

  std::string bytes;
  for (const auto &l : lines)
    bytes += l + "\r\n";
  EXPECT_EQ(splitFontFileLines(bytes), lines);
  // CR, LF and CRLF each end a line, so "\r\n\r\n" gives one empty line, and a last line with no
  // end is kept.
  EXPECT_EQ(splitFontFileLines("a\rb\nc\r\n\r\nd"),
            (std::vector<std::string>{"a", "b", "c", "", "d"}));
}

TEST(FontFileLines, LenientReader) {
  const FontDotsArray start = sampleGlyphs();
  const std::string ones(16, '1');
  const std::string zeros(16, '0');
  struct Case {
    const char *what;
    std::vector<std::string> lines;
    // Expected: start with these glyphs replaced wholly by a fill (1 or 0), or changed by `edit`.
    std::function<void(FontDotsArray &)> edit;
  };
  const auto fill = [](int g, std::int16_t v) {
    return [g, v](FontDotsArray &d) {
      for (auto &row : d[g])
        row.fill(v);
    };
  };
  // "header" is put first because the reader takes the first line as the header and does not read
  // it as a block.
  const auto concat = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out{"header"};
    for (const auto &p : parts)
      out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const Case cases[] = {
      {"blocks fill glyphs in file order",
       concat({blockLines('7', rowsOf(ones)), blockLines('3', rowsOf(zeros)),
               blockLines('0', rowsOf(ones))}),
       [&](FontDotsArray &d) {
         fill(0, 1)(d);
         fill(1, 0)(d);
         fill(2, 1)(d);
       }},
      {"a letter on a line alone opens a block", concat({blockLines('x', rowsOf(ones))}),
       fill(0, 1)},
      {"8 opens no block", concat({{"8", "9"}, blockLines('1', rowsOf(ones))}), fill(0, 1)},
      {"digits 2 to 9 leave a dot, letters clear it",
       concat({blockLines('0', rowsOf("2345678922222222")),
               blockLines('1', rowsOf("xxxxxxxxxxxxxxxx"))}),
       fill(1, 0)},
      {"rows of 15 or 17 characters are left but counted",
       concat({blockLines('0', {ones, std::string(15, '1'), std::string(17, '1'), ones, ones, ones,
                                ones, ones, ones, ones, ones, ones, ones, ones, ones, ones}),
               blockLines('1', rowsOf(zeros))}),
       [&](FontDotsArray &d) {
         const auto row1 = d[0][1];
         const auto row2 = d[0][2];
         fill(0, 1)(d);
         d[0][1] = row1;
         d[0][2] = row2;
         fill(1, 0)(d);
       }},
      {"nine blocks load eight",
       [&] {
         std::vector<std::string> lines{"header"};
         for (int b = 0; b < 9; ++b) {
           const auto block = blockLines('0', rowsOf(b == 8 ? zeros : ones));
           lines.insert(lines.end(), block.begin(), block.end());
         }
         return lines;
       }(),
       [&](FontDotsArray &d) {
         for (int g = 0; g < 8; ++g)
           fill(g, 1)(d);
       }},
  };
  for (const auto &c : cases) {
    FontDotsArray expected = start;
    c.edit(expected);
    const auto read = readFontFileLines(c.lines, start);
    ASSERT_TRUE(read) << c.what;
    EXPECT_EQ(*read, expected) << c.what;
  }

  // A first line that is already a glyph number loses that block: its rows are skipped and the
  // next block fills glyph 0.
  auto headerless = blockLines('0', rowsOf(ones));
  // The lone "0" is taken as the header, and its 16 rows open no block, so the block numbered 1
  // fills glyph 0 with zeros.
  const auto next = blockLines('1', rowsOf(zeros));
  headerless.insert(headerless.end(), next.begin(), next.end());
  FontDotsArray expected = start;
  fill(0, 0)(expected);
  EXPECT_EQ(readFontFileLines(headerless, start), expected);
}

TEST(FontFileLines, FailedReads) {
  const FontDotsArray start = sampleGlyphs();
  // An empty file gives no result, while a file holding only a header gives back the starting
  // glyphs unchanged.
  EXPECT_FALSE(readFontFileLines({}, start)) << "empty file";
  auto cut = blockLines('0', rowsOf(std::string(16, '1')));
  cut.insert(cut.begin(), "header");
  cut.pop_back();
  EXPECT_FALSE(readFontFileLines(cut, start)) << "ends inside a block";
  EXPECT_EQ(readFontFileLines({"header only"}, start), start);
}

TEST(FontFileLines, Names) {
  // The name is taken when it ends in "FK3", in any case, even without a dot; "a.FK" and "K3" are
  // refused.
  for (const char *name : {"a.FK3", "/x/b.fk3", "cFK3", "d.Fk3"})
    EXPECT_TRUE(isFontFileName(name)) << name;
  for (const char *name : {"a.txt", "font", "K3", "", "a.FK"})
    EXPECT_FALSE(isFontFileName(name)) << name;
}

} // namespace
} // namespace memedit
