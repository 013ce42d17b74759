// The Start button end to end: window handler -> CommPort -> pseudo-terminal -> boot loader.
#include "tests/fwload/frmmain_rig.h"

#include "fwload/FlashImage.h"
#include "tests/support/LateAnswerPlayer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace {

using namespace fwtest;
using fwload::FlashImage;
using Kind = Radio::Kind;

constexpr std::uint32_t kBootBlockAddress = 0xFF000;
constexpr std::size_t kBlocksBelowBootBlock = 247;
constexpr std::size_t kBlocksWithBootBlock = 250;

// The radio's flash from `from` up to (not including) `to`, against the image.
::testing::AssertionResult flashHoldsImage(const std::vector<std::uint8_t> &flash,
                                           const FlashImage &image, std::uint32_t from,
                                           std::uint32_t to) {
  for (std::uint32_t a = from; a < to; ++a)
    if (flash[a - Radio::kFlashBase] != image.at(a))
      return ::testing::AssertionFailure()
             << std::hex << "flash " << a << " holds " << int(flash[a - Radio::kFlashBase])
             << ", image " << int(image.at(a));
  return ::testing::AssertionSuccess();
}

std::vector<std::uint32_t> programmedAddresses(const std::vector<Radio::Received> &frames) {
  std::vector<std::uint32_t> r;
  for (const auto &f : frames)
    r.push_back(f.address);
  return r;
}

std::vector<std::uint32_t> blockAddresses(const FlashImage &image, bool bootBlockMode) {
  std::vector<std::uint32_t> r;
  for (std::uint32_t line : fwload::blocksToProgram(image, bootBlockMode))
    r.push_back(line * fwload::kLineBytes);
  return r;
}

struct FrmMainStart : FrmMainRig {
  // Only the first "BE" is meant to time out; every other exchange is answered at once and
  // counted. For the whole run the five-second time-outs (and the settle) last one second: far
  // longer than a sound answer takes however busy the host is, and short enough to wait out once.
  // (A scale switched as the radio receives a frame would race with the window starting its
  // timer for that frame.)
  static constexpr double kOneSecondTimeOuts = 0.2;
  void oneSecondTimeOuts() { platform::IntervalTimer::setTimeScale(kOneSecondTimeOuts); }
};

TEST_F(FrmMainStart, ProgramsExactlyTheImageAndEndsCompleted) {
  radio->setFlash(std::vector<std::uint8_t>(Radio::kFlashSize, 0x00)); // the old firmware
  bool sawRun = false;
  whileRunning([&] {
    sawRun = true;
    EXPECT_TRUE(w->bar->isVisibleTo(w.get()));
    EXPECT_FALSE(w->cmdXalit->isEnabled());
    // One run at a time: the COM menu and every other command wait for the end of the run.
    w->mnuCom_Click(5);
    EXPECT_EQ(w->GetCOM(), 1);
    w->mnuCom[7]->trigger(); // as the menu does it: the item toggles its own mark first
    EXPECT_EQ(w->GetCOM(), 1);
    EXPECT_FALSE(w->mnuCom[7]->isChecked());
    w->cmdXalit_Click();
    w->Command8_Click();
    w->cmdCheckSum_Click();
    return true;
  });
  w->cmdXalit_Click();

  ASSERT_TRUE(sawRun);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "Completed.");
  EXPECT_EQ(boxes()[0].title, "OK");
  EXPECT_EQ(boxes()[0].buttons, platform::vbOKOnly);
  EXPECT_EQ(w->Text1->text(), "Completed.");
  EXPECT_TRUE(w->bar->isHidden());
  EXPECT_TRUE(w->cmdXalit->isEnabled());
  EXPECT_FALSE(w->MSComm1.portOpen());

  const auto log = radio->received();
  std::vector<Kind> expected{Kind::Ident, Kind::Connect, Kind::Frame};
  expected.insert(expected.end(), kBlocksBelowBootBlock, Kind::Frame);
  expected.push_back(Kind::Frame);
  EXPECT_EQ(kinds(log), expected);
  EXPECT_EQ(radio->frames("BE").size(), 1u);
  EXPECT_EQ(radio->frames("ED").size(), 1u);
  const auto pg = radio->frames("PG");
  EXPECT_EQ(pg.size(), kBlocksBelowBootBlock);
  EXPECT_EQ(programmedAddresses(pg), blockAddresses(w->flashImage(), false));
  EXPECT_TRUE(std::all_of(log.begin(), log.end(), [](const auto &r) { return r.sumOk; }));

  const auto flash = radio->flash();
  EXPECT_TRUE(flashHoldsImage(flash, w->flashImage(), Radio::kFlashBase, kBootBlockAddress));
  // Outside boot-block mode the boot block is neither erased nor written.
  EXPECT_TRUE(std::all_of(flash.begin() + (kBootBlockAddress - Radio::kFlashBase), flash.end(),
                          [](std::uint8_t b) { return b == 0x00; }));
}

TEST_F(FrmMainStart, AccessCodeIncludesTheBootBlockForTheWholeRun) {
  w->txtPinNumber->setText("KESTREL");
  EXPECT_EQ(w->cmdXalit->text(), QString::fromUtf8("乙π"));
  // Emptying the pin box in the middle of the run changes nothing for that run.
  whileRunning([&] {
    if (radio->frames("PG").empty())
      return false;
    w->txtPinNumber->setText("");
    return true;
  });
  w->cmdXalit_Click();

  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "Completed.");
  EXPECT_EQ(w->cmdXalit->text(), "Start");
  const auto be = radio->frames("BE");
  ASSERT_EQ(be.size(), 1u);
  EXPECT_EQ(std::vector<std::uint8_t>(be[0].bytes.begin() + 36, be[0].bytes.begin() + 40),
            (std::vector<std::uint8_t>{0x00, 0x0F, 0xFF, 0xFE}));
  const auto pg = radio->frames("PG");
  EXPECT_EQ(pg.size(), kBlocksWithBootBlock);
  EXPECT_EQ(programmedAddresses(pg), blockAddresses(w->flashImage(), true));
  EXPECT_TRUE(flashHoldsImage(radio->flash(), w->flashImage(), Radio::kFlashBase,
                              Radio::kFlashBase + Radio::kFlashSize));

  // The next run takes the pin box as it is now.
  radio->clearReceived();
  w->cmdXalit_Click();
  EXPECT_EQ(radio->frames("PG").size(), kBlocksBelowBootBlock);
}

TEST_F(FrmMainStart, EachFailureEndsWithItsOwnMessage) {
  const std::uint32_t secondBlock = blockAddresses(w->flashImage(), false)[1];
  struct Case {
    const char *name;
    std::function<void(Radio::Faults &)> fault;
    const char *text;
    std::size_t be, pg, ed; // frames the radio received
  };
  const Case cases[] = {
      {"region", [](auto &f) { f.identStatus = "RE"; }, "Region error", 0, 0, 0},
      {"silent", [](auto &f) { f.silent = true; }, "Error", 0, 0, 0},
      {"identification NG", [](auto &f) { f.identStatus = "NG"; }, "Error", 0, 0, 0},
      {"no CT", [](auto &f) { f.connectAnswer = "OK"; }, "Connect failed.", 0, 0, 0},
      {"OK for BE", [](auto &f) { f.eraseAnswer = "OK"; }, "Erase failed.", 1, 0, 0},
      {"NG for BE",
       [](auto &f) {
         f.refusals = 3;
         f.refuseCommand = "BE";
       },
       "Erase failed.", 3, 0, 0},
      {"only 512 echo bytes", [](auto &f) { f.frameEchoLimit = 512; }, "Erase failed.", 3, 0, 0},
      {"ten NG for one block",
       [&](auto &f) {
         f.refusals = 10;
         f.refuseAddress = secondBlock;
       },
       "Write failed.", 1, 11, 0},
      {"nine NG for one block",
       [&](auto &f) {
         f.refusals = 9;
         f.refuseAddress = secondBlock;
       },
       "Completed.", 1, kBlocksBelowBootBlock + 9, 1},
      {"OK for ED", [](auto &f) { f.endAnswer = "OK"; }, "Disconnect failed.", 1,
       kBlocksBelowBootBlock, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    runStep(&fwload::frmMain::cmdXalit_Click, c.fault);
    ASSERT_EQ(boxes().size(), 1u);
    const bool completed = std::string(c.text) == "Completed.";
    EXPECT_EQ(boxes()[0].text, c.text);
    EXPECT_EQ(boxes()[0].title, completed ? "OK" : "NG");
    EXPECT_EQ(boxes()[0].buttons, platform::vbOKOnly | (completed ? 0 : fwload::vbExclamation));
    EXPECT_TRUE(radioHasFrames("BE", c.be) && radioHasFrames("PG", c.pg) &&
                radioHasFrames("ED", c.ed));
    EXPECT_EQ(radio->frames("BE").size(), c.be);
    EXPECT_EQ(radio->frames("PG").size(), c.pg);
    EXPECT_EQ(radio->frames("ED").size(), c.ed);
    EXPECT_TRUE(w->bar->isHidden());
    EXPECT_TRUE(w->cmdXalit->isEnabled());
    EXPECT_FALSE(w->MSComm1.portOpen());
  }
  // A region error stops right after the identification.
  runStep(&fwload::frmMain::cmdXalit_Click, [](auto &f) { f.identStatus = "RE"; });
  EXPECT_EQ(kinds(radio->received()), std::vector<Kind>{Kind::Ident});
}

TEST_F(FrmMainStart, LateAnswerDoesNotSpoilTheRun) {
  // The first "BE" answer comes late: after its time-out, while the window settles the line (the
  // loader leaves it out and the test puts it on the line itself, LateAnswerPlayer). The late
  // answer is discarded before the second try goes out, and that one is answered at once.
  setFaults([](auto &f) {
    f.unanswered = 1;
    f.refuseCommand = "BE";
  });
  oneSecondTimeOuts();
  LateAnswerPlayer late([this] { link.write(std::vector<std::uint8_t>{'B', 'E', '\r', '\n'}); });
  w->cmdXalit_Click();
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "Completed.");
  EXPECT_EQ(late.played(), 1);
  EXPECT_EQ(radio->frames("BE").size(), 2u);
  EXPECT_EQ(radio->frames("PG").size(), kBlocksBelowBootBlock);
}

TEST_F(FrmMainStart, AnEraseFrameHeardTwiceButNeverAnsweredEndsTheRunAtItsSecondTry) {
  // Every "BE" frame is echoed whole but never answered. The first one's answer stays owed until
  // ten answer times have passed, and is then given up; its retry is heard and not answered
  // either: the loader has stopped answering. The erase fails at that try's time-out with the
  // try it has left unspent, and nothing more goes out.
  setFaults([](auto &f) {
    f.unanswered = fwload::kEraseTries;
    f.refuseCommand = "BE";
  });
  // 300 ms time-outs: the identification and the connect are answered far sooner, and the owed
  // bound passes in three seconds.
  constexpr double kScale = 0.06;
  platform::IntervalTimer::setTimeScale(kScale);
  w->cmdXalit_Click();
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "Erase failed.");
  EXPECT_TRUE(radioHasFrames("BE", 2));
  EXPECT_EQ(radio->frames("BE").size(), 2u);
  EXPECT_EQ(radio->frames("PG").size(), 0u);
  EXPECT_TRUE(w->cmdXalit->isEnabled());
  EXPECT_FALSE(w->MSComm1.portOpen());
}

TEST_F(FrmMainStart, MessageComesBeforeTheWindowIsRestored) {
  BoxWatch watch;
  platform::setDialogs(&watch);
  struct Seen {
    QString text1;
    bool barVisible, startEnabled, macroEnabled;
  };
  std::vector<Seen> seen;
  watch.onBox = [&] {
    seen.push_back({w->Text1->text(), w->bar->isVisibleTo(w.get()), w->cmdXalit->isEnabled(),
                    w->cmdMacro[2]->isEnabled()});
  };
  w->cmdXalit_Click();
  setFaults([](auto &f) { f.identStatus = "RE"; });
  w->cmdXalit_Click();
  platform::setDialogs(&*dialogs);

  ASSERT_EQ(watch.boxes.size(), 2u);
  EXPECT_EQ(watch.boxes[0].text, "Completed.");
  EXPECT_EQ(watch.boxes[1].text, "Region error");
  ASSERT_EQ(seen.size(), 2u);
  // "Completed." is shown first; the status box takes the text afterwards.
  EXPECT_EQ(seen[0].text1, "FEC00");
  EXPECT_EQ(w->Text1->text(), "Completed.");
  for (const Seen &s : seen) {
    EXPECT_TRUE(s.barVisible);
    EXPECT_FALSE(s.startEnabled);
  }
  EXPECT_FALSE(seen[0].macroEnabled);
  EXPECT_TRUE(w->bar->isHidden());
  EXPECT_TRUE(w->cmdXalit->isEnabled());
  EXPECT_TRUE(w->cmdMacro[2]->isEnabled());
}

TEST_F(FrmMainStart, FrameSequenceOnItsOwnShowsNoProgressBar) {
  bool sawRun = false;
  whileRunning([&] {
    sawRun = true;
    EXPECT_TRUE(w->bar->isHidden());
    EXPECT_FALSE(w->cmdMacro[2]->isEnabled());
    EXPECT_TRUE(w->cmdXalit->isEnabled());
    return true;
  });
  w->cmdMacro_Click(2);
  EXPECT_TRUE(sawRun);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "Completed.");
  const auto log = radio->received();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front().kind, Kind::Connect); // no identification
  EXPECT_EQ(radio->frames("PG").size(), kBlocksBelowBootBlock);
  EXPECT_TRUE(w->cmdMacro[2]->isEnabled());
  // Other indexes do nothing.
  radio->clearReceived();
  boxes().clear();
  w->cmdMacro_Click(3);
  w->cmdMacro_Click(-1);
  EXPECT_TRUE(boxes().empty());
  EXPECT_TRUE(radio->received().empty());
}

TEST_F(FrmMainStart, PortThatCannotOpenIsAnError) {
  // COM3 names a device that is gone.
  ASSERT_TRUE(QFile::link(dir.path() + "/missing-device", dir.path() + "/COM3"));
  w->mnuCom_Click(3);
  w->cmdXalit_Click();
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "Error");
  EXPECT_TRUE(radio->received().empty());
  // Picking a port again takes effect at the next run.
  w->mnuCom_Click(1);
  boxes().clear();
  w->cmdXalit_Click();
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "Completed.");
}

TEST_F(FrmMainStart, ClosingTheWindowStopsTheRun) {
  w->show();
  std::size_t receivedAtClose = 0;
  whileRunning([&] {
    if (radio->frames("PG").size() < 20)
      return false;
    receivedAtClose = radio->received().size();
    w->close();
    return true;
  });
  w->cmdXalit_Click();

  // The one box is the stop question (answered Yes).
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, fwload::kStopRunQuestion);
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(w->busy());
  EXPECT_FALSE(w->MSComm1.portOpen());
  // Let the radio take in whatever was already on the way.
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 100)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // Nothing more goes out after the close: at most the frame whose answer was awaited was still
  // on the way to the radio when the window closed.
  EXPECT_GE(receivedAtClose, 20u);
  EXPECT_LE(radio->received().size(), receivedAtClose + 1);
  EXPECT_LT(radio->frames("PG").size(), kBlocksBelowBootBlock);
  EXPECT_TRUE(radio->frames("ED").empty());
}

TEST_F(FrmMainStart, ClosingEndsTheWaitAtOnce) {
  // Real time: the identification would wait 5,000 ms for the silent radio.
  setFaults([](auto &f) { f.silent = true; });
  realTimeOuts();
  w->show();
  QElapsedTimer elapsed;
  whileRunning([&] {
    if (elapsed.elapsed() < 20)
      return false;
    w->close();
    return true;
  });
  elapsed.start();
  w->cmdXalit_Click();
  EXPECT_LT(elapsed.elapsed(), 2500);
  ASSERT_EQ(boxes().size(), 1u); // the stop question, answered Yes
  EXPECT_EQ(boxes()[0].text, fwload::kStopRunQuestion);
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(w->MSComm1.portOpen());
}

} // namespace

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
