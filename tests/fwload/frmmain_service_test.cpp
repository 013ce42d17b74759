// The hidden service panel end to end: reveal, access code, byte sum, single steps, port pin,
// and firmware files dropped on the drop box or chosen in the open dialog.
#include "tests/fwload/frmmain_rig.h"

#include "tests/fwload/RecordLines.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>

#include <initializer_list>

namespace {

using namespace fwtest;
using fwload_test::hexRecordLine;
using fwload_test::sRecordLine;

using FrmMainService = FrmMainRig;

using FrmMainFiles = FrmMainRig;

// Four double-clicks go straight to the handler and reveal nothing. The fifth is a real mouse
// event sent to Text1, so it also checks that the widget routes a double-click to the same
// counter. That fifth click shows the seven service widgets and hides the normal ones.
TEST_F(FrmMainService, FifthDoubleClickRevealsTheStepsAndTheSum) {
  const std::vector<QWidget *> revealed = {w->Command11,   w->Command8, w->Command9, w->Command10,
                                           w->cmdCheckSum, w->txtCsStt, w->txtCsStp};
  // Counts how many of the seven service widgets are not hidden: 0 while the panel is closed, 7
  // once it is open.
  const auto shown = [&] {
    int n = 0;
    for (QWidget *c : revealed)
      n += c->isHidden() ? 0 : 1;
    return n;
  };
  for (int i = 0; i < 4; ++i)
    w->Text1_DblClick();
  EXPECT_EQ(shown(), 0);
  // The fifth comes as a real double-click on the box.
  QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  // sendEvent delivers the event before it returns, so shown() can be checked on the next line.
  QApplication::sendEvent(w->Text1, &click);
  EXPECT_EQ(shown(), 7);
  for (QWidget *c : std::initializer_list<QWidget *>{w->Text1, w->Frame2, w->Command1, w->Command7})
    EXPECT_TRUE(c->isHidden());
  // The count stops at its limit; the panel stays.
  for (int i = 0; i < 40000; ++i)
    w->Text1_DblClick();
  // Forty thousand further double-clicks must not close the panel again, which shows the count
  // holds at its limit.
  EXPECT_EQ(shown(), 7);
}

// Only the exact, case-sensitive code with no spaces around it changes the caption. A prefix,
// lower case, padding, extra letters or an empty box all leave "Start".
TEST_F(FrmMainService, StartCaptionFollowsTheAccessCode) {
  const struct {
    const char *pin;
    const char *caption;
  } cases[] = {{"K", "Start"},        {"KESTRE", "Start"},   {"KESTREL", "乙π"},
               {"kestrel", "Start"},  {" KESTREL", "Start"}, {"KESTREL ", "Start"},
               {"KESTRELS", "Start"}, {"", "Start"}};
  for (const auto &c : cases) {
    w->txtPinNumber->setText(QString::fromUtf8(c.pin));
    EXPECT_EQ(w->cmdXalit->text(), QString::fromUtf8(c.caption)) << c.pin;
    // Boot-block mode is expected exactly when the caption is not "Start", so the caption and the
    // mode cannot drift apart.
    EXPECT_EQ(w->BootBlockMode(), std::string(c.caption) != "Start") << c.pin;
  }
}

// Each case sets the two address boxes, clicks the sum button and expects one box holding the
// upper-case hex sum. The window reads " C 0000" as C0000 and ignores the trailing "zz" in
// "C0000zz". A reversed range, or one wholly below the image, gives "0". An end past FFFFF is
// clipped, leaving only the byte at FFFFF.
TEST_F(FrmMainService, ByteSumOfTheImage) {
  const auto &image = w->flashImage();
  // A 32-bit sum cannot overflow here: 0x20000 bytes of at most 0xFF each total at most 0x1FE0000.
  std::uint32_t top = 0;
  for (std::uint32_t a = 0xE0000; a <= 0xFFFFF; ++a)
    top += image.at(a);
  const struct {
    const char *first, *last;
    QString sum;
  } cases[] = {
      {"E0000", "FFFFF", QString::number(top, 16).toUpper()},
      {"c0000", "C0000", QString::number(image.at(0xC0000), 16).toUpper()},
      {" C 0000", "C0000zz", QString::number(image.at(0xC0000), 16).toUpper()},
      {"FFFFF", "C0000", "0"},
      {"", "BFFFF", "0"}, // wholly below the image
      {"FFFFF", "FFFFFFFFF", QString::number(image.at(0xFFFFF), 16).toUpper()}, // clipped
  };
  for (const auto &c : cases) {
    w->txtCsStt->setText(c.first);
    w->txtCsStp->setText(c.last);
    // Cleared for each case so the single box counted belongs to this range.
    boxes().clear();
    w->cmdCheckSum_Click();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, c.sum) << c.first << ".." << c.last;
    EXPECT_EQ(boxes()[0].title, "CHECK SUM");
    EXPECT_EQ(boxes()[0].buttons, platform::vbOKOnly);
  }
}

// Each case runs one step handler with its own fault through runStep. A failure outcome adds
// vbExclamation to the buttons. After every outcome, success or failure, all five step buttons
// must be enabled again.
TEST_F(FrmMainService, SingleStepsReportTheirOutcome) {
  using Step = void (fwload::frmMain::*)();
  const struct {
    const char *name;
    Step step;
    std::function<void(Radio::Faults &)> fault;
    const char *text;
  } cases[] = {
      {"connect", &fwload::frmMain::Command11_Click, [](auto &) {}, "Connected."},
      {"connect refused", &fwload::frmMain::Command11_Click,
       [](auto &f) { f.connectAnswer = "OK"; }, "Connect failed."},
      {"text connect 0", &fwload::frmMain::Command1_Click, [](auto &) {}, "Connected."},
      {"text connect 1", &fwload::frmMain::Command4_Click, [](auto &) {}, "Connected."},
      {"text connect CT", &fwload::frmMain::Command4_Click, [](auto &f) { f.textAnswer = "CT"; },
       "Connect failed."},
      {"erase", &fwload::frmMain::Command8_Click, [](auto &) {}, "Erased."},
      {"erase OK", &fwload::frmMain::Command8_Click, [](auto &f) { f.eraseAnswer = "OK"; },
       "Erase failed."},
      {"write", &fwload::frmMain::Command9_Click, [](auto &) {}, "Write OK."},
      {"write silent", &fwload::frmMain::Command9_Click, [](auto &f) { f.silent = true; },
       "Write failed."},
      {"end", &fwload::frmMain::Command10_Click, [](auto &) {}, "Disconnected."},
      {"end NG", &fwload::frmMain::Command10_Click,
       [](auto &f) {
         f.refusals = 10;
         f.refuseCommand = "ED";
       },
       "Disconnect failed."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // runStep shortens time-outs only for faults the window must wait out; for the other cases it
    // settles the line and keeps real time-outs.
    runStep(c.step, c.fault);
    const bool ok = expectStepOutcome(c.text);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].buttons, platform::vbOKOnly | (ok ? 0 : fwload::vbExclamation));
    for (QPushButton *b : {w->Command1, w->Command4, w->Command8, w->Command10, w->Command11})
      EXPECT_TRUE(b->isEnabled());
  }
  // A write on its own still programs every block that holds data.
  setFaults([](auto &) {});
  // A write without a prior connect or erase still sends one PG frame for each of the 247 blocks
  // that hold data in the built-in image. Text1 is left showing "FEC00" rather than an outcome
  // text.
  radio->clearReceived();
  w->Command9_Click();
  EXPECT_EQ(radio->frames("PG").size(), 247u);
  EXPECT_EQ(w->Text1->text(), "FEC00");
}

// The pin box is read when each erase starts. The order code, then empty, then code again proves
// the choice is not remembered from an earlier click.
TEST_F(FrmMainService, EraseTakesTheBootBlockFromThePinBoxWhenItStarts) {
  const std::vector<std::uint8_t> boot{0x00, 0x0F, 0xFF, 0xFE}, none{0xFF, 0xFF, 0xFF, 0xFF};
  for (const char *pin : {"KESTREL", "", "KESTREL"}) {
    w->txtPinNumber->setText(pin);
    radio->clearReceived();
    w->Command8_Click();
    const auto be = radio->frames("BE");
    ASSERT_EQ(be.size(), 1u);
    EXPECT_EQ(std::vector<std::uint8_t>(be[0].bytes.begin() + 36, be[0].bytes.begin() + 40),
              *pin ? boot : none);
    EXPECT_EQ(be[0].bytes[1031], *pin ? 0xBE : 0xAE);
  }
}

TEST_F(FrmMainService, PortPinCommandShowsTheAnswer) {
  w->txtPinNumber->setText("12");
  const struct {
    const char *answer;
    bool silent;
    const char *shown;
  } cases[] = {{"00", false, "L出力"}, {"01", false, "H出力"}, {"02", false, "L入力"},
               {"03", false, "H入力"}, {"OK", false, "OK"},    {"NG", false, "NG"},
               {"RE", false, "???"},   {"XY", false, "???"},   {"03", true, "???"}};
  for (const auto &c : cases) {
    // Only the silent case waits out a time-out, so only it runs with shortened time-outs.
    setFaults([&](auto &f) {
      f.pinAnswer = c.answer;
      f.silent = c.silent;
    });
    radio->clearReceived();
    w->Command2_Click();
    EXPECT_EQ(w->Text2->text(), QString::fromUtf8(c.shown)) << c.answer;
    EXPECT_TRUE(w->Command2->isEnabled());
    EXPECT_FALSE(w->MSComm1.portOpen());
    const auto log = radio->received();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(ascii(log[0].bytes), "QX~P123\r");
  }
  EXPECT_TRUE(boxes().empty());

  // The chosen option gives the digit; a one-character pin makes the reply a byte short.
  setFaults([](auto &) {});
  // The fault-free setFaults restored real time-outs, but the one-character pin's short reply will
  // be waited out, so time-outs are shortened again.
  shortTimeOuts();
  w->port[0]->setChecked(true);
  w->txtPinNumber->setText("7");
  radio->clearReceived();
  w->Command2_Click();
  EXPECT_EQ(ascii(radio->received().at(0).bytes), "QX~P70\r");
  EXPECT_EQ(w->Text2->text(), "???");
}

// The port starts at 38400, and the pin command keeps whatever a frame command last applied. A
// connect sets 57600, which sticks, while a baud option picked afterwards takes over at the next
// pin command.
TEST_F(FrmMainService, OlderCommandsKeepTheLineSettingsAt57600) {
  // Until a frame command has applied 57600, the pin command runs at the port's first settings.
  // No pin is given, so each reply is short and waited out.
  shortTimeOuts();
  w->Command2_Click();
  EXPECT_EQ(w->MSComm1.settings(), "38400,n,8,1");
  w->Command11_Click();
  EXPECT_EQ(w->MSComm1.settings(), "57600,n,8,1");
  w->Command2_Click();
  EXPECT_EQ(w->MSComm1.settings(), "57600,n,8,1");
  w->optBPS[0]->setChecked(true);
  w->Command2_Click();
  EXPECT_EQ(w->MSComm1.settings(), "9600,n,8,1");
}

TEST_F(FrmMainFiles, DroppedFileReplacesTheImageOnlyWhenAccepted) {
  const fwload::FlashImage builtIn = w->flashImage();
  // A refused line: the image keeps what it held.
  const QString bad = write(
      "bad.mot", {sRecordLine('0', 0, {}), sRecordLine('2', 0xC0000, fwload_test::Bytes(16)), "X"});
  // The third line "X" is refused with code 9. The text box shows the path even though the image
  // keeps its old content.
  drop({QUrl::fromLocalFile(bad)});
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "Error Code = 9 ; line number = 3");
  EXPECT_EQ(boxes()[0].title, "Error");
  EXPECT_EQ(boxes()[0].buttons, platform::vbOKOnly | fwload::vbExclamation);
  EXPECT_EQ(w->Text3->text(), bad);
  EXPECT_TRUE(w->flashImage() == builtIn);

  // A good file, dropped with another one: only the first is loaded.
  boxes().clear();
  const QString good =
      write("good.mot", {sRecordLine('2', 0xD0010, {0x01, 0x02, 0x03}), sRecordLine('8', 0, {})});
  drop({QUrl::fromLocalFile(good), QUrl::fromLocalFile(bad)});
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(w->Text3->text(), good);
  // Only the three bytes at D0010 are loaded, filling one used line, and the later bad URL in the
  // same drop is never read.
  EXPECT_EQ(w->flashImage().usedLineCount(), 1u);
  EXPECT_EQ(w->flashImage().at(0xD0011), 0x02);

  // Start programs the loaded image: one block.
  w->cmdXalit_Click();
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "Completed.");
  const auto pg = radio->frames("PG");
  ASSERT_EQ(pg.size(), 1u);
  // The one data-holding block starts at D0000, which covers D0010..D0012.
  EXPECT_EQ(pg[0].address, 0xD0000u);
  // The radio's flash vector starts at kFlashBase, so addresses are offset by it.
  EXPECT_EQ(radio->flash()[0xD0011 - Radio::kFlashBase], 0x02);

  // A missing file, and a drop that names no file.
  boxes().clear();
  const fwload::FlashImage loaded = w->flashImage();
  drop({QUrl::fromLocalFile(dir.path() + "/none.mot")});
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "File Open Error");
  EXPECT_EQ(boxes()[0].title, "ERROR");
  EXPECT_EQ(boxes()[0].buttons, platform::vbOKOnly | fwload::vbCritical);
  boxes().clear();
  // A drop with text but no URLs, and a non-local URL, are both ignored without a box.
  QMimeData text;
  text.setText("not a file");
  w->Text3_OLEDragDrop(&text);
  drop({QUrl("http://example.invalid/x.mot")});
  EXPECT_TRUE(boxes().empty());
  EXPECT_TRUE(w->flashImage() == loaded);

  // An empty image sums to 0xFF per byte.
  w->txtCsStt->setText("E0000");
  w->txtCsStp->setText("FFFFF");
  w->cmdCheckSum_Click();
  // Worked number: good.mot holds no byte in E0000..FFFFF, so all 0x20000 bytes are 0xFF and sum
  // to 0x20000 × 0xFF = 0x1FE0000.
  EXPECT_EQ(boxes().back().text, "1FE0000");
}

// BoxWatch records the pointer shape and the Erase and Write buttons at the moment each box is
// shown. A refused line shows the wait cursor because the file had been opened, while a missing
// file shows the arrow. Erase is disabled during its own box, and Write keeps its button enabled
// under the hourglass.
TEST_F(FrmMainFiles, PointerAndButtonWhileAMessageIsShown) {
  BoxWatch watch;
  platform::setDialogs(&watch);
  struct Seen {
    Qt::CursorShape pointer;
    bool eraseEnabled, writeEnabled;
  };
  std::vector<Seen> seen;
  watch.onBox = [&] {
    seen.push_back({w->cursor().shape(), w->Command8->isEnabled(), w->Command9->isEnabled()});
  };
  drop({QUrl::fromLocalFile(write("bad.mot", {"X"}))});     // refused line: file was open
  drop({QUrl::fromLocalFile(dir.path() + "/missing.mot")}); // never opened
  w->Command8_Click();                                      // disabled during its step
  // Silence makes the write wait out its time-outs, so they are shortened.
  setFaults([](auto &f) { f.silent = true; });
  w->Command9_Click(); // hourglass during its step, stays enabled
  // Puts the rig's recorder back before watch, a local, is destroyed at the end of the test.
  platform::setDialogs(&*dialogs);

  ASSERT_EQ(watch.boxes.size(), 4u);
  EXPECT_EQ(watch.boxes[0].text, "Error Code = 9 ; line number = 1");
  EXPECT_EQ(watch.boxes[1].text, "File Open Error");
  EXPECT_EQ(watch.boxes[2].text, "Erased.");
  EXPECT_EQ(watch.boxes[3].text, "Write failed.");
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].pointer, Qt::WaitCursor);
  EXPECT_EQ(seen[1].pointer, Qt::ArrowCursor);
  EXPECT_EQ(seen[2].pointer, Qt::ArrowCursor);
  EXPECT_FALSE(seen[2].eraseEnabled);
  EXPECT_EQ(seen[3].pointer, Qt::WaitCursor);
  EXPECT_TRUE(seen[3].writeEnabled);
  EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
  EXPECT_TRUE(w->Command8->isEnabled());
}

// In the hex file, the type-2 record sets base C000 × 16 = 0xC0000, and the data record's offset
// 0x1230 lands at 0xC1230, the S2 address. The upper-case ".HEX" file loads as well.
TEST_F(FrmMainFiles, MotAndHexOfTheSameBytesLoadTheSameImage) {
  const auto data = fwload_test::Bytes(16, 0x40);
  const QString mot = write("same.mot", {sRecordLine('2', 0xC1230, data)});
  const QString hex = write("same.HEX", {hexRecordLine(2, 0, {0xC0, 0x00}),
                                         hexRecordLine(0, 0x1230, data), ":00000001FF"});
  drop({QUrl::fromLocalFile(mot)});
  const fwload::FlashImage fromMot = w->flashImage();
  drop({QUrl::fromLocalFile(hex)});
  EXPECT_TRUE(boxes().empty());
  EXPECT_TRUE(w->flashImage() == fromMot);
  EXPECT_EQ(w->flashImage().at(0xC1230), 0x40);
}

TEST_F(FrmMainFiles, OpenDialogLoadsTheChosenFile) {
  const QString good = write("pick.mot", {sRecordLine('2', 0xE0000, {0x11})});
  dialogs->fileAnswers.push_back(std::nullopt); // cancelled
  // A cancelled dialog leaves the built-in image with its 15746 used lines.
  w->OpenFirmwareFile();
  EXPECT_EQ(w->flashImage().usedLineCount(), 15746u);
  dialogs->fileAnswers.push_back(good);
  w->OpenFirmwareFile();
  ASSERT_EQ(dialogs->fileRequests.size(), 2u);
  // The second request is the one answered with a file; both requests are expected to carry the
  // same filter and flags.
  const auto &req = dialogs->fileRequests[1];
  EXPECT_EQ(req.filter, "MOT & HEX|*.mot;*.hex|Mot Files (*.mot)|*.mot|Hex Files (*.hex)|*.hex|"
                        "All Files (*.*)|*.*");
  EXPECT_EQ(req.filterIndex, 1);
  EXPECT_TRUE(req.fileMustExist);
  EXPECT_FALSE(req.save);
  EXPECT_EQ(w->Text3->text(), good);
  EXPECT_EQ(w->flashImage().usedLineCount(), 1u);
  EXPECT_TRUE(boxes().empty());
}

} // namespace

int main(int argc, char **argv) {
  // SetUp asserts that this QApplication exists before any window is built.
  return runQtTests<QApplication>(argc, argv);
}
