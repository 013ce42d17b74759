// The state file's port line as start-up reads it: line by line up to the first "CO" line, and
// never more than the head of the file.

#include "memedit/core/StateFilePort.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace memedit {
namespace {

StateFilePort portOf(const std::string &content) {
  std::istringstream in(content);
  return comPortFromStateFile(in);
}

TEST(StateFilePort, FirstPortLineDecides) {
  struct Case {
    const char *content;
    int comPortNo, checked;
    bool readOk;
  };
  const Case cases[] = {
      {"CH0001\r\nCOMPORT05\r\nFile End\r\n", 5, 5, true},
      {"COMPORT16", 16, 16, true}, // no line end after the last line
      {"CH0001\rCOMPORT07\rX\r", 7, 7, true},
      {"\n\nCOMPORT02\n", 2, 2, true},
      {"COMPORT00\r\n", 1, 1, true},
      {"COMPORT5\r\n", 1, 1, true},
      {"COMPORT0512345678901234567890\r\n", 1, 1, true}, // too long
      {"COMPORT17\r\n", 1, 0, false},
      {"COLOUR\r\nCOMPORT09\r\n", 1, 1, true},
      {"Save Date and Time\r\nFile End\r\n", 1, 0, true},
      {"", 1, 0, true},
  };
  for (const Case &c : cases) {
    const StateFilePort port = portOf(c.content);
    EXPECT_EQ(port.comPortNo, c.comPortNo) << c.content;
    EXPECT_EQ(port.checkedItem, c.checked) << c.content;
    EXPECT_EQ(port.readOk, c.readOk) << c.content;
  }
}

TEST(StateFilePort, ReadsNoFurtherThanItsLimit) {
  // A port line found within the limit ends the reading, whatever follows.
  std::string content = std::string(1000, '\n') + "COMPORT04\r\n";
  content += std::string(kMaxStateFileBytes, 'x');
  EXPECT_EQ(portOf(content).comPortNo, 4);

  // Line ends, or one endless line, up to the limit and beyond: unreadable.
  for (char fill : {'\n', '\0', 'C'}) {
    const StateFilePort port = portOf(std::string(kMaxStateFileBytes + 1, fill) + "COMPORT04");
    EXPECT_FALSE(port.readOk) << int(fill);
    EXPECT_EQ(port.comPortNo, 1);
    EXPECT_EQ(port.checkedItem, 0);
  }
  // A file of exactly the limit is still read to its end.
  EXPECT_TRUE(portOf(std::string(kMaxStateFileBytes, '\n')).readOk);
  EXPECT_EQ(portOf(std::string(kMaxStateFileBytes - 11, '\n') + "COMPORT03\r\n").comPortNo, 3);
}

} // namespace
} // namespace memedit
