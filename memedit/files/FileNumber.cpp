/*
 * Reads the number at the start of a field: numberPrefix drops the blanks and cuts the text after
 * its sign, digits, fraction and exponent, and numberValue converts that prefix with strtod.
 */
#include "memedit/files/FileNumber.h"

#include "memedit/settings/SettingLines.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace memedit::memfile {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The text without its blanks, cut where it can no longer continue a number.
std::string numberPrefix(std::string_view text) {
  std::string s;
  for (const char c : text)
    if (c != ' ' && c != '\t')
      s += c;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-'))
    ++i;
  bool digits = false;
  while (i < s.size() && isDigit(s[i])) {
    ++i;
    digits = true;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) {
      ++i;
      digits = true;
    }
  }
  // A lone sign or point, such as "-" or ".", has no digits and gives an empty prefix, which reads
  // as 0.
  if (!digits)
    return {};
  // An exponent counts only when digits follow it.
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-'))
      ++j;
    if (j < s.size() && isDigit(s[j])) {
      while (j < s.size() && isDigit(s[j]))
        ++j;
      // So "1.5e" stays "1.5", while "1.5e3" keeps its exponent.
      i = j;
    }
  }
  // Example: " 1 45.5MHz" loses its blanks and returns "145.5".
  return s.substr(0, i);
}

} // namespace

double numberValue(std::string_view text) {
  const std::string prefix = numberPrefix(text);
  if (prefix.empty())
    return 0.0;
  return std::strtod(prefix.c_str(), nullptr);
}

// Passes the text unchanged to readFileNumber.
std::optional<int> fieldNumber(std::string_view text) {
  return readFileNumber(text);
}

} // namespace memedit::memfile
