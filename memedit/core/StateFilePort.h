#pragma once
// The port line of the state file: which COM port start-up takes and which item of the port
// menu it ticks.

#include <cstddef>
#include <istream>
#include <string_view>

namespace memedit {

inline constexpr int kComPortCount = 16;
inline constexpr const char *kStateFileName = "QZK3Writer.INI";
// A real state file is under 200 kB; start-up reads no more than this of one, and a longer file
// counts as unreadable, so a stray huge file cannot hold up the window.
inline constexpr std::size_t kMaxStateFileBytes = 1024 * 1024;

struct StateFilePort {
  int comPortNo = 1;   // the port to use
  int checkedItem = 0; // the port menu item to tick, 0 = none
  bool readOk = true;  // false: the file counts as unreadable (LoadComPort's result 0)
};

// Reads the file line by line (a line ends at LF, CR LF or CR) and stops at the first line that
// begins with "CO": 9 characters with a port number 1..16 in characters 8 and 9 choose that
// port; another length or the number 0 choose COM1 and tick it; a number above 16 counts as an
// unreadable file. Without such a line COM1 stays in use and nothing is ticked. A file that
// goes on past kMaxStateFileBytes before its port line counts as unreadable.
StateFilePort comPortFromStateFile(std::istream &in);
// The result for a file that could not be read: COM1, nothing ticked.
inline StateFilePort unreadableStateFile() {
  return {1, 0, false};
}

// The decimal number that text begins with; 0 when it begins with no digit.
int leadingNumber(std::string_view text);

} // namespace memedit
