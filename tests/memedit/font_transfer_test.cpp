// The font editor's transfers end to end: the editor's own port and timer, the pseudo-terminal
// and the simulated radio.

#include "font_test_support.h"

#include "memedit/font/FontFile.h"
#include "platform/serial/CommPort.h"
#include "tests/sim/PtyLink.h"
#include "tests/sim/RawPort.h"
#include "tests/support/LateAnswerPlayer.h"
#include "tests/support/LinkLog.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <thread>

namespace memedit::test {
namespace {

using namespace std::chrono_literals;
using sim::CloneCommandKind;
using sim::CloneFault;

// A cable with a fault in it, between the editor (port kCablePort) and the simulated radio: it
// passes every frame of the editor to the radio whole and the radio's reply back, after
// `spoil` has had its way with the reply of exchange n (0 = the first frame).
class FaultyCable {
public:
  static constexpr int kCablePort = 7;
  using Spoil = std::function<void(int exchange, Bytes &reply)>;

  FaultyCable(const sim::CloneRadio &radio, const QString &linkPath, Spoil spoilReply)
      : toRadio(radio.slavePath()), spoil(std::move(spoilReply)) {
    toProgram.linkAs(linkPath.toStdString());
    worker = std::thread([this] { serve(); });
  }
  ~FaultyCable() {
    toProgram.stop();
    worker.join();
  }

private:
  // The editor's frames: 11 bytes (identification, glyph read) or 75 (glyph write, "W" at 9).
  bool readFrame(Bytes &frame) {
    frame.clear();
    while (frame.size() < kFontIdentFrameLength ||
           (frame[9] == 'W' && frame.size() < kFontWriteFrameLength)) {
      const auto byte = toProgram.readByte(100ms);
      if (toProgram.stopped())
        return false;
      if (byte)
        frame.push_back(*byte);
    }
    return true;
  }
  void serve() {
    Bytes frame;
    for (int exchange = 0; readFrame(frame); ++exchange) {
      const std::size_t length = frame[9] == 'W'   ? kFontWriteReplyLength
                                 : frame[9] == 'R' ? kFontReadReplyLength
                                                   : kFontIdentReplyLength;
      toRadio.send(frame);
      Bytes reply = toRadio.receive(length, 1s);
      spoil(exchange, reply);
      toProgram.write(reply);
    }
  }

  sim::PtyLink toProgram;
  sim::RawPort toRadio;
  Spoil spoil;
  std::thread worker;
};

using testsupport::LinkLog;

const QString kFinish = QStringLiteral("| Finish");
const QString kError = QStringLiteral("| Error");
const QString kIdentError = QStringLiteral("Font Data Error\u3000COM_TYPE \uFF11\uFF11| Error");
const QString kWriteError = QStringLiteral("Font Data Error\u3000COM_TYPE \uFF11\uFF12| Error");
constexpr std::size_t kReadAnswerLength = kFontReadReplyLength - kFontIdentFrameLength;

class FontTransferTest : public FontEditorTest {
protected:
  void SetUp() override {
    FontEditorTest::SetUp();
    sim::presetUserGlyphs(radio, sim::sampleUserGlyphs());
  }
  static std::uint32_t glyphAddress(int g) { return sim::kUserGlyphBase + 32u * g; }
};

// Write and Read of the selected glyph, and the identification's stale 11th byte.
TEST_F(FontTransferTest, WriteThenReadTheSelectedGlyph) {
  Form4 &e = openEditor();
  e.FONT_LIST->setCurrentIndex(1); // glyph "2"
  e.MSFlexGrid1->setRow(3);
  e.MSFlexGrid1->setCol(4);
  e.MSFlexGrid1_Click();
  const GlyphDots drawn = shared().FontDots[1];
  e.FONT_WRITE_Click();
  EXPECT_EQ(lockedSetEnabled(), std::vector<bool>(11, false));
  e.READ_ALL_Click(); // a second start leaves the running transfer alone
  EXPECT_EQ(e.COM_TYPE, 1);
  EXPECT_EQ(e.MSFlexGrid1->highLight(), 1);
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(sim::userGlyph(radio, 1), drawn);
  EXPECT_EQ(boxTexts(), std::vector<QString>{"Success Font Write" + kFinish});
  EXPECT_EQ(bar, (std::vector<int>{50, 100, 0}));
  EXPECT_EQ(lockedSetEnabled(), allEnabled());
  ASSERT_EQ(idents().size(), 1u);
  EXPECT_EQ(idents()[0].text, std::string("QX~QZ-K3E\r\0", 11)); // fresh window: 0

  // Read brings glyph "3" from the radio and leaves the other glyphs alone.
  const FontDotsArray before = shared().FontDots;
  e.FONT_NEXT_Click();
  bar.clear();
  e.R_FONT_Click();
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(shared().FontDots[2], sim::sampleUserGlyphs()[2]);
  for (int g : {0, 1, 3, 4, 5, 6, 7})
    EXPECT_EQ(shared().FontDots[g], before[g]) << g;
  EXPECT_TRUE(gridShows(shared().FontDots[2]));
  EXPECT_TRUE(e.MSFlexGrid1->redraw());
  EXPECT_EQ(bar, (std::vector<int>{50, 100, 0}));
  EXPECT_EQ(boxTexts().back(), "Success Font Read" + kFinish);

  // After a read frame the identification carries CR as its 11th byte.
  e.FONT_WRITE_Click();
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(idents().back().text, "QX~QZ-K3E\r\r");
}

TEST_F(FontTransferTest, WriteAllAndReadAllMoveEveryGlyph) {
  Form4 &e = openEditor();
  FontDotsArray mine = sim::sampleUserGlyphs();
  for (auto &glyph : mine)
    glyph[8][8] = glyph[8][8] == 1 ? 0 : 1; // differs from what the radio holds
  shared().FontDots = mine;
  e.WRITE_ALL_Click();
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(sim::userGlyphs(radio), mine);
  EXPECT_EQ(glyphsOf(CloneCommandKind::Write), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(bar, (std::vector<int>{50, 67, 75, 80, 84, 86, 88, 100, 0}));
  EXPECT_EQ(boxTexts(), std::vector<QString>{"All Font Data Write" + kFinish});

  sim::presetUserGlyphs(radio, sim::sampleUserGlyphs());
  e.FONT_NEXT_Click(); // glyph "2" shown: Read ALL ends on glyph "1" all the same
  bar.clear();
  e.READ_ALL_Click();
  EXPECT_FALSE(e.MSFlexGrid1->redraw());
  EXPECT_EQ(e.MSFlexGrid1->highLight(), 0);
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(shared().FontDots, sim::sampleUserGlyphs());
  EXPECT_EQ(e.FONT_LIST->currentIndex(), 0);
  EXPECT_EQ(shared().ShownGlyph, 0);
  EXPECT_TRUE(gridShows(shared().FontDots[0]));
  EXPECT_TRUE(e.MSFlexGrid1->redraw());
  EXPECT_EQ(e.MSFlexGrid1->highLight(), 1);
  EXPECT_EQ(bar, (std::vector<int>{50, 67, 75, 80, 84, 86, 88, 100, 0}));
  EXPECT_EQ(boxTexts().back(), "All Font Data Read" + kFinish);
  EXPECT_EQ(lockedSetEnabled(), allEnabled());
}

// Twenty time-outs are answered by resends and the 21st ends the transfer; the count carries
// over from one single transfer to the next.
TEST_F(FontTransferTest, TimeOutsAreResentUntilComError) {
  Form4 &e = openEditor();
  radio.failNext(5, CloneFault::silence());
  e.R_FONT_Click();
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(e.RetryCount, 5);
  EXPECT_EQ(idents().size(), 6u);
  EXPECT_EQ(boxTexts(), std::vector<QString>{"Success Font Read" + kFinish});

  radio.clearLog();
  radio.stopAnsweringAfter(0);
  shortTimeOuts(); // nothing answers from here on
  e.R_FONT_Click();
  ASSERT_TRUE(runUntilIdle());
  // The last identification may still be on its way into the radio's log.
  EXPECT_TRUE(radio.waitForCommands(16, 2s));
  EXPECT_EQ(idents().size(), 16u) << "five time-outs were counted before";
  EXPECT_EQ(boxTexts().back(), "Com Error" + kError);
  EXPECT_EQ(e.RetryCount, 0);
  EXPECT_EQ(e.MSFlexGrid1->highLight(), 0);
  EXPECT_EQ(e.ProgressBar1->value(), 0);
  EXPECT_EQ(lockedSetEnabled(), allEnabled());

  radio.clearLog();
  e.WRITE_ALL_Click(); // starts from 0
  ASSERT_TRUE(runUntilIdle());
  EXPECT_TRUE(radio.waitForCommands(21, 2s));
  EXPECT_EQ(idents().size(), 21u);
}

TEST_F(FontTransferTest, SilenceAtGlyph5RestartsReadAll) {
  Form4 &e = openEditor();
  radio.failAddress(glyphAddress(5), 1, CloneFault::silence());
  e.READ_ALL_Click();
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(glyphsOf(CloneCommandKind::Read),
            (std::vector<int>{0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(idents().size(), 2u);
  EXPECT_EQ(shared().FontDots, sim::sampleUserGlyphs());
  EXPECT_EQ(boxTexts(), std::vector<QString>{"All Font Data Read" + kFinish});

  // A radio that falls silent for good at glyph 5: glyphs 0 to 4 are kept.
  shared().FontDots = {};
  radio.clearLog();
  radio.stopAnsweringAfter(6);
  e.READ_ALL_Click();
  ASSERT_TRUE(runUntil([&] { return radio.commands().size() > 6; }));
  shortTimeOuts(); // nothing answers from here on
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(boxTexts().back(), "Com Error" + kError);
  for (int g = 0; g < 8; ++g)
    EXPECT_EQ(shared().FontDots[g], g < 5 ? sim::sampleUserGlyphs()[g] : GlyphDots{}) << g;
}

TEST_F(FontTransferTest, WriteAllResendsTheUnacknowledgedGlyph) {
  Form4 &e = openEditor();
  shared().FontDots = sim::sampleUserGlyphs();
  sim::presetUserGlyphs(radio, {});
  radio.failAddress(glyphAddress(3), 1, CloneFault::silence());
  e.WRITE_ALL_Click();
  ASSERT_TRUE(runUntilIdle());
  // Glyph 3 goes again after the time-out, and once more after its acknowledgement.
  EXPECT_EQ(glyphsOf(CloneCommandKind::Write), (std::vector<int>{0, 1, 2, 3, 3, 3, 4, 5, 6, 7}));
  EXPECT_EQ(sim::userGlyphs(radio), sim::sampleUserGlyphs());
  EXPECT_EQ(boxTexts(), std::vector<QString>{"All Font Data Write" + kFinish});
}

// Refused replies: the bulk transfers leave only "Write" usable, the single ones everything.
TEST_F(FontTransferTest, RefusedReplies) {
  std::vector<bool> onlyWrite(11, false);
  onlyWrite[0] = true;
  const struct {
    const char *what;
    void (Form4::*start)();
    int failAt; // exchange that gets a wrong "O"
    QString message;
    std::vector<bool> enabled;
    int bar;
  } cases[] = {
      {"Write ALL identification", &Form4::WRITE_ALL_Click, 0, kIdentError, onlyWrite, 0},
      {"Write ALL glyph 2", &Form4::WRITE_ALL_Click, 3, kWriteError, onlyWrite, 67},
      {"Write identification", &Form4::FONT_WRITE_Click, 0, kIdentError, allEnabled(), 0},
      {"Write acknowledgement", &Form4::FONT_WRITE_Click, 1, kWriteError, allEnabled(), 50},
      {"Read identification", &Form4::R_FONT_Click, 0,
       QStringLiteral("Font Data Error\u3000COM_TYPE \uFF11\uFF13| Error"), allEnabled(), 0},
      {"Read ALL identification", &Form4::READ_ALL_Click, 0, kIdentError, allEnabled(), 0},
  };
  Form4 &e = openEditor();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    dialogs->boxes.clear();
    radio.clearFaults();
    if (c.failAt == 0)
      radio.failNext(1, CloneFault::wrongByte(0));
    else // exchange n > 0 is the frame of glyph n - 1
      radio.failAddress(glyphAddress(c.failAt - 1), 1, CloneFault::wrongByte(0));
    (e.*c.start)();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(boxTexts(), std::vector<QString>{c.message});
    EXPECT_EQ(lockedSetEnabled(), c.enabled);
    EXPECT_EQ(e.ProgressBar1->value(), c.bar);
    EXPECT_EQ(e.MSFlexGrid1->redraw(), true);
    // A Write started now enables the whole set again at its end.
    radio.clearFaults();
    e.FONT_WRITE_Click();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(lockedSetEnabled(), allEnabled());
  }
}

// A glyph whose digits are garbled is not taken: the time-out resends by the table.
TEST_F(FontTransferTest, GarbledGlyphRepliesAreResent) {
  Form4 &e = openEditor();
  for (const char bad : {'a', ':', ' '}) {
    SCOPED_TRACE(bad);
    shared().FontDots = {};
    radio.clearLog();
    dialogs->boxes.clear();
    radio.failAddress(glyphAddress(2), 1, CloneFault::dataChar(7, bad));
    e.READ_ALL_Click();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(shared().FontDots, sim::sampleUserGlyphs());
    EXPECT_EQ(glyphsOf(CloneCommandKind::Read),
              (std::vector<int>{0, 1, 2, 0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(boxTexts(), std::vector<QString>{"All Font Data Read" + kFinish});
  }
  // The single Read sends its read frame again.
  shared().FontDots = {};
  radio.clearLog();
  radio.failAddress(glyphAddress(0), 1, CloneFault::dataChar(0, 'f'));
  e.R_FONT_Click();
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(glyphsOf(CloneCommandKind::Read), (std::vector<int>{0, 0}));
  EXPECT_EQ(shared().FontDots[0], sim::sampleUserGlyphs()[0]);
}

// Another program takes the port between the identification and the glyph frame.
TEST_F(FontTransferTest, PortTakenBetweenFramesEndsWithPortError) {
  Form4 &e = openEditor();
  platform::CommPort thief;
  thief.setCommPort(kFontRadioPort);
  QObject::connect(e.ProgressBar1, &QProgressBar::valueChanged, &thief, [&](int v) {
    if (v == 50 && !thief.portOpen())
      thief.setPortOpen(true); // the editor's port is closed between its frames
  });
  e.R_FONT_Click();
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(boxTexts(), std::vector<QString>{"Port Error" + kError});
  EXPECT_FALSE(e.MSComm1->portOpen());
  EXPECT_FALSE(e.SIRIAL_TIMER->enabled());
  EXPECT_EQ(lockedSetEnabled(), allEnabled());
  EXPECT_EQ(e.MSFlexGrid1->highLight(), 1);
  EXPECT_EQ(e.ProgressBar1->value(), 0);
  runFor(300ms);
  EXPECT_EQ(idents().size(), 1u) << "nothing more is sent";
}

// OK in the middle of Read ALL: the timer stops, the port closes and nothing more goes out.
TEST_F(FontTransferTest, OkPressedMidTransferSendsNothingMore) {
  Form4 &e = openEditor();
  // The radio falls silent after the third command, so Read ALL is still running however late
  // the test gets to press OK; left running, the editor would send its glyph again on time-out.
  radio.stopAnsweringAfter(3);
  e.READ_ALL_Click();
  ASSERT_TRUE(runUntil([&] { return radio.commands().size() >= 3; }));
  e.Command1_Click();
  EXPECT_FALSE(e.MSComm1->portOpen());
  EXPECT_FALSE(e.SIRIAL_TIMER->enabled());
  runFor(300ms); // the radio logs what had gone out before the close, also when loaded
  const auto sent = radio.commands().size();
  // Longer than the time-out that would resend.
  runFor(std::chrono::milliseconds(static_cast<int>(2 * kFontTimerMs * kPatientScale)));
  EXPECT_EQ(radio.commands().size(), sent);
  EXPECT_EQ(boxTexts(), std::vector<QString>{});
  delete editor;
  editor = nullptr;
  runFor(50ms);
}

// A port that cannot be opened: each start shows "Port Error" and leaves the window usable.
TEST_F(FontTransferTest, PortErrorFromEachStart) {
  ASSERT_TRUE(QFile::link(programFile(QStringLiteral("gone")), programFile("COM9")));
  shared().ComPortNo = 9;
  Form4 &e = openEditor();
  for (auto start : {&Form4::FONT_WRITE_Click, &Form4::R_FONT_Click, &Form4::WRITE_ALL_Click,
                     &Form4::READ_ALL_Click}) {
    dialogs->boxes.clear();
    (e.*start)();
    EXPECT_EQ(boxTexts(), std::vector<QString>{"Port Error" + kError});
    EXPECT_EQ(e.COM_TYPE, 0);
    EXPECT_FALSE(e.SIRIAL_TIMER->enabled());
    EXPECT_EQ(lockedSetEnabled(), allEnabled());
    EXPECT_EQ(e.MSFlexGrid1->highLight(), 1);
  }
}

struct SpoiledReply {
  const char *what;
  std::function<void(Bytes &)> spoil;
};

// A reply whose echo differs from the frame, or that is one byte too long, is a failed try like
// a time-out: Read ALL starts over, and a radio that answers so every time ends in "Com Error".
TEST_F(FontTransferTest, RepliesThatFailTheLinksChecksAreFailedTries) {
  const SpoiledReply cases[] = {
      {"echo differs", [](Bytes &reply) { reply[5] = 'Z'; }},
      {"one byte too long", [](Bytes &reply) { reply.push_back('\n'); }},
  };
  shared().ComPortNo = FaultyCable::kCablePort;
  const QString cablePath = programFile(QStringLiteral("COM%1").arg(FaultyCable::kCablePort));
  Form4 &e = openEditor();
  for (const SpoiledReply &c : cases) {
    SCOPED_TRACE(c.what);
    dialogs->boxes.clear();
    radio.clearLog();
    shared().FontDots = {};
    {
      constexpr int kGlyph3 = 4; // the identification, then glyphs 0, 1, 2 and 3
      FaultyCable cable(radio, cablePath, [&](int exchange, Bytes &reply) {
        if (exchange == kGlyph3)
          c.spoil(reply);
      });
      e.READ_ALL_Click();
      ASSERT_TRUE(runUntilIdle());
    }
    EXPECT_EQ(boxTexts(), std::vector<QString>{"All Font Data Read" + kFinish});
    EXPECT_EQ(e.RetryCount, 1);
    EXPECT_EQ(glyphsOf(CloneCommandKind::Read),
              (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(shared().FontDots, sim::sampleUserGlyphs());

    dialogs->boxes.clear();
    platform::IntervalTimer::setTimeScale(0.25); // a time-out and a settle of 50 ms
    {
      FaultyCable cable(radio, cablePath, [&](int, Bytes &reply) { c.spoil(reply); });
      e.READ_ALL_Click();
      ASSERT_TRUE(runUntilIdle());
    }
    patientTimeOuts();
    EXPECT_EQ(boxTexts(), std::vector<QString>{"Com Error" + kError});
  }
}

// Every exchange of the editor is in the link's log, its echo and its answer apart: a try the
// radio did not hear, one it heard and did not answer with the wait for what it owed, and the
// accepted ones.
TEST_F(FontTransferTest, EveryExchangeIsLogged) {
  Form4 &e = openEditor();
  const LinkLog log;
  radio.failNext(1, CloneFault::silence());
  e.R_FONT_Click();
  ASSERT_TRUE(runUntilIdle());
  {
    const QuickBounds quick(radio, *e.MSComm1);
    radio.failAddress(glyphAddress(0), 1, CloneFault::shortReply(kReadAnswerLength));
    e.R_FONT_Click();
    ASSERT_TRUE(runUntilIdle());
  }
  const QStringList &lines = LinkLog::lines();
  ASSERT_EQ(lines.size(), 7) << lines.join(QLatin1Char('\n')).toStdString();
  const QString ident = QStringLiteral("QX~QZ-K3E\\x0D\\x00 (11 bytes): ");
  const QString identAgain = QStringLiteral("QX~QZ-K3E\\x0D\\x0D (11 bytes): ");
  const QString glyph = QStringLiteral("QX~F01000R\\x0D (11 bytes): ");
  const QString expected[] = {
      // Not heard: the retry goes out at once.
      ident + "echo 0 of 11, timed out",
      ident + "echo 11 of 11, answer 6 of 6, accepted",
      glyph + "echo 11 of 11, answer 132 of 132, accepted",
      // Heard and not answered: the answer is owed, and given up at its bound before the retry.
      identAgain + "echo 11 of 11, answer 6 of 6, accepted",
      glyph + "echo 11 of 11, answer 0 of 132, timed out",
      "owed: 1 answer of 132 bytes given up after",
      glyph + "echo 11 of 11, answer 132 of 132, accepted",
  };
  for (int i = 0; i < lines.size(); ++i)
    EXPECT_TRUE(lines[i].startsWith(expected[i])) << lines[i].toStdString();
}

struct LateAnswer {
  const char *what;
  void (Form4::*start)();
  std::chrono::milliseconds processing; // before every answer
  CloneCommandKind late;                // glyph 3's read or write answers late
  std::vector<int> glyphs;
  QString message;
};

// A radio that echoes at once and answers glyph 3 late: after the time-out, while the editor
// waits for the answer it is owed (the test puts the answer on the line itself,
// LateAnswerPlayer). The late answer is taken and discarded before the retry, so it costs one
// retry and every glyph ends where it belongs. The time-outs last a second here, far more than
// the processing.
TEST_F(FontTransferTest, ALateAnswerCostsOneRetry) {
  const std::vector<int> readAgain = {0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 6, 7};
  const std::vector<int> writeAgain = {0, 1, 2, 3, 3, 3, 4, 5, 6, 7};
  const QString read = "All Font Data Read" + kFinish;
  const QString written = "All Font Data Write" + kFinish;
  const LateAnswer cases[] = {
      {"Read ALL", &Form4::READ_ALL_Click, 0ms, CloneCommandKind::Read, readAgain, read},
      {"Read ALL, 50 ms to answer", &Form4::READ_ALL_Click, 50ms, CloneCommandKind::Read, readAgain,
       read},
      {"Read ALL, 100 ms to answer", &Form4::READ_ALL_Click, 100ms, CloneCommandKind::Read,
       readAgain, read},
      {"Write ALL, 50 ms to answer", &Form4::WRITE_ALL_Click, 50ms, CloneCommandKind::Write,
       writeAgain, written},
  };
  Form4 &e = openEditor();
  for (const LateAnswer &c : cases) {
    SCOPED_TRACE(c.what);
    dialogs->boxes.clear();
    radio.clearLog();
    const bool reading = c.late == CloneCommandKind::Read;
    shared().FontDots = reading ? FontDotsArray{} : sim::sampleUserGlyphs();
    sim::presetUserGlyphs(radio, reading ? sim::sampleUserGlyphs() : sim::UserGlyphs{});
    radio.setTiming({.processing = c.processing});
    const Bytes answer =
        reading ? cloneReadAnswer(radio.memory(glyphAddress(3), kRecordSize)) : cloneOkAnswer();
    radio.failAddress(glyphAddress(3), 1, CloneFault::shortReply(answer.size()));
    LateAnswerPlayer late([this, answer] { radio.link().write(answer); });
    (e.*c.start)();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(boxTexts(), std::vector<QString>{c.message});
    EXPECT_EQ(late.played(), 1);
    EXPECT_EQ(e.RetryCount, 1);
    EXPECT_EQ(glyphsOf(c.late), c.glyphs);
    EXPECT_EQ(shared().FontDots, sim::sampleUserGlyphs());
    EXPECT_EQ(sim::userGlyphs(radio), sim::sampleUserGlyphs());
  }
}

// Glyphs 2 to 7 always answer late: Read ALL starts over until its tries are used up, and no
// glyph ever takes another's answer, nor its own late one (each put on the line while the
// editor waits for what the try left owed).
TEST_F(FontTransferTest, EveryAnswerLateEndsInComErrorWithNothingShifted) {
  Form4 &e = openEditor();
  shared().FontDots = {};
  platform::IntervalTimer::setTimeScale(0.25); // a time-out and a settle of 50 ms
  // Read ALL starts over at glyph 0 after every failure, so glyph 2's read is the late one.
  const Bytes answer = cloneReadAnswer(radio.memory(glyphAddress(2), kRecordSize));
  for (int g = 2; g < kFontGlyphCount; ++g)
    radio.failAddress(glyphAddress(g), kFontRetryLimit + 1, CloneFault::shortReply(answer.size()));
  LateAnswerPlayer late([this, answer] { radio.link().write(answer); });
  e.READ_ALL_Click();
  ASSERT_TRUE(runUntilIdle());
  late.stop();
  patientTimeOuts();
  EXPECT_EQ(boxTexts(), std::vector<QString>{"Com Error" + kError});
  EXPECT_GE(late.played(), 1);
  for (int g = 0; g < kFontGlyphCount; ++g) {
    const GlyphDots own = sim::sampleUserGlyphs()[g];
    EXPECT_EQ(shared().FontDots[g], g < 2 ? own : GlyphDots{}) << g;
  }
}

// Closing the window while the line settles after a time-out ends the settle at once, and
// nothing more goes out.
TEST_F(FontTransferTest, ClosingDuringTheSettleEndsItAndSendsNothingMore) {
  Form4 &e = openEditor();
  const LinkLog log;
  // A garbled digit in the glyph: the line must be quiet for a while before the retry.
  radio.failAddress(glyphAddress(0), 1, CloneFault::dataChar(0, 'G'));
  constexpr double kLongSettle = 10.0; // a time-out and a settle of 2 s
  platform::IntervalTimer::setTimeScale(kLongSettle);
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (e.RetryCount > 0) { // the time-out has been counted: the line settles
      closer.stop();
      e.Command1_Click();
    }
  });
  closer.start(1);
  e.R_FONT_Click();
  ASSERT_TRUE(runUntil([&] { return !closer.isActive(); }));
  patientTimeOuts();
  runFor(kFontTimerMs * 3ms);
  EXPECT_EQ(idents().size(), 1u);
  EXPECT_FALSE(e.MSComm1->portOpen());
  EXPECT_EQ(boxTexts(), std::vector<QString>{});
  const QStringList settles = LinkLog::lines().filter(QStringLiteral("settle: "));
  ASSERT_EQ(settles.size(), 1);
  static const QRegularExpression aborted(QStringLiteral("^settle: aborted after ([0-9.]+) ms"));
  const QRegularExpressionMatch m = aborted.match(settles[0]);
  ASSERT_TRUE(m.hasMatch()) << settles[0].toStdString();
  EXPECT_LT(m.captured(1).toDouble(), kFontTimerMs * kLongSettle / 2) << "not cut short";
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
