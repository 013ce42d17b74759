// What Start refuses to begin, and what a close during a run asks.
#include "tests/fwload/frmmain_rig.h"

#include "tests/fwload/RecordLines.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

using namespace fwtest;
using fwload_test::sRecordLine;

struct FrmMainGuard : FrmMainRig {
  // Loads a file through the drop box; the boxes are cleared afterwards.
  void load(const QString &name, const std::vector<std::string> &lines) {
    drop({QUrl::fromLocalFile(write(name, lines))});
  }
  void expectWriteFailedAndNothingSent() {
    radio->clearReceived();
    boxes().clear();
    w->cmdXalit_Click();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "Write failed.");
    EXPECT_EQ(boxes()[0].title, "NG");
    EXPECT_EQ(boxes()[0].buttons, platform::vbOKOnly | platform::vbExclamation);
    EXPECT_TRUE(radio->received().empty());
    EXPECT_TRUE(w->cmdXalit->isEnabled());
    EXPECT_TRUE(w->bar->isHidden());
    EXPECT_FALSE(w->MSComm1.portOpen());
  }
};

TEST_F(FrmMainGuard, NothingToProgramSendsNothing) {
  // Data only in the boot block: outside boot-block mode the run would erase and write nothing.
  load("boot.mot", {sRecordLine('2', 0xFF000, std::vector<std::uint8_t>(16, 0x5A))});
  ASSERT_TRUE(boxes().empty());
  ASSERT_EQ(w->flashImage().usedLineCount(), 1u);
  expectWriteFailedAndNothingSent();

  // A file of erased bytes only is refused; the image stays as it was.
  const fwload::FlashImage before = w->flashImage();
  boxes().clear();
  load("erased.mot", {sRecordLine('2', 0xC0000, std::vector<std::uint8_t>(16, 0xFF))});
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "File Open Error");
  EXPECT_EQ(boxes()[0].title, "ERROR");
  EXPECT_TRUE(w->flashImage() == before);
  expectWriteFailedAndNothingSent();

  // In boot-block mode the same image has a line to write.
  w->txtPinNumber->setText("KESTREL");
  boxes().clear();
  w->cmdXalit_Click();
  ASSERT_FALSE(boxes().empty());
  EXPECT_EQ(boxes().back().text, "Completed.");
  EXPECT_EQ(radio->frames("PG").size(), 1u);
}

// Closes the window once some blocks are written; the question is answered `answer`.
struct CloseDuringRun : FrmMainGuard {
  void closeAfterTwentyBlocks(int answer) {
    dialogs->msgAnswers = {answer};
    w->show();
    whileRunning([&] {
      if (radio->frames("PG").size() < 20)
        return false;
      w->close();
      return true;
    });
    w->cmdXalit_Click();
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes()[0].text, fwload::kStopRunQuestion);
    EXPECT_EQ(boxes()[0].buttons, platform::vbYesNo | platform::vbQuestion);
  }
};

TEST_F(CloseDuringRun, NoKeepsTheRunGoing) {
  closeAfterTwentyBlocks(platform::vbNo);
  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_EQ(boxes()[1].text, "Completed.");
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(radio->frames("PG").size(), fwload::blocksToProgram(w->flashImage(), false).size());
  EXPECT_EQ(radio->frames("ED").size(), 1u);
}

TEST_F(CloseDuringRun, YesStopsIt) {
  closeAfterTwentyBlocks(platform::vbYes);
  EXPECT_EQ(boxes().size(), 1u);
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(w->busy());
  EXPECT_FALSE(w->MSComm1.portOpen());
  EXPECT_TRUE(radio->frames("ED").empty());
}

} // namespace

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
