// The line fails under the group dialog and the font editor, which talk to the radio through
// ports of their own: the far end hangs up at each point of an exchange, or the radio stops
// answering. Each ends its transfer with its own message, once, keeps what it held, and works
// again once the line is back. And a dialog that closes lets go of the port before its close
// returns: a transfer of the main window started at that very moment finds the port free.

#include "font_test_support.h"
#include "group_test_support.h"
#include "line_failure_support.h"

#include "memedit/editor/BankPage.h"
#include "memedit/editor/Form5.h"
#include "memedit/editor/GroupBlock.h"
#include "memedit/font/Form4.h"
#include "platform/serial/CommPort.h"

#include <QPushButton>

namespace memedit::test {
namespace {

using namespace std::chrono_literals;
using sim::CloneFault;

// The dialogs' 200 ms last 300 here: an answer in time needs far less, however loaded the machine.
constexpr double kDialogScale = 1.5;

constexpr std::uint32_t kGroupBlock0 = 0x00100;
constexpr std::uint32_t kGroupBlock1 = 0x00130;
constexpr int kGlyph = 2;

std::uint32_t glyphAddress(int glyph) {
  return sim::kUserGlyphBase + sim::kUserGlyphBytes * static_cast<std::uint32_t>(glyph);
}

// Groups the radio (all empty) does not hold, in banks that hold channels.
GroupMatrixArray groupsBefore() {
  GroupMatrixArray m{};
  m[3][3] = 1;
  m[8][5] = 1;
  return m;
}

// Whatever happens inside `action`, the dialog it was given is closed afterwards, so a failed
// assertion ends the dialog's modal loop instead of leaving the test waiting in it.
void closingAfter(Form5 &d, const std::function<void()> &action) {
  action();
  if (d.isVisible())
    d.reject();
}

// ---- The group dialog --------------------------------------------------------------------------

class GroupLineFailureTest : public LineFailureFixture<TransferTest> {
protected:
  void SetUp() override {
    LineFailureFixture<TransferTest>::SetUp();
    platform::IntervalTimer::setTimeScale(kDialogScale);
  }
  // The dialog's time-out, and its settle: as long as the main window's time-out.
  static WindowTimes times() {
    return {scaledNow(kGroupReplyTimeoutMs), scaledNow(kReplyTimeoutMs)};
  }
  // Opens "Bank_Link", lets `action` work on the shown dialog and closes it; true when the
  // dialog was shown and closed.
  bool withGroupDialog(const std::function<void(Form5 &)> &action) {
    bool shown = false;
    whenGroupDialogShown(*f, [&](Form5 &d) {
      shown = true;
      closingAfter(d, [&] { action(d); });
    });
    EXPECT_FALSE(f->bankPage->GROUP_SET_Click());
    return shown && f->findChild<Form5 *>() == nullptr;
  }
  static void expectIdle(Form5 &d) {
    EXPECT_EQ(d.COM_TYPE, 0);
    EXPECT_FALSE(d.MSComm1->portOpen());
    EXPECT_FALSE(d.SIRIAL_TIMER->enabled());
    for (QPushButton *b : {d.GROUP_READ, d.GROUP_WRITE, d.Command1, d.Command2})
      EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
  }
};

struct GroupTransfer {
  const char *name;
  QPushButton *Form5::*button;
  LineShape shape;
  const char *success;
  bool reads;
};

const GroupTransfer kGroupTransfers[] = {
    {"Read", &Form5::GROUP_READ,
     LineShape{.secondEcho = 11,
               .secondReply = kReadReplyLength,
               .secondAddress = kGroupBlock0,
               .garble = CloneFault::wrongByte(0),
               .garbledAtOnce = true},
     "OK", true},
    {"Write", &Form5::GROUP_WRITE,
     LineShape{.secondEcho = groupWriteFrameLength(0),
               .secondReply = writeReplyLength(groupWriteFrameLength(0)),
               .secondAddress = kGroupBlock0,
               .garble = CloneFault::shortReply(1),
               .garbledAtOnce = false},
     "Success Group Data Write", false},
};

TEST_F(GroupLineFailureTest, AHangUpAtAnyPointEndsTheTransferWithAPortError) {
  for (const GroupTransfer &transfer : kGroupTransfers)
    for (const HangUpPoint &p : kHangUpPoints) {
      SCOPED_TRACE(std::string(transfer.name) + ", " + p.name);
      sim::CloneRadio &r = live();
      r.clearLog();
      shared().GroupMatrix = groupsBefore();
      planHangUp(r, p.point, transfer.shape, times());
      dialogs->boxes.clear();
      EXPECT_TRUE(withGroupDialog([&](Form5 &d) {
        (d.*transfer.button)->click();
        expectOneMessage("Port Error", " Error");
        expectIdle(d);
        if (transfer.reads) {
          EXPECT_EQ(shared().GroupMatrix, groupsBefore());
        } else {
          EXPECT_LE(r.counters().writes, 1u);
        }

        plugInAgain();
        dialogs->boxes.clear();
        (d.*transfer.button)->click();
        expectOneMessage(transfer.success, " Finish");
        expectIdle(d);
        d.Command2->click();
      }));
    }
}

struct GroupUnanswered {
  const char *name;
  QPushButton *Form5::*button;
  int firstUnanswered;
  const char *success;
};

// The first unanswered try waits for its owed answer up to the bound and gives it up; its retry
// goes unanswered too, and the transfer ends then with "Error": not one more command goes out,
// and once the radio answers again the same transfer works.
TEST_F(GroupLineFailureTest, ARadioThatStopsAnsweringEndsTheTransferAtItsSecondUnansweredTry) {
  const GroupUnanswered cases[] = {
      {"Read's identification", &Form5::GROUP_READ, 1, "OK"},
      {"Read's block 0", &Form5::GROUP_READ, 2, "OK"},
      {"Write's block 1", &Form5::GROUP_WRITE, 3, "Success Group Data Write"},
  };
  for (const GroupUnanswered &c : cases) {
    SCOPED_TRACE(c.name);
    platform::IntervalTimer::setTimeScale(kDialogScale);
    sim::CloneRadio &r = live();
    r.clearLog();
    shared().GroupMatrix = groupsBefore();
    stopAnswering(r, c.firstUnanswered);
    dialogs->boxes.clear();
    EXPECT_TRUE(withGroupDialog([&](Form5 &d) {
      hurryEachOwedWait(r, *d.MSComm1);
      (d.*c.button)->click();
      expectOneMessage("Error", " Error");
      expectIdle(d);
      // The unanswered command and its one retry, to the same address.
      EXPECT_EQ(r.counters().exchanges, static_cast<std::uint64_t>(c.firstUnanswered + 1));
      EXPECT_EQ(r.counters().late, 2u);
      const std::vector<sim::CloneCommand> sent = r.commands();
      ASSERT_GE(sent.size(), 2u);
      EXPECT_EQ(sent[sent.size() - 1].text, sent[sent.size() - 2].text);
      if (c.button == &Form5::GROUP_READ) {
        EXPECT_EQ(shared().GroupMatrix, groupsBefore());
      }

      plugInAgain();
      platform::IntervalTimer::setTimeScale(kDialogScale);
      dialogs->boxes.clear();
      (d.*c.button)->click();
      expectOneMessage(c.success, " Finish");
      d.Command2->click();
    }));
  }
}

// ---- The font editor ---------------------------------------------------------------------------

class FontLineFailureTest : public LineFailureFixture<FontEditorTest> {
protected:
  void SetUp() override {
    LineFailureFixture<FontEditorTest>::SetUp();
    platform::IntervalTimer::setTimeScale(kDialogScale);
  }
  // The editor's time-out, and its settle: the same.
  static WindowTimes times() { return {scaledNow(kFontTimerMs), scaledNow(kFontTimerMs)}; }
  void expectIdle() {
    EXPECT_EQ(editor->COM_TYPE, 0);
    EXPECT_FALSE(editor->MSComm1->portOpen());
    EXPECT_FALSE(editor->SIRIAL_TIMER->enabled());
    EXPECT_EQ(lockedSetEnabled(), allEnabled());
  }
  // Starts `transfer` and lets it run to its end.
  void runToItsEnd(void (Form4::*transfer)()) {
    std::invoke(transfer, *editor);
    EXPECT_TRUE(runUntilIdle());
  }
  // The same for a transfer that fails, then a time-out longer: the editor's steps come from its
  // events, so a second message (a time-out's, after the failure's) would come by then.
  void runToItsFailure(void (Form4::*transfer)()) {
    runToItsEnd(transfer);
    runFor(times().timeout);
  }
  // Closes the editor as its OK button does.
  void closeEditor() {
    editor->Command1->click();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    EXPECT_FALSE(editor->MSComm1->portOpen());
  }
};

struct FontTransfer {
  const char *name;
  void (Form4::*start)();
  LineShape shape;
  const char *success;
  bool reads;
};

const FontTransfer kFontTransfers[] = {
    {"Read", &Form4::R_FONT_Click,
     LineShape{.firstReply = kFontIdentReplyLength,
               .secondEcho = kFontIdentFrameLength,
               .secondReply = kFontReadReplyLength,
               .secondAddress = glyphAddress(kGlyph),
               .garble = CloneFault::dataChar(0, 'G'),
               .garbledAtOnce = true},
     "Success Font Read", true},
    {"Write", &Form4::FONT_WRITE_Click,
     LineShape{.firstReply = kFontIdentReplyLength,
               .secondEcho = kFontWriteFrameLength,
               .secondReply = kFontWriteReplyLength,
               .secondAddress = glyphAddress(kGlyph),
               .garble = CloneFault::shortReply(1),
               .garbledAtOnce = false},
     "Success Font Write", false},
};

TEST_F(FontLineFailureTest, AHangUpAtAnyPointEndsTheTransferWithAPortError) {
  Form4 &e = openEditor();
  e.FONT_LIST->setCurrentIndex(kGlyph);
  for (const FontTransfer &transfer : kFontTransfers)
    for (const HangUpPoint &p : kHangUpPoints) {
      SCOPED_TRACE(std::string(transfer.name) + ", " + p.name);
      sim::CloneRadio &r = live();
      r.clearLog();
      shared().FontDots = {};
      planHangUp(r, p.point, transfer.shape, times());
      dialogs->boxes.clear();
      runToItsFailure(transfer.start);
      expectOneMessage("Port Error", " Error");
      expectIdle();
      if (transfer.reads) {
        EXPECT_EQ(shared().FontDots, decltype(shared().FontDots){});
      } else {
        EXPECT_LE(r.counters().writes, 1u);
      }

      plugInAgain();
      dialogs->boxes.clear();
      runToItsEnd(transfer.start);
      expectOneMessage(transfer.success, " Finish");
      expectIdle();
    }
  closeEditor();
}

struct FontUnanswered {
  const char *name;
  void (Form4::*start)();
  int firstUnanswered;
  const char *success;
};

// The editor counts up to twenty failed tries, and a frame heard and not answered is one of them:
// its owed answer is given up at the bound and the frame goes again. A radio that leaves that
// retry unanswered too has stopped answering: "Com Error" then, and nothing more goes out.
TEST_F(FontLineFailureTest, ARadioThatStopsAnsweringEndsTheTransferAtItsSecondUnansweredTry) {
  Form4 &e = openEditor();
  e.FONT_LIST->setCurrentIndex(kGlyph);
  const FontUnanswered cases[] = {
      {"Read's identification", &Form4::R_FONT_Click, 1, "Success Font Read"},
      {"Read's glyph", &Form4::R_FONT_Click, 2, "Success Font Read"},
      {"Write ALL's third glyph", &Form4::WRITE_ALL_Click, 4, "All Font Data Write"},
  };
  for (const FontUnanswered &c : cases) {
    SCOPED_TRACE(c.name);
    platform::IntervalTimer::setTimeScale(kDialogScale);
    sim::CloneRadio &r = live();
    r.clearLog();
    stopAnswering(r, c.firstUnanswered);
    hurryEachOwedWait(r, *e.MSComm1);
    dialogs->boxes.clear();
    runToItsFailure(c.start);
    expectOneMessage("Com Error", " Error");
    expectIdle();
    // The unanswered frame, then the same frame once more.
    EXPECT_EQ(r.counters().exchanges, static_cast<std::uint64_t>(c.firstUnanswered) + 1);
    EXPECT_EQ(r.counters().late, 2u);
    const std::vector<sim::CloneCommand> sent = r.commands();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent.back().text, sent[sent.size() - 2].text);
    EXPECT_EQ(e.RetryCount, 0);

    plugInAgain();
    platform::IntervalTimer::setTimeScale(kDialogScale);
    dialogs->boxes.clear();
    runToItsEnd(c.start);
    expectOneMessage(c.success, " Finish");
    expectIdle();
  }
  closeEditor();
}

// ---- A close lets go of the port ---------------------------------------------------------------

class CloseReleasesThePortTest : public LineFailureFixture<TransferTest> {
protected:
  void SetUp() override {
    LineFailureFixture<TransferTest>::SetUp();
    platform::IntervalTimer::setTimeScale(kDialogScale);
    selectRows(kFirstRow, kLastRowRead);
  }
  // Two rows whose channels are in use in the radio.
  static constexpr int kFirstRow = 4;
  static constexpr int kLastRowRead = 5;
  // The main window's "One Memory Read" of two rows, clicked the moment the dialog has closed:
  // it must find the port free, and the radio answering it.
  void readRowsAtOnce() {
    dialogs->boxes.clear();
    for (int row = kFirstRow; row <= kLastRowRead; ++row)
      showInRow(row, *sampleChannel(1));
    selectRows(kFirstRow, kLastRowRead);
    f->MEM_ONE_READ_Click();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Success| Finish"});
    EXPECT_EQ(f->TusinState, 0);
    for (int row = kFirstRow; row <= kLastRowRead; ++row)
      EXPECT_EQ(f->channelOfRow(row), *sampleChannel(row)) << row;
  }
  std::vector<std::string> boxTexts() {
    std::vector<std::string> texts;
    for (const auto &b : dialogs->boxes)
      texts.push_back((b.text + QLatin1Char('|') + b.title).toStdString());
    return texts;
  }
};

// When the dialog closes: while one of its transfers waits for an answer, while it settles the
// line after a garbled reply, or after its transfer has ended.
enum class CloseWhen { Waiting, Settling, Done };

struct CloseCase {
  const char *name;
  CloseWhen when;
};

constexpr CloseCase kCloseCases[] = {
    {"while its read waits for an answer", CloseWhen::Waiting},
    {"while its read settles the line", CloseWhen::Settling},
    {"after its read", CloseWhen::Done},
};

TEST_F(CloseReleasesThePortTest, TheGroupDialogsCloseLetsTheMainWindowTransferAtOnce) {
  for (const CloseCase &c : kCloseCases) {
    SCOPED_TRACE(c.name);
    sim::CloneRadio &r = live();
    r.clearLog();
    dialogs->boxes.clear();
    switch (c.when) {
    case CloseWhen::Waiting: // block 1's read is not heard: nothing is owed when the dialog goes
      r.failAddress(kGroupBlock1, 1, CloneFault::silence());
      break;
    case CloseWhen::Settling:
      r.failAddress(kGroupBlock0, 1, CloneFault::wrongByte(0));
      break;
    case CloseWhen::Done:
      break;
    }
    bool closed = false;
    whenShown<Form5>(*f, [&](Form5 &d) {
      closingAfter(d, [&] {
        if (c.when != CloseWhen::Done) {
          // Timer off, port open: the try has ended and the line is being settled.
          const auto settling = [&] {
            return r.counters().reads >= 1 && d.MSComm1->portOpen() && !d.SIRIAL_TIMER->enabled();
          };
          const auto waiting = [&] { return r.counters().reads >= 2; };
          onceWhen(c.when == CloseWhen::Waiting ? std::function<bool()>(waiting)
                                                : std::function<bool()>(settling),
                   [&] {
                     d.close();
                     closed = true;
                     readRowsAtOnce();
                   });
        }
        d.GROUP_READ->click();
        if (c.when == CloseWhen::Done) {
          EXPECT_EQ(boxTexts(), std::vector<std::string>{"OK| Finish"});
          d.close();
          closed = true;
          readRowsAtOnce();
        }
      });
    });
    EXPECT_FALSE(f->bankPage->GROUP_SET_Click());
    EXPECT_TRUE(closed);
    EXPECT_EQ(f->findChild<Form5 *>(), nullptr);
  }
}

TEST_F(CloseReleasesThePortTest, TheFontEditorsCloseLetsTheMainWindowTransferAtOnce) {
  for (const CloseCase &c : kCloseCases) {
    SCOPED_TRACE(c.name);
    sim::CloneRadio &r = live();
    r.clearLog();
    dialogs->boxes.clear();
    switch (c.when) {
    case CloseWhen::Waiting: // the glyph's read is not heard: nothing is owed when the editor goes
      r.failAddress(glyphAddress(kGlyph), 1, CloneFault::silence());
      break;
    case CloseWhen::Settling:
      r.failAddress(glyphAddress(kGlyph), 1, CloneFault::dataChar(0, 'G'));
      break;
    case CloseWhen::Done:
      break;
    }
    bool closed = false;
    whenShown<Form4>(*f, [&](Form4 &e) {
      const auto closeAndRead = [&] {
        e.close();
        closed = true;
        readRowsAtOnce();
      };
      // The settle runs an event loop of its own, so the close comes from a timer of that loop.
      const auto waiting = [&] { return r.counters().reads >= 1; };
      const auto settling = [&] {
        return r.counters().reads >= 1 && e.MSComm1->portOpen() && !e.SIRIAL_TIMER->enabled();
      };
      e.FONT_LIST->setCurrentIndex(kGlyph);
      if (c.when != CloseWhen::Done)
        onceWhen(c.when == CloseWhen::Waiting ? std::function<bool()>(waiting)
                                              : std::function<bool()>(settling),
                 closeAndRead);
      e.R_FONT_Click();
      if (c.when == CloseWhen::Done) {
        EXPECT_TRUE(runEventsUntil([&] { return e.COM_TYPE == 0; }, 10s));
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"Success Font Read| Finish"});
        closeAndRead();
      }
      // Should the close never come, the editor closes all the same and the test fails above.
      EXPECT_TRUE(runEventsUntil([&] { return closed; }, 10s));
      if (e.isVisible())
        e.reject();
    });
    EXPECT_FALSE(f->Command1_Click());
    EXPECT_TRUE(closed);
    EXPECT_EQ(f->findChild<Form4 *>(), nullptr);
  }
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
