// The line fails in the middle of a transfer: the far end hangs up (a cable pulled) at each point
// of an exchange. The transfer ends with its port-failure message at once, the window stays
// usable, and a transfer after the line is back works. A radio that stops answering (it echoes,
// but answers nothing more) ends a transfer at its first unanswered try's bound.

#include "transfers_support.h"

#include <QPushButton>

namespace memedit::test {
namespace {

using namespace std::chrono_literals;

// The identification: 11 bytes out, 16 back (its echo, then 5 bytes of answer).
constexpr std::size_t kIdentEcho = 11;
constexpr std::size_t kIdentReply = 16;
// A read: 11 bytes out, 143 back.
constexpr std::size_t kReadEcho = 11;

// Where the far end hangs up, counted in bytes the radio has sent since the transfer began, and
// how long after them.
struct HangUpPoint {
  const char *name;
  std::size_t bytes;
  std::chrono::milliseconds after;
};

constexpr HangUpPoint kMemoryReadPoints[] = {
    {"before the identification's echo", 0, 0ms},
    {"in the identification's echo", 5, 0ms},
    {"while the identification's answer is awaited", kIdentEcho, 0ms},
    {"in the middle of a read's answer", kIdentReply + kReadEcho + 60, 0ms},
    {"in the middle of a read's answer, after a pause", kIdentReply + kReadEcho + 60, 300ms},
};

class LineFailureTest : public TransferTest {
protected:
  // The radio on the line now.
  sim::CloneRadio &live() { return fresh ? *fresh : radio; }
  // A new radio on the same COM port, as a cable plugged in again.
  void plugInAgain() {
    live().stop();
    fresh.reset();
    fresh.emplace();
    fresh->setMemory(kFirstRecordAddress, sampleRecords());
    fresh->start();
    fresh->link().linkAs(programFile(QStringLiteral("COM%1").arg(radioPort)).toStdString());
  }
  std::optional<sim::CloneRadio> fresh;
};

TEST_F(LineFailureTest, AHangUpInMemoryReadEndsItWithAPortError) {
  radio.setMemory(kFirstRecordAddress, sampleRecords());
  for (const HangUpPoint &p : kMemoryReadPoints) {
    SCOPED_TRACE(p.name);
    dialogs->boxes.clear();
    live().link().hangUpAfter(p.bytes, p.after);
    f->READ_Botton_Click();
    expectOneBox("Port Error", " Error");
    EXPECT_EQ(f->TusinState, 0);
    EXPECT_TRUE(f->READ_Botton->isEnabled());
    plugInAgain();
    dialogs->boxes.clear();
    f->MEM_ONE_READ_Click();
    expectOneBox("Success", " Finish");
  }
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
