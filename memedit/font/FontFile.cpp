/*
 * Writes and reads the user font file as text lines. fontFileLines builds all the lines from the
 * dot array. On reading, splitFontFileLines cuts the raw bytes into lines, and readFontFileLines
 * applies them over a copy of the current dots, so any glyph or row the file does not supply keeps
 * its value. isFontFileName checks only the name's ending.
 */
#include "memedit/font/FontFile.h"

#include <algorithm>
#include <cctype>

namespace memedit {

namespace {

constexpr int kRows = 16;
constexpr int kColumns = 16;
constexpr std::string_view kFirstLineLead = "Save Date and Time ";
constexpr std::string_view kLastLine = "File End";
constexpr std::string_view kCheckedEnding = "FK3";

// The value the reader gives a character: a digit's value, 0 for anything else.
int characterValue(char ch) {
  // For example '7' gives 7, while 'x' or ' ' gives 0.
  return ch >= '0' && ch <= '9' ? ch - '0' : 0;
}

bool opensBlock(const std::string &line) {
  // A non-digit counts as 0, so a one-character line such as "A" also opens a block. The character
  // never chooses which glyph is filled.
  return line.size() == 1 && characterValue(line[0]) < kFontGlyphCount;
}

void applyRow(const std::string &line, std::array<std::int16_t, kColumns> &row) {
  if (line.size() != static_cast<std::size_t>(kColumns))
    return; // a row of another length is left as it was, but still counts as the row
  for (int c = 0; c < kColumns; ++c) {
    const int value = characterValue(line[static_cast<std::size_t>(c)]);
    // Values 2 to 9 are neither 0 nor 1, so they leave the dot as it was.
    if (value == 0 || value == 1)
      row[static_cast<std::size_t>(c)] = static_cast<std::int16_t>(value);
  }
}

} // namespace

std::vector<std::string> fontFileLines(const FontDotsArray &dots, const std::string &dateTime) {
  std::vector<std::string> lines;
  // The count is 1 date line + 8 × (1 number line + 16 rows) + 1 end line = 138.
  lines.reserve(kFontFileLineCount);
  lines.push_back(std::string(kFirstLineLead) + dateTime);
  for (int g = 0; g < kFontGlyphCount; ++g) {
    // Glyphs are numbered 0 to 7 here, while the editor's list shows captions 1 to 8.
    lines.push_back(std::to_string(g));
    for (const auto &row : dots[static_cast<std::size_t>(g)]) {
      std::string text(kColumns, '0');
      for (int c = 0; c < kColumns; ++c)
        if (row[static_cast<std::size_t>(c)] == 1)
          text[static_cast<std::size_t>(c)] = '1';
      lines.push_back(std::move(text));
    }
  }
  lines.emplace_back(kLastLine);
  return lines;
}

std::vector<std::string> splitFontFileLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n')
      continue;
    lines.emplace_back(bytes.substr(start, i - start));
    // A CR LF pair is one line end; without this skip the LF would add an empty line. A lone CR or
    // LF ends a line too, so "a\r\rb" gives "a", "" and "b".
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
      ++i;
    start = i + 1;
  }
  // Text after the last line end becomes the final line. A file that ends with a line end adds no
  // empty line.
  if (start < bytes.size())
    lines.emplace_back(bytes.substr(start));
  return lines;
}

std::optional<FontDotsArray> readFontFileLines(const std::vector<std::string> &lines,
                                               const FontDotsArray &dots) {
  if (lines.empty())
    return std::nullopt;
  FontDotsArray read = dots;
  int glyph = 0;
  std::size_t i = 1; // the date line is skipped, whatever it holds
  while (i < lines.size() && glyph < kFontGlyphCount) {
    // The line is consumed even when it does not open a block, so the scan always moves forward.
    if (!opensBlock(lines[i++]))
      continue;
    // i now points at the first row. Fewer than 16 lines left refuses the whole read, so none of
    // the dots change.
    if (lines.size() - i < static_cast<std::size_t>(kRows))
      return std::nullopt; // the file ends inside the block
    for (auto &row : read[static_cast<std::size_t>(glyph)])
      applyRow(lines[i++], row);
    // The loop ends after the eighth block, so anything after it is not looked at.
    ++glyph;
  }
  return read;
}

bool isFontFileName(std::string_view name) {
  if (name.size() < kCheckedEnding.size())
    return false;
  const std::string_view ending = name.substr(name.size() - kCheckedEnding.size());
  return std::equal(ending.begin(), ending.end(), kCheckedEnding.begin(), [](char a, char b) {
    // Only the name's character is upper-cased, then compared with the upper-case constant, so
    // "x.fk3" and "XFK3" both pass.
    return std::toupper(static_cast<unsigned char>(a)) == b;
  });
}

} // namespace memedit
