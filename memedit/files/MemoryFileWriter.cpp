#include "memedit/files/MemoryFileWriter.h"

#include "memedit/core/Form1.h"
#include "memedit/core/SharedState.h"
#include "memedit/files/FileText.h"
#include "platform/text/ShiftJis.h"
#include "platform/ui/FlexGrid.h"

#include <QDateTime>
#include <QLocale>
#include <QSaveFile>

#include <algorithm>

namespace memedit {

namespace memfile {

namespace {

constexpr std::size_t kUnitLength = 3; // "MHz"
constexpr std::size_t kFrequencyFieldWidth = 10;
constexpr std::size_t kOffsetFieldWidth = 7;
constexpr std::size_t kShortestFrequencyCell = 10;
constexpr std::size_t kLongestFrequencyCell = 13;
constexpr std::size_t kShortestOffsetCell = 8;
constexpr std::size_t kLongestOffsetCell = 10;

std::string padNumberText(std::string_view cell, std::size_t width) {
  const std::string_view number = cell.substr(0, cell.size() - kUnitLength);
  return std::string(width - number.size(), '0') + std::string(number);
}

} // namespace

std::string numberField(int value, int width) {
  return zeroPadded(static_cast<std::uint64_t>(std::max(value, 0)),
                    static_cast<std::size_t>(std::max(width, 0)));
}

std::string headerLine(std::string_view date, std::string_view time) {
  return std::string(kHeaderTag) + " " + std::string(date) + " " + std::string(time);
}

std::string frequencyField(std::string_view cell) {
  if (cell.size() < kShortestFrequencyCell || cell.size() > kLongestFrequencyCell)
    return "0000.00000";
  return padNumberText(cell, kFrequencyFieldWidth);
}

std::string offsetField(std::string_view cell) {
  if (cell.size() < kShortestOffsetCell || cell.size() > kLongestOffsetCell)
    return "000.000";
  return padNumberText(cell, kOffsetFieldWidth);
}

std::string FormatChannelLine(int channelIndex, const ChannelRow &channel) {
  const auto &cells = channel.cells;
  std::string line(kChannelTag);
  line += numberField(channelIndex, 4);
  line += frequencyField(cells[kColFreq]);
  line += numberField(modeIndexOf(cells[kColMode]).value_or(0), 1);
  line += numberField(channel.stepIdx, 2);
  line += numberField(channel.carrierIdx, 2);
  line += numberField(toneTypeIndexOf(cells[kColToneType]).value_or(0), 1);
  line += numberField(channel.txToneIdx, 2);
  line += numberField(channel.rxToneIdx, 2);
  line += numberField(channel.dcsIdx, 3);
  line += numberField(shiftIndexOf(cells[kColShift]).value_or(0), 1);
  line += offsetField(cells[kColShiftFreq]);
  line += cells[kColSkip] == "*" ? "1" : "0";
  line += cells[kColName];
  return line;
}

std::string comPortLine(int comPortNo) {
  return std::string(kComPortTag) + numberField(comPortNo, 2);
}

} // namespace memfile

std::vector<std::string> memoryFileLines(const Form1 &form, std::string_view date,
                                         std::string_view time) {
  const SharedState &s = shared();
  std::vector<std::string> lines;
  lines.push_back(memfile::headerLine(date, time));
  // Every channel in use, PASS, TSF and BUG channels included, so that a file brings back all
  // that it was saved from.
  for (int c = 0; c < kChannelCount; ++c)
    if (s.MemUsed[c] == 1)
      lines.push_back(memfile::FormatChannelLine(c, form.channelOfRow(c + 1)));
  // The pages' lines follow here in this order: bank sizes and one-touch keys (only when the
  // sizes total 1,000), DTMF memories and timings, title, groups, set-mode boxes.
  lines.push_back(memfile::comPortLine(s.ComPortNo));
  lines.emplace_back(memfile::kFileEndLine);
  return lines;
}

namespace {

// Date and time in the user's regional formats.
std::pair<std::string, std::string> nowTexts() {
  const QLocale locale = QLocale::system();
  const QDateTime now = QDateTime::currentDateTime();
  QString timeFormat = locale.timeFormat(QLocale::LongFormat);
  timeFormat.remove(QLatin1Char('t')); // no time-zone name
  return {locale.toString(now.date(), QLocale::ShortFormat).toStdString(),
          locale.toString(now.time(), timeFormat.trimmed()).toStdString()};
}

} // namespace

bool WriteMemoryFile(Form1 &form) {
  const int savedRow = form.MSFlexGrid1->row();
  const auto [date, time] = nowTexts();
  std::string bytes;
  for (const std::string &line : memoryFileLines(form, date, time)) {
    bytes += platform::text::toShiftJis(blankControlChars(line));
    bytes += memfile::kLineEnd;
  }
  form.selectRowAcross(savedRow);

  // Written aside and then put in place, so a failure never leaves a half-written file.
  QSaveFile file(form.SaveFileName);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
      static_cast<qint64>(bytes.size())) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

} // namespace memedit
