// Answers far later than a time-out, end to end against the simulated radio, which echoes every
// command at once and answers each in turn, however late. An answer carries no address: the
// main window's Bank Read and the group dialog's Read must end in "Error" with nothing taken
// from another command's answer, and a window opened after another window's failed try (or its
// close in the middle of a wait) must not take that try's late answer for its own.

#include "font_test_support.h"
#include "group_test_support.h"
#include "transfers_support.h"

#include "memedit/editor/BankPage.h"
#include "memedit/editor/Form5.h"
#include "memedit/editor/GroupBlock.h"
#include "memedit/font/Form4.h"
#include "tests/sim/BankGroupRegions.h"
#include "tests/sim/FontGlyphs.h"

#include <QPushButton>

namespace memedit::test {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kBankBlock0 = 0x00200;
constexpr std::uint32_t kBankBlock1 = 0x00240;

std::chrono::milliseconds scaledMs(double ms, double scale) {
  return std::chrono::milliseconds(static_cast<int>(ms * scale));
}

// Calls `onBox` as each message box is shown, before it is recorded.
class BoxHook : public platform::RecordingDialogs {
public:
  BoxHook() { platform::setDialogs(this); }
  ~BoxHook() override { platform::setDialogs(nullptr); }
  int msgBox(QWidget *parent, const QString &text, int buttons, const QString &title) override {
    if (onBox)
      onBox(text);
    return RecordingDialogs::msgBox(parent, text, buttons, title);
  }
  std::function<void(const QString &)> onBox;
};

class LateAnswersTest : public TransferTest {
protected:
  void SetUp() override {
    TransferTest::SetUp();
    page = f->bankPage;
  }

  // Opens the group dialog as "Bank_Link" does, lets `action` work on it, then presses "OK".
  void withGroupDialog(const std::function<void(Form5 &)> &action) {
    whenGroupDialogShown(*f, [action](Form5 &d) {
      action(d);
      d.Command2->click();
    });
    page->GROUP_SET_Click();
  }

  int readsOf(std::uint32_t address) const {
    int n = 0;
    for (const auto &c : commandsOf(sim::CloneCommandKind::Read))
      n += c.address == address ? 1 : 0;
    return n;
  }

  BankPage *page = nullptr;
};

// The radio answered command 1 (the identification) or command 2 (block 0) on.
struct LateFrom {
  const char *name;
  int command;
};
constexpr LateFrom kLateFrom[] = {{"from the identification on", 1}, {"from block 0 on", 2}};

// Every answer 2.5 time-outs late. Retried after a quiet time-out, a try would take the answer
// of the try before it, the next block the retry's own answer, and the read would end in
// "Success" with block 1's banks holding block 0's sizes.
TEST_F(LateAnswersTest, BankReadWithEveryAnswerLateIsAnErrorWithThePageAsItWas) {
  constexpr double kScale = 0.3; // 300 ms time-outs: an answer in time needs far less
  sim::RadioBankWords sizes{};
  sizes[2] = 600;
  sizes[40] = 400;
  sim::putBankSizes(radio, sizes);
  BankSizes before{};
  before[0] = 1000;
  for (const LateFrom &late : kLateFrom) {
    SCOPED_TRACE(late.name);
    dialogs->boxes.clear();
    radio.clearLog();
    page->applySizes(before);
    page->recount();
    radio.setTiming({.lateFrom = late.command,
                     .lateEvery = 1,
                     .lateBy = scaledMs(2.5 * kReplyTimeoutMs, kScale)});
    platform::IntervalTimer::setTimeScale(kScale);
    page->READ_BANK->click();
    realTimeOuts();
    expectOneBox("Error", " Error");
    EXPECT_EQ(f->bankSizes(), before);
    EXPECT_EQ(readsOf(kBankBlock1), 0);
    EXPECT_EQ(radio.counters().idents, late.command == 1 ? 3u : 1u);
    EXPECT_EQ(readsOf(kBankBlock0), late.command == 1 ? 0 : 3);
    radio.setTiming({});
  }
}

// The group dialog waits 200 ms for a reply, but the radio may answer as late as the main
// window's second allows, which is what the dialog settles for. Every answer here comes 1.5 such
// seconds late, past a time-out and a settle: retried after a quiet second, a try would take its
// predecessor's answer, block 1 block 0's groups, and the read would end in "OK" with group 6
// holding group 0's banks. The answers that come in time need far less than the time-out.
TEST_F(LateAnswersTest, GroupReadWithEveryAnswerLateIsAnErrorWithTheGroupsAsTheyWere) {
  constexpr double kScale = 1.5; // the dialog's 200 ms last 300, its settle 1.5 s
  sim::putGroups(radio, radioGroupsOf(distinctGroups()));
  GroupMatrixArray before{};
  before[3][3] = 1;
  before[8][5] = 1;
  for (const LateFrom &late : kLateFrom) {
    SCOPED_TRACE(late.name);
    dialogs->boxes.clear();
    radio.clearLog();
    shared().GroupMatrix = before;
    radio.setTiming({.lateFrom = late.command,
                     .lateEvery = 1,
                     .lateBy = scaledMs(1.5 * kReplyTimeoutMs, kScale)});
    platform::IntervalTimer::setTimeScale(kScale);
    withGroupDialog([](Form5 &d) { d.GROUP_READ->click(); });
    realTimeOuts();
    expectOneBox("Error", " Error");
    EXPECT_EQ(shared().GroupMatrix, before);
    EXPECT_EQ(radio.counters().idents, late.command == 1 ? 3u : 1u);
    EXPECT_EQ(radio.counters().reads, late.command == 1 ? 0u : 3u);
    radio.setTiming({});
  }
}

// Bank Write fails, every answer 400 ms past its time-out. The user then opens the group dialog
// and presses its Write, the radio answering in time again. The last late answer of the main
// window (an "OK") is still on its way when "Error" shows: the dialog's identification must not
// take it for its own, nor its own answer spoil the first write. Every command of the dialog
// goes out once, and the radio holds the dialog's groups.
TEST_F(LateAnswersTest, AWindowOpenedAfterAnothersFailureStartsInStep) {
  constexpr double kScale = 0.25;       // the main window's second lasts 250 ms
  constexpr double kPatientScale = 5.0; // the dialog's 200 ms last a second
  BoxHook hook;
  hook.onBox = [this](const QString &text) {
    if (text != QStringLiteral("Error"))
      return;
    radio.setTiming({}); // what is queued already still comes late
    radio.clearLog();
    platform::IntervalTimer::setTimeScale(kPatientScale);
  };
  radio.setTiming({.lateEvery = 1, .lateBy = scaledMs(kReplyTimeoutMs, kScale) + 400ms});
  platform::IntervalTimer::setTimeScale(kScale);
  page->WRITE_BANK->click();
  ASSERT_EQ(hook.boxes.size(), 1u);
  EXPECT_EQ(hook.boxes[0].text, QStringLiteral("Error"));

  const GroupMatrixArray groups = distinctGroups();
  shared().GroupMatrix = groups;
  withGroupDialog([](Form5 &d) { d.GROUP_WRITE->click(); });
  realTimeOuts();
  ASSERT_EQ(hook.boxes.size(), 2u);
  EXPECT_EQ(hook.boxes[1].text, QStringLiteral("Success Group Data Write"));
  EXPECT_EQ(radio.counters().idents, 1u);
  EXPECT_EQ(radio.counters().writes, 2u);
  EXPECT_EQ(sim::groupsIn(radio), radioGroupsOf(groups));
}

// The group dialog is closed while it waits for the answer to its read of block 0, which the
// radio owes: what comes of it meanwhile is lost with the port's close, so the count cannot be
// trusted. The font editor, opened next with a port object of its own (the dialog's is gone),
// waits until the owed answer's bound before its first frame goes out: its identification gets
// its own answer, not the read's.
TEST_F(LateAnswersTest, AWindowOpenedAfterAnotherClosedInAWaitWaitsOutWhatIsOwed) {
  constexpr double kScale = 1.5; // the dialog's 200 ms last 300, what is owed 15 s at most
  BoxHook hook;
  const sim::UserGlyphs glyphs = sim::sampleUserGlyphs();
  sim::presetUserGlyphs(radio, glyphs);
  // Answer 2, block 0's, comes two of the main window's seconds late.
  radio.setTiming({.lateFrom = 2, .lateBy = scaledMs(2 * kReplyTimeoutMs, kScale)});
  platform::IntervalTimer::setTimeScale(kScale);
  whenGroupDialogShown(*f, [&](Form5 &d) {
    onceWhen(
        [this, &d] {
          return radio.counters().reads >= 1 && d.MSComm1->portOpen() && !d.SIRIAL_TIMER->enabled();
        },
        [&d] { d.close(); });
    // Should the wait be missed, the read ends in a message; the dialog is closed then, so the
    // test fails on the message instead of waiting for a user.
    hook.onBox = [&d](const QString &) { QTimer::singleShot(0, &d, [&d] { d.close(); }); };
    d.GROUP_READ->click();
  });
  EXPECT_FALSE(page->GROUP_SET_Click());
  hook.onBox = nullptr;
  EXPECT_TRUE(hook.boxes.empty());
  EXPECT_EQ(radio.counters().reads, 1u);

  radio.clearLog();
  radio.setTiming({}); // the read's answer, queued already, still comes late
  constexpr int kGlyph = 2;
  auto editor = std::make_unique<Form4>();
  editor->FONT_LIST->setCurrentIndex(kGlyph);
  editor->R_FONT_Click();
  ASSERT_TRUE(runEventsUntil([&] { return editor->COM_TYPE == 0; }));
  realTimeOuts();
  ASSERT_EQ(hook.boxes.size(), 1u);
  EXPECT_EQ(hook.boxes[0].text, QStringLiteral("Success Font Read"));
  EXPECT_EQ(radio.counters().idents, 1u);
  EXPECT_EQ(radio.counters().reads, 1u);
  EXPECT_EQ(shared().FontDots[kGlyph], glyphs[kGlyph]);
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
