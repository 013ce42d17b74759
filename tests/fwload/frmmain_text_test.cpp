// The older text-mode path end to end: 20-byte records, bare or behind "CL~".
#include "tests/fwload/frmmain_rig.h"

#include "tests/fwload/RecordLines.h"

#include <QLineEdit>
#include <QUrl>

namespace {

using namespace fwtest;
using Kind = Radio::Kind;

// The first four bytes of the erase record, compared after any mode prefix; kEndHead holds the end
// record's.
const std::vector<std::uint8_t> kEraseHead{0x01, 0x01, 0x0D, 0x0A};
const std::vector<std::uint8_t> kEndHead{0x00, 0x00, 0x0D, 0x0A};

// Copies four bytes of a received record, starting just after its prefix: 3 for a record sent
// behind "CL~", 0 for a bare one. The record must hold at least prefix + 4 bytes.
std::vector<std::uint8_t> head(const Radio::Received &r, std::size_t prefix) {
  return {r.bytes.begin() + prefix, r.bytes.begin() + prefix + 4};
}

struct FrmMainTextMode : FrmMainRig {
  // Replaces the built-in image by one whose only data lie in the boot block, which the text
  // write never covers.
  void loadBootBlockOnlyImage() {
    // Writes one S2 line of two bytes at 0xFF000 to a file and drops its URL on the window as a
    // dragged file; no message box afterwards means the load was taken.
    drop({QUrl::fromLocalFile(
        write("boot.mot", {fwload_test::sRecordLine('2', 0xFF000, {0x12, 0x34})}))});
    ASSERT_TRUE(boxes().empty());
  }
};

TEST_F(FrmMainTextMode, SequenceRefusesAnImageThatLineRecordsCannotCarry) {
  // Both modes refuse the rig's built-in image the same way; the boxes are cleared on each pass so
  // each run has to show exactly one.
  for (int mode : {0, 1}) {
    boxes().clear();
    w->cmdMacro_Click(mode);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "Write failed.");
    EXPECT_EQ(boxes()[0].title, "NG");
    EXPECT_EQ(boxes()[0].buttons, platform::vbOKOnly | fwload::vbExclamation);
  }
  // The write step on its own stops at the first used line, before sending anything.
  boxes().clear();
  w->cmbWrite_Click();
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "Write failed.");
  // Text1 shows where the write stopped: 0xC0000, the image's first used line.
  EXPECT_EQ(w->Text1->text(), "C0000");
  // Nothing reached the radio: it was neither switched nor erased.
  EXPECT_TRUE(radio->received().empty());
}

TEST_F(FrmMainTextMode, SequenceOfAnImageOutsideTheWriteRange) {
  loadBootBlockOnlyImage();
  w->cmdMacro_Click(1);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "FLASH Memory writing completed.");
  EXPECT_EQ(boxes()[0].title, "OK");
  EXPECT_EQ(boxes()[0].buttons, platform::vbOKOnly);
  EXPECT_EQ(w->Text1->text(), "FEFF0");
  const auto log = radio->received();
  // The image has no line in the write range, so only the connect, the erase record and the end
  // record reach the radio.
  ASSERT_EQ(kinds(log), (std::vector<Kind>{Kind::ConnectText, Kind::TextRecord, Kind::TextRecord}));
  EXPECT_EQ(ascii(log[0].bytes), "FL\r");
  // Mode 1 sends every record behind "CL~".
  EXPECT_EQ(ascii({log[1].bytes.begin(), log[1].bytes.begin() + 3}), "CL~");
  // 23 bytes: the three prefix characters followed by the 20-byte record.
  EXPECT_EQ(log[1].bytes.size(), 23u);
  EXPECT_EQ(head(log[1], 3), kEraseHead);
  EXPECT_EQ(head(log[2], 3), kEndHead);

  boxes().clear();
  radio->clearReceived();
  // Mode 0 connects with a different command and sends its records bare, 20 bytes each.
  w->cmdMacro_Click(0);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "FLASH Memory writing completed.");
  EXPECT_EQ(ascii(radio->received().at(0).bytes), "QX~E\r");
  EXPECT_EQ(radio->received().at(1).bytes.size(), 20u);
}

TEST_F(FrmMainTextMode, StepButtonsAndTheirMessages) {
  using Step = void (fwload::frmMain::*)();
  const struct {
    const char *name;
    Step step;
    std::function<void(Radio::Faults &)> fault;
    const char *text;
    // records counts what the radio took in: ten for the end step against a silent radio, and none
    // for the mode 1 write, which refuses the built-in image before sending anything.
    std::size_t records;
  } cases[] = {
      {"erase", &fwload::frmMain::cmbErase_Click, [](auto &) {}, "Erased.", 1},
      {"erase answered BE", &fwload::frmMain::cmbErase_Click, [](auto &f) { f.textAnswer = "BE"; },
       "Erase failed.", 1},
      {"end", &fwload::frmMain::cmbEnd_Click, [](auto &) {}, "Disconnected", 1},
      {"end never answered", &fwload::frmMain::cmbEnd_Click, [](auto &f) { f.silent = true; },
       "Disconnect failed.", 10},
      {"erase, mode 1", &fwload::frmMain::Command7_Click, [](auto &) {}, "Erased.", 1},
      {"end, mode 1", &fwload::frmMain::Command5_Click, [](auto &) {}, "Disconnected.", 1},
      {"write, mode 1", &fwload::frmMain::Command6_Click, [](auto &) {}, "Write failed.", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    runStep(c.step, c.fault);
    expectStepOutcome(c.text);
    EXPECT_EQ(radio->received().size(), c.records);
  }
}

TEST_F(FrmMainTextMode, WriteOfAnImageWithoutLinesInRangeSendsNothing) {
  loadBootBlockOnlyImage();
  w->Command6_Click();
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "Write completed.");
  EXPECT_TRUE(radio->received().empty());
  // Text1 ends at the same address as after the whole mode 1 sequence above.
  EXPECT_EQ(w->Text1->text(), "FEFF0");
}

} // namespace

// QApplication rather than a core application, since the window and its widgets are real.
int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
