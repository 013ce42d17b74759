#include "memedit/core/StateFilePort.h"

namespace memedit {

namespace {

constexpr std::string_view kPortTag = "CO";
constexpr std::size_t kPortLineLength = 9; // "COMPORT" and two digits
constexpr std::size_t kPortDigitsAt = 7;

StateFilePort portOfLine(const std::string &line) {
  if (line.size() != kPortLineLength)
    return {1, 1, true};
  const int n = leadingNumber(std::string_view(line).substr(kPortDigitsAt));
  if (n > kComPortCount)
    return unreadableStateFile(); // no menu item exists for it
  if (n <= 0)
    return {1, 1, true};
  return {n, n, true};
}

} // namespace

int leadingNumber(std::string_view text) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      break;
    value = value * 10 + (c - '0');
    if (value > 1000000)
      break;
  }
  return value;
}

std::vector<std::string> splitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
        ++i;
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty())
    lines.push_back(line);
  return lines;
}

StateFilePort comPortFromStateLines(const std::vector<std::string> &lines) {
  for (const std::string &line : lines)
    if (line.starts_with(kPortTag))
      return portOfLine(line);
  return {1, 0, true};
}

} // namespace memedit
