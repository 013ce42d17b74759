// "Read All Data" and "Write All Data" end to end against the simulated radio: every region in
// one run, the order of the steps down to the font editor and the group dialog, the final
// message that speaks for every step, the failures of single steps, the close of the window in
// the middle of a run, and the clicks that must not start a second transfer inside one.

#include "set_mode_support.h"

#include "memedit/core/PassTable.h"
#include "memedit/editor/BankPage.h"
#include "memedit/editor/Form5.h"
#include "memedit/editor/OneTouchLists.h"
#include "memedit/files/CommonSetPage.h"
#include "memedit/font/Form4.h"
#include "tests/sim/BankGroupRegions.h"
#include "tests/sim/FontGlyphs.h"
#include "tests/sim/KeyTitleRegions.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>

#include <map>
#include <utility>

namespace memedit::test {
namespace {

using Kind = sim::CloneCommandKind;

// The dialogs' 200 ms time-outs last a second here, so a loaded machine never misses a sound
// answer; the tests that wait out time-outs shorten them on purpose.
constexpr double kPatientScale = 5.0;
constexpr std::uint32_t kGroupBlock0 = 0x00100;
constexpr int kPassExample = 5; // PASS 5 alone at 145.5 MHz

// The radio regions, as a test reads its log.
std::string regionOf(const sim::CloneCommand &c) {
  if (c.kind == Kind::Ident)
    return c.text.size() == 10 ? "id" : "font-id";
  const std::uint32_t a = c.address;
  if (a >= kFirstRecordAddress && a < kFirstRecordAddress + kRecordsBytes)
    return "channel";
  if (a >= kPassListAddress && a < kPassListAddress + kPassListBytes)
    return "pass";
  if (a >= sim::kRadioBankBase && a < sim::kRadioBankBase + 0x80)
    return "bank";
  if (a >= sim::kRadioGroupBase && a < sim::kRadioGroupBase + 0x60)
    return "group";
  if (a >= sim::kRadioKeyBase && a < sim::kRadioTitleBase)
    return "keys";
  if (a >= sim::kRadioTitleBase && a < sim::kRadioTitleBase + 0x40)
    return "title";
  if (a < sim::kSettingsBytes)
    return "settings";
  if (a == sim::kWriteProtectByteAddress)
    return "protect";
  if (a >= sim::kDtmfBlockAddress && a < sim::kDtmfBlockAddress + sim::kDtmfBlockBytes)
    return "dtmf";
  if (a >= sim::kUserGlyphBase && a < sim::kUserGlyphBase + 8 * sim::kUserGlyphBytes)
    return "glyph";
  return "other";
}

using Runs = std::vector<std::pair<std::string, int>>;

sim::RadioBankWords sampleBankWords() {
  sim::RadioBankWords sizes{};
  sizes[0] = 200;
  sizes[1] = 150;
  sizes[3] = 100;
  sizes[5] = 300;
  sizes[8] = 200;
  sizes[49] = 50;
  return sizes;
}

sim::RadioKeys sampleKeys() {
  sim::RadioKeys keys = sim::factoryKeys();
  keys[0] = {5, 10};
  keys[2] = {0, 3};
  keys[8] = {49, 49};
  return keys;
}

sim::RadioTitle sampleTitle() {
  sim::RadioTitle title;
  title.codes[0] = 'H';
  title.codes[1] = 'I';
  title.codes[2] = 0x8740; // user glyph 1
  title.slideOn = true;
  return title;
}

sim::RadioGroups sampleGroups() {
  sim::RadioGroups groups{};
  for (int g = 0; g < sim::kRadioGroupCount; ++g)
    for (int b = 0; b < sim::kRadioBankCount; ++b)
      groups[g][b] = (b * 7 + g) % 5 == 0;
  return groups;
}

std::vector<std::uint8_t> sampleSettings() {
  std::vector<std::uint8_t> image = sim::factorySettings();
  image[44] = 0x05; // Illumination "25sec."
  image[82] = 0x0A; // contrast "10"
  return image;
}

// The sample channels, with the PASS rows empty but for PASS 5 alone at 145.5 MHz, whose
// pass table is known.
Bytes channelRecords() {
  Bytes records = sampleRecords();
  for (int p = 0; p < kPassCount; ++p) {
    const int row = kFirstPassRow + p;
    const std::size_t at = rowAddress(row) - kFirstRecordAddress;
    MemRecordBytes record{};
    if (p == kPassExample)
      record = encodeMemRecord(row, passChannel("145.50000MHz"));
    std::copy(record.begin(), record.end(), records.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return records;
}

Bytes passTableOfTheExample() {
  Bytes table(kPassListBytes, 0xFF);
  const Bytes record = {0x60, 0x27, 0xAC, 0x08, 0xFF, 0xFF, kPassExample};
  const Bytes head = {0x60, 0x27, 0xAC, 0x08, 0xFF, kPassExample, 0xFF};
  std::copy(record.begin(), record.end(), table.begin() + kPassRecordSize * kPassExample);
  std::copy(head.begin(), head.end(), table.begin() + kPassRecordSize * kPassHead);
  return table;
}

class AllDataTest : public SetModeTest {
protected:
  void SetUp() override {
    SetModeTest::SetUp();
    platform::IntervalTimer::setTimeScale(kPatientScale);
  }

public:
  // A radio with something in every region.
  void presetEveryRegion() {
    radio.setMemory(kFirstRecordAddress, channelRecords());
    sim::putBankSizes(radio, sampleBankWords());
    sim::putKeys(radio, sampleKeys());
    sim::putTitle(radio, sampleTitle());
    sim::presetSettings(radio, sampleSettings());
    sim::presetWriteProtect(radio, 0x01);
    sim::DtmfBlockParts dtmfParts;
    dtmfParts.memory[3] = "123#";
    sim::presetDtmf(radio, sim::dtmfBlock(dtmfParts));
    sim::presetUserGlyphs(radio, sim::sampleUserGlyphs());
    sim::putGroups(radio, sampleGroups());
  }

  // The log as runs of commands to one region: ("channel", 1623), ("id", 1), ...
  Runs regionRuns() const {
    Runs runs;
    for (const auto &c : radio.commands()) {
      const std::string region = regionOf(c);
      if (!runs.empty() && runs.back().first == region)
        ++runs.back().second;
      else
        runs.emplace_back(region, 1);
    }
    return runs;
  }
  int commandsTo(const std::string &region) const {
    int n = 0;
    for (const auto &c : radio.commands())
      n += regionOf(c) == region ? 1 : 0;
    return n;
  }
  int writesTo(const std::string &region) const {
    int n = 0;
    for (const auto &c : radio.commands())
      n += c.kind == Kind::Write && regionOf(c) == region ? 1 : 0;
    return n;
  }
  std::vector<std::pair<QString, QString>> shownBoxes() {
    std::vector<std::pair<QString, QString>> out;
    for (const auto &b : dialogs->boxes)
      out.emplace_back(b.text, b.title);
    return out;
  }

  // Closes the font editor and the group dialog whenever one waits idle after its failure, as
  // the user would.
  void closeDialogsLeftOpen() {
    auto *timer = new QTimer(f);
    timer->setInterval(2);
    QObject::connect(timer, &QTimer::timeout, timer, [this] {
      if (auto *editor = f->findChild<Form4 *>();
          editor && editor->isVisible() && editor->COM_TYPE == 0) {
        ++dialogsClosed;
        if (timeScaleAfterEditor > 0)
          platform::IntervalTimer::setTimeScale(timeScaleAfterEditor);
        editor->close();
      }
      if (auto *groups = f->findChild<Form5 *>();
          groups && groups->isVisible() && groups->COM_TYPE == 0) {
        ++dialogsClosed;
        groups->close();
      }
    });
    timer->start();
  }

  int dialogsClosed = 0;
  double timeScaleAfterEditor = 0; // set before the editor is closed, when above 0
};

const std::pair<QString, QString> kError{"Error", " Error"};

// The commands of a read-all run, region by region, with `channelCommands` in its channel step.
Runs readAllRuns(int channelCommands) {
  return {{"id", 1},      {"channel", channelCommands},
          {"id", 1},      {"bank", 2},
          {"id", 1},      {"keys", 1},
          {"id", 1},      {"title", 1},
          {"id", 1},      {"settings", 3},
          {"protect", 1}, {"dtmf", 3},
          {"font-id", 1}, {"glyph", 8},
          {"id", 1},      {"group", 2}};
}

// ---- Read-all ---------------------------------------------------------------------------------

TEST_F(AllDataTest, ReadAllFillsEveryPageInOrderWithOneMessage) {
  presetEveryRegion();
  EXPECT_EQ(f->Tusin_Botton->title(), "Communication(&T)");
  EXPECT_EQ(f->ALL_READ->text(), "Read All Data(&B)");
  EXPECT_EQ(f->ALL_WRITE->text(), "Write All Data(&A)");
  f->ALL_READ->trigger();

  EXPECT_EQ(shownBoxes(),
            (std::vector<std::pair<QString, QString>>{{"Success ALL DATA READ", " Finish"}}));
  EXPECT_EQ(shared().AllSeq, 0);
  EXPECT_EQ(f->TusinState, 0);
  EXPECT_EQ(regionRuns(), readAllRuns(kLastRow));

  for (int row : {1, 2, 3, 700, 1402}) {
    SCOPED_TRACE(row);
    if (const auto sample = sampleChannel(row))
      EXPECT_EQ(f->channelOfRow(row), *sample);
    else
      EXPECT_EQ(f->channelOfRow(row).memUsed, 0);
  }
  const BankSizes sizes = f->bankSizes();
  for (int b = 0; b < kBankCount; ++b)
    EXPECT_EQ(sizes[b], sampleBankWords()[b]) << b;
  EXPECT_EQ(f->oneTouchLists->COMMON_BANK[0]->currentText(), "5");
  EXPECT_EQ(f->oneTouchLists->COMMON_CH[0]->currentIndex(), 10);
  EXPECT_TRUE(f->commonSetPage->NO_SET[1]->isChecked());
  EXPECT_EQ(f->oneTouchLists->COMMON_BANK[8]->currentText(), "49");
  EXPECT_EQ(f->commonSetPage->titleText(), "HI:1~");
  EXPECT_EQ(item(BoxArray::Display, 1), "25sec.");
  EXPECT_EQ(pos(BoxArray::Mem), 1); // write protection
  const sim::UserGlyphs glyphs = sim::sampleUserGlyphs();
  for (int g = 0; g < kFontGlyphCount; ++g)
    EXPECT_EQ(shared().FontDots[g], glyphs[g]) << g;
  const sim::RadioGroups groups = sampleGroups();
  for (int g = 0; g < kGroupCount; ++g)
    for (int b = 0; b < kBankCount; ++b)
      EXPECT_EQ(shared().GroupMatrix[g][b], groups[g][b] ? 1 : 0) << g << " " << b;
}

TEST_F(AllDataTest, WriteAllSendsBackWhatReadAllRead) {
  presetEveryRegion();
  f->ALL_READ_Click();
  ASSERT_EQ(dialogs->boxes.size(), 1u);
  radio.fillMemory(0x00);
  radio.clearLog();
  dialogs->boxes.clear();

  f->ALL_WRITE_Click();
  expectOneBox("Success", " Finish");
  EXPECT_EQ(f->TusinState, 0);
  EXPECT_EQ(f->AllMode, 0);
  EXPECT_EQ(radio.memory(kFirstRecordAddress, kRecordsBytes), channelRecords());
  EXPECT_EQ(radio.memory(kPassListAddress, kPassListBytes), passTableOfTheExample());
  EXPECT_EQ(sim::bankWordsIn(radio), sampleBankWords());
  EXPECT_EQ(sim::keysIn(radio), sampleKeys());
  EXPECT_EQ(sim::titleIn(radio), sampleTitle());
  EXPECT_EQ(sim::groupsIn(radio), sampleGroups());
  EXPECT_EQ(sim::userGlyphs(radio), sim::sampleUserGlyphs());

  // Group blocks and glyphs follow the last DTMF frame without a new identification.
  const Runs runs = regionRuns();
  ASSERT_GE(runs.size(), 3u);
  EXPECT_EQ(runs[runs.size() - 3], (std::pair<std::string, int>{"dtmf", 3}));
  EXPECT_EQ(runs[runs.size() - 2], (std::pair<std::string, int>{"group", 2}));
  EXPECT_EQ(runs[runs.size() - 1], (std::pair<std::string, int>{"glyph", 8}));
  EXPECT_EQ(commandsOf(Kind::Ident).size(), 5u);
}

TEST_F(AllDataTest, SilentRadioGivesEveryStepsErrorThenTheFinalOne) {
  shortTimeOuts();
  radio.stopAnsweringAfter(0);
  closeDialogsLeftOpen();
  f->ALL_READ_Click();

  const std::pair<QString, QString> comError{"Com Error", " Error"};
  EXPECT_EQ(shownBoxes(), (std::vector<std::pair<QString, QString>>{
                              kError, kError, kError, kError, kError, comError, kError, kError}));
  EXPECT_EQ(dialogsClosed, 2);
  EXPECT_EQ(shared().AllSeq, 0);
  EXPECT_EQ(f->TusinState, 0);
}

TEST_F(AllDataTest, OnlyTheFontStepFailingStillDeniesSuccess) {
  presetEveryRegion();
  // The editor's reads of glyph 3 go unanswered until it gives up; its time-outs are shortened
  // once it waits for them, and restored before the group dialog reads.
  radio.failAddress(sim::kUserGlyphBase + 3 * sim::kUserGlyphBytes, 1000,
                    sim::CloneFault::silence());
  onceWhen([this] { return commandsTo("glyph") >= 4; }, [] { shortTimeOuts(); });
  timeScaleAfterEditor = kPatientScale;
  closeDialogsLeftOpen();
  f->ALL_READ_Click();

  EXPECT_EQ(shownBoxes(),
            (std::vector<std::pair<QString, QString>>{{"Com Error", " Error"}, kError}));
  EXPECT_EQ(dialogsClosed, 1);
  EXPECT_EQ(commandsTo("group"), 2); // the group dialog read and closed itself
  EXPECT_EQ(shared().AllSeq, 0);
}

// ---- Write-all failures -------------------------------------------------------------------------

struct WriteFailure {
  const char *name;
  std::function<void(sim::CloneRadio &, Form1 &)> arrange;
  std::vector<std::pair<QString, QString>> boxes;
  int bankWrites;
  int glyphWrites;
};

TEST_F(AllDataTest, WriteAllFailures) {
  const auto refuse = [](sim::CloneRadio &r, std::uint32_t address, int times) {
    r.failAddress(address, times, sim::CloneFault::wrongByte(0));
  };
  const auto glyph = [](int g) { return sim::kUserGlyphBase + g * sim::kUserGlyphBytes; };
  const WriteFailure cases[] = {
      {"Memory Write refused",
       [&](sim::CloneRadio &r, Form1 &) { refuse(r, rowAddress(100), 20); },
       {kError, kError},
       2,
       8},
      {"sizes totalling 990",
       [](sim::CloneRadio &, Form1 &form) {
         BankSizes sizes{};
         sizes[0] = 990;
         form.bankPage->applySizes(sizes);
       },
       {kError, kError},
       0,
       8},
      {"group block 0 refused three times",
       [&](sim::CloneRadio &r, Form1 &) { refuse(r, kGroupBlock0, 3); },
       {kError},
       2,
       0},
      {"two refused glyph replies",
       [&](sim::CloneRadio &r, Form1 &) {
         refuse(r, glyph(2), 1);
         refuse(r, glyph(6), 1);
       },
       {{"Success", " Finish"}},
       2,
       10},
      {"three refused glyph replies",
       [&](sim::CloneRadio &r, Form1 &) {
         refuse(r, glyph(0), 2);
         refuse(r, glyph(7), 1);
       },
       {kError},
       2,
       10},
  };
  for (const WriteFailure &c : cases) {
    SCOPED_TRACE(c.name);
    f->bankPage->bankReset();
    radio.clearFaults();
    radio.clearLog();
    dialogs->boxes.clear();
    c.arrange(radio, *f);
    f->ALL_WRITE_Click();
    EXPECT_EQ(shownBoxes(), c.boxes);
    EXPECT_EQ(f->TusinState, 0);
    // Every step ran, failed or not; the bank step only with sizes that add up.
    EXPECT_EQ(commandsOf(Kind::Ident).size(), c.bankWrites == 0 ? 4u : 5u);
    EXPECT_EQ(writesTo("keys"), 1);
    EXPECT_EQ(writesTo("dtmf"), 3);
    EXPECT_EQ(writesTo("bank"), c.bankWrites);
    EXPECT_EQ(writesTo("glyph"), c.glyphWrites);
  }

  // The group step left the port's receive buffer at 120 bytes; a read still takes its replies.
  radio.clearFaults();
  dialogs->boxes.clear();
  refuse(radio, kGroupBlock0, 3);
  f->ALL_WRITE_Click();
  dialogs->boxes.clear();
  f->READ_Botton_Click();
  expectOneBox("Success", " Finish");
}

TEST_F(AllDataTest, PortFailureInTheGroupAndGlyphPhaseEndsWithPortErrorAlone) {
  // The port goes away while the phase waits for its first reply, which comes late; the next
  // opening of the port fails.
  radio.failAddress(kGroupBlock0, 1, sim::CloneFault::lateReply(std::chrono::milliseconds(300)));
  onceWhen([this] { return f->TusinState == 303; },
           [this] { QFile::remove(programFile(QStringLiteral("COM%1").arg(kRadioPort))); });
  f->ALL_WRITE_Click();
  EXPECT_EQ(shownBoxes(), (std::vector<std::pair<QString, QString>>{{"Port Error", " Error"}}));
  EXPECT_EQ(f->AllMode, Form1::kAllModeFailed);
  EXPECT_EQ(f->TusinState, 0);
  EXPECT_EQ(writesTo("group"), 1);
  EXPECT_EQ(writesTo("glyph"), 0);
  EXPECT_FALSE(f->MSComm1->portOpen());
}

// The radio misses one record of the channel step: that step waits for the owed answer up to its
// bound, gives it up, and its retry is answered. The step succeeded, and the run goes on through
// every step to its success.
TEST_F(AllDataTest, ReadAllGoesOnAfterAStepThatRecoveredFromAMissedCommand) {
  constexpr int kMissedRow = 800;
  presetEveryRegion();
  radio.failAddress(rowAddress(kMissedRow), 1, sim::CloneFault::shortReply(kReadReplyLength - 11));
  // The missed try keeps the main window's 300 ms; the owed answer's bound, reckoned at its
  // time-out, passes in a moment; the retry and the steps after it have patient time-outs again.
  platform::IntervalTimer::setTimeScale(0.3);
  onceWhen([this] { return radio.counters().faulted > 0; },
           [] { platform::IntervalTimer::setTimeScale(0.02); });
  onceWhen([this] { return radio.counters().faulted > 0 && f->MSComm1->lineState().owes(); },
           [] { platform::IntervalTimer::setTimeScale(kPatientScale); });
  f->ALL_READ_Click();

  EXPECT_EQ(shownBoxes(),
            (std::vector<std::pair<QString, QString>>{{"Success ALL DATA READ", " Finish"}}));
  EXPECT_EQ(f->TusinState, 0);
  EXPECT_EQ(shared().AllSeq, 0);
  EXPECT_EQ(regionRuns(), readAllRuns(kLastRow + 1));
  for (int row = kMissedRow - 1; row <= kMissedRow + 2; ++row) {
    SCOPED_TRACE(row);
    if (const auto sample = sampleChannel(row))
      EXPECT_EQ(f->channelOfRow(row), *sample);
    else
      EXPECT_EQ(f->channelOfRow(row).memUsed, 0);
  }
  const sim::RadioGroups groups = sampleGroups();
  for (int g = 0; g < kGroupCount; ++g)
    for (int b = 0; b < kBankCount; ++b)
      EXPECT_EQ(shared().GroupMatrix[g][b], groups[g][b] ? 1 : 0) << g << " " << b;
}

// A radio that hears every command and answers none from some command on has stopped answering:
// the step in which a try went unanswered after an owed answer was given up fails, and the run
// ends there with its "Error", rather than spending every later step's identification on a radio
// that will not answer.
class AllDataStopTest : public AllDataTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AllDataStopTest, ARadioThatStopsAnsweringEndsTheRunInTheStepItStoppedIn) {
  const bool readAll = GetParam();
  presetEveryRegion();
  // The identification and one record answered; the next record heard, and neither it nor its
  // retry ever answered. The first try keeps the main window's 300 ms; the owed answer's bound,
  // reckoned at its time-out, passes in a moment.
  radio.setTiming({.lateFrom = 3, .lateEvery = 1, .lateBy = std::chrono::hours(1)});
  platform::IntervalTimer::setTimeScale(0.3);
  onceWhen([this] { return radio.counters().late > 0; },
           [] { platform::IntervalTimer::setTimeScale(0.02); });
  if (readAll)
    f->ALL_READ_Click();
  else
    f->ALL_WRITE_Click();
  // The step's own "Error", then the run's.
  EXPECT_EQ(shownBoxes(), (std::vector<std::pair<QString, QString>>{kError, kError}));
  EXPECT_EQ(f->TusinState, 0);
  EXPECT_EQ(shared().AllSeq, 0);
  // The record and its one retry, then nothing: no later step identified itself.
  const std::vector<sim::CloneCommand> sent = radio.commands();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(regionOf(sent[2]), "channel");
  EXPECT_EQ(sent[3].text, sent[2].text);
  EXPECT_EQ(commandsOf(Kind::Ident).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Runs, AllDataStopTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return std::string(info.param ? "ReadAll" : "WriteAll");
                         });

// ---- Closing the window during a run ------------------------------------------------------------

struct CloseCase {
  const char *name;
  bool readAll;
  std::function<bool(AllDataTest &)> when;
  // A command whose reply the radio holds back a while (0: none): a phase of a few quick
  // exchanges could end before a busy machine lets the close come, were the window not surely
  // waiting then.
  std::uint32_t heldBack = 0;
};

class AllDataCloseTest : public AllDataTest, public ::testing::WithParamInterface<int> {};

TEST_P(AllDataCloseTest, ClosingTheWindowEndsTheRunSilently) {
  const CloseCase cases[] = {
      {"during Memory Write", false, [](AllDataTest &t) { return t.writesTo("channel") >= 40; }},
      {"during the set-mode read", true,
       [](AllDataTest &t) { return t.commandsTo("settings") >= 2; }},
      {"during the group and glyph phase", false,
       [](AllDataTest &t) { return t.writesTo("glyph") >= 3; },
       sim::kUserGlyphBase + 2 * sim::kUserGlyphBytes},
  };
  const CloseCase &c = cases[GetParam()];
  SCOPED_TRACE(c.name);
  presetEveryRegion();
  if (c.heldBack != 0)
    radio.failAddress(c.heldBack, 1, sim::CloneFault::lateReply(std::chrono::milliseconds(200)));
  std::size_t logAtClose = 0;
  onceWhen([&] { return c.when(*this); },
           [&] {
             logAtClose = radio.commands().size();
             f->close();
           });
  if (c.readAll)
    f->ALL_READ_Click();
  else
    f->ALL_WRITE_Click();
  runDeferredDeletes();
  EXPECT_TRUE(form.isNull());
  EXPECT_TRUE(dialogs->boxes.empty());
  EXPECT_GT(logAtClose, 0u);
  // The exchange in flight may still reach the radio; nothing starts after it.
  radio.waitForCommands(logAtClose + 2, std::chrono::milliseconds(50));
  EXPECT_LE(radio.commands().size(), logAtClose + 1);
}

INSTANTIATE_TEST_SUITE_P(Steps, AllDataCloseTest, ::testing::Values(0, 1, 2));

// ---- Clicks during a run ------------------------------------------------------------------------

TEST_F(AllDataTest, RunsAndFontTurnAwayWhileATransferRuns) {
  onceWhen([this] { return radio.counters().reads >= 20; },
           [this] {
             f->ALL_READ_Click();
             f->ALL_WRITE_Click();
             EXPECT_FALSE(f->Command1_Click());
             EXPECT_EQ(f->findChild<Form4 *>(), nullptr);
           });
  f->READ_Botton_Click();
  expectOneBox("Success", " Finish");
  EXPECT_EQ(commandsOf(Kind::Ident).size(), 1u);
  EXPECT_EQ(commandsTo("channel"), kLastRow);
}

TEST_F(AllDataTest, ClicksDuringReadAllStartNothing) {
  presetEveryRegion();
  // Between two exchanges of the channel step, inside the font editor and inside the group
  // dialog's read (where the lock is open for the dialogs), click what starts transfers.
  const auto clickEverything = [this] {
    f->WRITE_Botton->click();
    f->ALL_WRITE->trigger();
    f->ALL_READ->trigger();
    f->Command1->click();
    f->settingFrame->SETTING_WRITE->click();
  };
  onceWhen([this] { return commandsTo("channel") >= 10; }, clickEverything);
  onceWhen([this] { return commandsTo("glyph") >= 2; }, clickEverything);
  onceWhen([this] { return commandsTo("group") >= 1; }, clickEverything);
  f->ALL_READ_Click();

  EXPECT_EQ(shownBoxes(),
            (std::vector<std::pair<QString, QString>>{{"Success ALL DATA READ", " Finish"}}));
  EXPECT_EQ(radio.counters().writes, 0u);
  EXPECT_EQ(commandsTo("font-id"), 1);
  EXPECT_EQ(commandsTo("channel"), kLastRow);
  // The buttons work again once the run is over.
  radio.clearLog();
  dialogs->boxes.clear();
  f->settingFrame->SETTING_READ->click();
  expectOneBox("Success", " Finish");
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
