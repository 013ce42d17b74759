// The main window's region commands as the radio receives them: each frame against its worked
// example, with the busy code and receive buffer the sender sets, and the reply accepted.

#include "transfers_support.h"

#include "platform/serial/CommPort.h"

#include <QFile>

#include <functional>

namespace memedit::test {
namespace {

// Checks each region sender of the main window against the exact frame the simulated radio logs.
// Every case starts from a known busy code, buffer size and port, calls one sender, then checks
// what busy code and receive-buffer size it left, that it moved to the radio port at 57600 and
// started the serial timer, and that waiting for the reply accepts it. A second test shows that a
// port that cannot be opened, or a glyph number out of range, reaches the caller as an exception
// with no message box.
constexpr std::int16_t kCallerBusy = 77; // what the calling handler holds
constexpr int kDefaultInBuffer = 1024;

std::string zeros(std::size_t n) {
  return std::string(n, '0');
}

struct RegionCase {
  const char *name;
  std::function<void(Form1 &)> send;
  std::string frame; // without the CR
  // kCallerBusy or kDefaultInBuffer here means the sender kept the value the loop set before the
  // call.
  std::int16_t busyAfter;
  int inBufferAfter;
};

// One-touch keys of the worked examples: key 0 on bank 2, channel 15; key 3 not set, channel 7.
OneTouchKeys exampleKeys() {
  OneTouchKeys keys{};
  keys[0] = {2, 15, false};
  // Key 3 is stored with bank 9 but goes out as FF followed by channel 07, as kOneTouchData shows.
  keys[3] = {9, 7, true};
  return keys;
}

using Glyph = GlyphDots;
Glyph glyphWithDot(int row, int col) {
  Glyph g{};
  g[row][col] = 1;
  return g;
}

// Three bytes per key: key 0 is 02 0F 00, keys 1 and 2 are six zero bytes, key 3 is FF 07 00, then
// zeros.
const std::string kOneTouchData = "020F00" + zeros(12) + "FF0700" + zeros(30);
// Each bank block is 128 hex characters, 64 bytes.
const std::string kBankBlock0 = [] {
  std::string s;
  for (int b = 0; b < 10; ++b)
    s += "6400";
  return s + zeros(4 * 22);
}();
const std::string kBankBlock1 = zeros(4 * 18) + "6400C80064000300640064001400" + zeros(28);

using RegionsTest = TransferTest;

TEST_F(RegionsTest, EachSenderSendsItsFrame) {
  // Set-mode block 5 sends the same frame as block 2, and bank block 3 the same as block 1. A
  // glyph takes 64 hex characters, 32 bytes, so glyph 7 starts at 0E0 and its dot at row 15 column
  // 15 is the top bit of the last byte, 80.
  const RegionCase cases[] = {
      {"one-touch read", [](Form1 &f) { f.SendOneTouchReadCmd(); }, "QX~F00180R", kCallerBusy,
       kDefaultInBuffer},
      {"one-touch write", [](Form1 &f) { f.SendOneTouchWriteCmd(exampleKeys()); },
       "QX~F00180W" + kOneTouchData, kCallerBusy, kDefaultInBuffer},
      {"title read", [](Form1 &f) { f.SendTitleReadCmd(); }, "QX~F001A0R", 105, kDefaultInBuffer},
      {"set-mode block 0", [](Form1 &f) { f.SendSetModeReadCmd(0); }, "QX~F00000R", kCallerBusy,
       kDefaultInBuffer},
      {"set-mode block 1", [](Form1 &f) { f.SendSetModeReadCmd(1); }, "QX~F00040R", kCallerBusy,
       kDefaultInBuffer},
      {"set-mode block 2", [](Form1 &f) { f.SendSetModeReadCmd(2); }, "QX~F00080R", kCallerBusy,
       kDefaultInBuffer},
      {"set-mode block 5", [](Form1 &f) { f.SendSetModeReadCmd(5); }, "QX~F00080R", kCallerBusy,
       kDefaultInBuffer},
      {"DTMF frame 0",
       [](Form1 &f) {
         shared().DtmfBlockNo = 0;
         f.SendDtmfReadCmd();
       },
       "QX~F01100R", kCallerBusy, kDefaultInBuffer},
      {"DTMF frame 1",
       [](Form1 &f) {
         shared().DtmfBlockNo = 1;
         f.SendDtmfReadCmd();
       },
       "QX~F01133R", kCallerBusy, kDefaultInBuffer},
      {"DTMF frame 2",
       [](Form1 &f) {
         shared().DtmfBlockNo = 2;
         f.SendDtmfReadCmd();
       },
       "QX~F01173R", kCallerBusy, kDefaultInBuffer},
      {"write-protect byte", [](Form1 &f) { f.SendWriteProtectReadCmd(); }, "QX~F1FE01R", 600, 180},
      {"glyph 0, dot at row 0 column 0",
       [](Form1 &f) {
         shared().FontDots[0] = glyphWithDot(0, 0);
         f.SendFontWriteCmd(0);
       },
       "QX~F01000W01" + zeros(62), kCallerBusy, 180},
      {"glyph 7, dot at row 15 column 15",
       [](Form1 &f) {
         shared().FontDots[7] = glyphWithDot(15, 15);
         f.SendFontWriteCmd(7);
       },
       "QX~F010E0W" + zeros(62) + "80", kCallerBusy, 180},
      {"bank block 0 read", [](Form1 &f) { f.SendBankReadCmd(0); }, "QX~F00200R", 6,
       kDefaultInBuffer},
      {"bank block 1 read", [](Form1 &f) { f.SendBankReadCmd(1); }, "QX~F00240R", 7,
       kDefaultInBuffer},
      {"bank block 3 read", [](Form1 &f) { f.SendBankReadCmd(3); }, "QX~F00240R", 7,
       kDefaultInBuffer},
      {"bank block 0 write", [](Form1 &f) { f.SendBankWriteCmd(0); }, "QX~F00200W" + kBankBlock0,
       kCallerBusy, kDefaultInBuffer},
      {"bank block 1 write", [](Form1 &f) { f.SendBankWriteCmd(1); }, "QX~F00240W" + kBankBlock1,
       kCallerBusy, kDefaultInBuffer},
  };
  for (const RegionCase &c : cases) {
    SCOPED_TRACE(c.name);
    radio.clearLog();
    // Known starting values, so an unchanged busy code or buffer size shows the sender left it
    // alone.
    f->TusinState = kCallerBusy;
    f->MSComm1->setInBufferSize(kDefaultInBuffer);
    f->MSComm1->setCommPort(1); // the sender takes ComPortNo
    f->MSComm1->setSettings("9600,n,8,1");

    c.send(*f);
    EXPECT_EQ(f->TusinState, c.busyAfter);
    EXPECT_EQ(f->MSComm1->inBufferSize(), c.inBufferAfter);
    EXPECT_EQ(f->MSComm1->commPort(), kRadioPort);
    EXPECT_EQ(f->MSComm1->settings(), "57600,n,8,1");
    EXPECT_TRUE(f->SIRIAL_TIMER->enabled());

    const std::string frame = c.frame + "\r";
    // Index 9 is the R or W after the ten-character prefix; it chooses the reply length and the
    // check for that kind of frame.
    const bool isWrite = frame[9] == 'W';
    f->WaitReply(static_cast<int>(isWrite ? writeReplyLength(frame.size()) : kReadReplyLength), true);
    EXPECT_TRUE(isWrite ? isAcceptedWriteReply(f->RxBuf, frame.size())
                        : isAcceptedReadReply(f->RxBuf));
    const auto commands = radio.commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].text, frame);
  }
  // The one-touch keys as the radio now holds them.
  const Bytes oneTouch = radio.memory(kOneTouchAddress, kOneTouchBytes);
  // Only the first twelve bytes, four keys of three bytes, are compared; the one-touch write case
  // put them there.
  EXPECT_EQ(Bytes(oneTouch.begin(), oneTouch.begin() + 12),
            (Bytes{0x02, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0x07, 0}));
}

TEST_F(RegionsTest, PortThatCannotBeOpenedReachesTheCaller) {
  // Creates an ordinary file named COM9 in the program's folder, then selects port 9.
  QFile notADevice(programFile("COM9"));
  ASSERT_TRUE(notADevice.open(QIODevice::WriteOnly));
  notADevice.close();
  shared().ComPortNo = 9;
  EXPECT_THROW(f->SendTitleReadCmd(), platform::CommPortError);
  EXPECT_THROW(f->SendFontWriteCmd(8), std::out_of_range);
  // Neither failure shows a message box; the exceptions are left to the caller.
  EXPECT_TRUE(boxes().empty());
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
