/*
 * Builds each memory file line as a tag followed by zero-padded fixed-width fields.
 * memoryFileLines puts them in file order: header, channels, banks, one-touch keys, DTMF, title,
 * groups, bank-off, setting lines, port and "File End". memoryFileBytes stamps the current local
 * date and time, converts each line with fileLineBytes and ends it with CR LF.
 */
#include "memedit/files/MemoryFileWriter.h"

#include "memedit/core/FileText.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace memedit {

namespace memfile {

std::string numberField(int value, int width) {
  // Negative values and widths clamp to zero, so numberField(-3, 3) gives "000".
  return zeroPadded(static_cast<std::uint64_t>(std::max(value, 0)),
                    static_cast<std::size_t>(std::max(width, 0)));
}

std::string headerLine(std::string_view date, std::string_view time) {
  return std::string(kHeaderTag) + " " + std::string(date) + " " + std::string(time);
}

// A size of 1,000 is written whole: the reader knows the one line it can stand in.
std::string bankLine(int line, const std::array<int, kBanksPerLine> &sizes) {
  std::string out = std::string(kBankTag) + numberField(line, 4);
  for (const int size : sizes)
    out += numberField(size, 3);
  return out;
}

std::string keyLine(std::string_view tag, const KeyFields &fields) {
  std::string out(tag);
  for (const int v : fields)
    out += numberField(v, 3);
  return out;
}

std::string dtmfMemoryLine(int memory, std::string_view digits) {
  // Memory 5 gives "NUM_DTMF005" and then the digits, which the reader takes from position 12 on.
  return std::string(kDtmfMemoryTag) + numberField(memory, 3) + blankControlChars(digits);
}

std::string dtmfTimingLine(const std::array<int, kDtmfTimingCount> &positions) {
  std::string out(kDtmfTimingTag);
  for (const int p : positions)
    out += numberField(p, 3);
  return out;
}

std::string titleLine(std::string_view boxText) {
  return std::string(kTitleTag) + blankControlChars(boxText);
}

std::string groupLine(int group, const BankFlags &flags) {
  std::string out = std::string(kGroupTag) + numberField(group, 2);
  // Any flag other than 1 is written as '0', because the reader accepts only the digits 0 and 1.
  for (const std::uint8_t f : flags)
    out += f == 1 ? '1' : '0';
  return out;
}

std::string bankOffLine(const BankFlags &flags) {
  std::string out(kBankOffTag);
  for (const std::uint8_t f : flags)
    out += f == 1 ? '1' : '0';
  return out;
}

std::string comPortLine(int comPortNo) {
  return std::string(kComPortTag) + numberField(comPortNo, 2);
}

} // namespace memfile

std::vector<std::string> memoryFileLines(const memfile::MemoryFileContent &content,
                                         std::string_view date, std::string_view time) {
  using namespace memfile;
  std::vector<std::string> lines;
  lines.reserve(content.channels.size() + 40);
  lines.push_back(headerLine(date, time));
  for (const FileChannel &c : content.channels)
    lines.push_back(FormatChannelLine(c.index, c.row));
  for (int n = 0; n < kBankLineCount; ++n)
    if (content.bankLines[n])
      lines.push_back(bankLine(n, *content.bankLines[n]));
  if (content.oneTouchBanks)
    lines.push_back(keyLine(kOneTouchBankTag, *content.oneTouchBanks));
  if (content.oneTouchChannels)
    lines.push_back(keyLine(kOneTouchChannelTag, *content.oneTouchChannels));
  // An empty memory writes no line, since an empty string is how the content marks a memory
  // without one.
  for (int j = 0; j < kDtmfMemoryCount; ++j)
    if (!content.dtmfMemories[j].empty())
      lines.push_back(dtmfMemoryLine(j, content.dtmfMemories[j]));
  if (content.dtmfTimings)
    lines.push_back(dtmfTimingLine(*content.dtmfTimings));
  if (content.title)
    lines.push_back(titleLine(*content.title));
  for (int k = 0; k < kGroupCount; ++k)
    if (content.groups[k])
      lines.push_back(groupLine(k, *content.groups[k]));
  if (content.bankOff)
    lines.push_back(bankOffLine(*content.bankOff));
  // Setting lines go back in their stored order, with control characters blanked as in the free
  // texts.
  for (const std::string &line : content.settingLines)
    lines.push_back(blankControlChars(line));
  if (content.comPort)
    lines.push_back(comPortLine(*content.comPort));
  // The end line is always last, though the reader still reads any lines after it.
  lines.emplace_back(kFileEndLine);
  return lines;
}

namespace {

// Date and time in the user's regional formats.
std::pair<std::string, std::string> nowTexts() {
  const QLocale locale = QLocale::system();
  const QDateTime now = QDateTime::currentDateTime();
  QString timeFormat = locale.timeFormat(QLocale::LongFormat);
  // Removing 't' drops the time-zone field from the format, and trimming removes a blank it leaves
  // at either end.
  timeFormat.remove(QLatin1Char('t')); // no time-zone name
  return {locale.toString(now.date(), QLocale::ShortFormat).toStdString(),
          locale.toString(now.time(), timeFormat.trimmed()).toStdString()};
}

} // namespace

std::string memoryFileBytes(const memfile::MemoryFileContent &content) {
  const auto [date, time] = nowTexts();
  std::string bytes;
  for (const std::string &line : memoryFileLines(content, date, time)) {
    bytes += fileLineBytes(line);
    // The line end is added after the line is converted, so every line, the last one included,
    // ends with CR LF.
    bytes += memfile::kLineEnd;
  }
  return bytes;
}

} // namespace memedit
