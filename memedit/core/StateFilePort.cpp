/*
 * Finds the port line in a state-file stream and turns it into the port to use and the menu item
 * to tick. comPortFromStateFile reads characters straight from the stream buffer and keeps only
 * the head of each line. It hands the first line starting with the port tag to portOfLine, which
 * checks the length and reads the digits with leadingNumber.
 */
#include "memedit/core/StateFilePort.h"

#include <string>

namespace memedit {

namespace {

constexpr std::string_view kPortTag = "CO";
constexpr std::size_t kPortLineLength = 9; // "COMPORT" and two digits
constexpr std::size_t kPortDigitsAt = 7;

StateFilePort portOfLine(const std::string &line) {
  if (line.size() != kPortLineLength)
    return {1, 1, true};
  // Example: "COMPORT07" gives 7; a non-digit at position 7 gives 0, which falls back to COM1.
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
    // Stops once past a million, so a long run of digits cannot overflow the int.
    if (value > 1000000)
      break;
  }
  return value;
}

StateFilePort comPortFromStateFile(std::istream &in) {
  std::streambuf *buffer = in.rdbuf();
  if (buffer == nullptr)
    return unreadableStateFile();
  constexpr auto kEnd = std::char_traits<char>::eof();
  std::size_t taken = 0;
  std::string line; // the line's head: enough to tell a port line and its length
  for (;;) {
    const auto c = buffer->sbumpc();
    // Each character taken counts, and the file fails once more than kMaxStateFileBytes are read
    // before a port line.
    if (c != kEnd && ++taken > kMaxStateFileBytes)
      return unreadableStateFile();
    if (c == kEnd || c == '\r' || c == '\n') {
      if (line.starts_with(kPortTag))
        return portOfLine(line);
      if (c == kEnd)
        return {1, 0, true};
      if (c == '\r' && buffer->sgetc() == '\n') {
        buffer->sbumpc();
        ++taken;
      }
      line.clear();
    } else if (line.size() <= kPortLineLength) {
      line.push_back(static_cast<char>(c));
    }
  }
}

} // namespace memedit
