// The set-mode write and the DTMF frame's own read and write end to end against the simulated
// radio.

#include "set_mode_support.h"

#include "memedit/core/RadioMemMap.h"

#include <QClipboard>
#include <QGuiApplication>

namespace memedit::test {
namespace {

// 32 characters, each '1'. The DTMF frames below are built from it, three or four pieces each.
const std::string kEmpty16 = std::string(32, '1');

// The frames expected from a window fresh after start-up, in sending order and without the CR:
// three settings blocks, then three DTMF frames.
const std::vector<std::string> kFactoryWrite = {
    "QX~F00000WA500000000000000000500000001030000000000000000000000000000000000000000000000000000"
    "000000010003020000010C008200020200000000000000",
    "QX~F00040W000000010100000000000000000000000006080000000000000000000000000015000000050000000000"
    "00000000000000000000000001000000000100000000",
    "QX~F00080W000000000100000000000000000000000000",
    "QX~F01100W010505" + kEmpty16 + kEmpty16 + kEmpty16,
    "QX~F01133W" + kEmpty16 + kEmpty16 + kEmpty16 + kEmpty16,
    "QX~F01173W" + kEmpty16 + kEmpty16 + kEmpty16 + "0102",
};

using SetModeWriteTest = SetModeTest;

TEST_F(SetModeWriteTest, RightAfterStartUpAZeroRadioGetsTheFactoryFrames) {
  watchProgress();
  page().Set_Mode_Write_Click();
  expectOneBox("Success", " Finish");
  EXPECT_EQ(writtenFrames(), kFactoryWrite);
  std::vector<std::uint32_t> reads;
  for (const auto &c : commandsOf(sim::CloneCommandKind::Read))
    reads.push_back(c.address);
  // Before writing, only the three settings blocks are read back; the DTMF frames are written
  // without a read.
  EXPECT_EQ(reads, (std::vector<std::uint32_t>{0x00000, 0x00040, 0x00080}));
  EXPECT_EQ(progressTexts(), (std::vector<QString>{"10%", "20%", "35%", "50%", "65%", "80%", "85%",
                                                   "90%", "100%", "0%"}));
  // After the write, the zero radio holds exactly the factory settings and an empty DTMF block.
  EXPECT_EQ(sim::settings(radio), sim::factorySettings());
  EXPECT_EQ(sim::dtmf(radio), sim::dtmfBlock({}));
  EXPECT_EQ(f->TusinState, 0);
}

TEST_F(SetModeWriteTest, PassThroughBytesGoBackUnchanged) {
  std::vector<std::uint8_t> image = sim::factorySettings();
  for (const int b : {1, 48, 49, 52, 71, 72, 78, 92, 143, 144})
    image[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b == 48 ? 0x04 : 0x01);
  image[133] = 0x77; // a fixed byte: always written 0
  sim::presetSettings(radio, image);
  // Moving the PassThrough boxes must not change what is written: the radio's bytes go back as
  // read.
  select(BoxArray::Toutyou, 0, 0);
  select(BoxArray::Toutyou, 1, 0);
  select(BoxArray::Repeater, 0, 0);
  select(BoxArray::Repeater, 3, 0);
  select(BoxArray::Recv, 5, 0); // "Wideband RX", still written as "Amateur Bands"
  page().Set_Mode_Write_Click();
  expectOneBox("Success", " Finish");
  const auto written = sim::settings(radio);
  for (const int b : {1, 48, 49, 52, 71, 72, 78, 92, 143, 144})
    EXPECT_EQ(written[static_cast<std::size_t>(b)], image[static_cast<std::size_t>(b)]) << b;
  EXPECT_EQ(written[118], 0x01);
  EXPECT_EQ(written[133], 0x00);
}

TEST_F(SetModeWriteTest, HiddenMemoryZeroSurvivesAReadAndAWrite) {
  sim::DtmfBlockParts parts;
  parts.memory[0] = "0123456789ABCD*#";
  parts.memory[5] = "55";
  sim::presetDtmf(radio, sim::dtmfBlock(parts));
  // The read keeps memory 0, which the later write must send back. The radio is wiped to zeros
  // before the write, so the block can only come back from what the window holds.
  page().Set_Mode_Read_Click();
  radio.fillMemory(0x00);
  dialogs->boxes.clear();
  page().Set_Mode_Write_Click();
  expectOneBox("Success", " Finish");
  EXPECT_EQ(sim::dtmf(radio), sim::dtmfBlock(parts));
}

TEST_F(SetModeWriteTest, PastedMemoriesSendSixteenDtmfCharacters) {
  // Typed text is cut to 16 characters: "1234567890123456".
  dtmf().COMMON_DTMF[3]->setText(QStringLiteral("12345678901234567890"));
  // Only DTMF characters survive, so "1a2b ＡＢ3" becomes "123" and "abcd" in memory 9 becomes
  // empty.
  dtmf().COMMON_DTMF[4]->setText(QStringLiteral("1a2b ＡＢ3"));
  dtmf().COMMON_DTMF[9]->setText(QStringLiteral("abcd"));
  // The paste of the box's menu: the DTMF characters of all of it, not of its first 16.
  QGuiApplication::clipboard()->setText(QStringLiteral("1a2b3c4d5e6f7g8h9i0j"));
  // Pasting filters the whole clipboard, so "1a2b3c4d5e6f7g8h9i0j" gives the ten digits
  // "1234567890".
  dtmf().COMMON_DTMF[5]->paste();
  setting().SETTING_WRITE_Click();
  expectOneBox("Success", " Finish");
  const auto block = sim::dtmf(radio);
  // Frame lengths stay the same whatever the memories hold: 10 + 4 × 32 = 138 and 10 + 3 × 32 + 4
  // = 110, as in kFactoryWrite.
  ASSERT_EQ(writtenFrames()[4].size(), 138u);
  ASSERT_EQ(writtenFrames()[5].size(), 110u);
  sim::DtmfBlockParts expected;
  expected.memory[3] = "1234567890123456";
  expected.memory[4] = "123";
  expected.memory[5] = "1234567890";
  EXPECT_EQ(block, sim::dtmfBlock(expected));
}

TEST_F(SetModeWriteTest, NoAnswerToBlockOneWritesNothing) {
  shortTimeOuts();
  // All three tries of the block 1 read go unanswered, so the write stops before sending any
  // frame.
  radio.failAddress(0x00040, 3, sim::CloneFault::silence());
  page().Set_Mode_Write_Click();
  expectOneBox("Error", " Error");
  EXPECT_TRUE(writtenFrames().empty());
  EXPECT_EQ(f->AllMode, Form1::kAllModeFailed);
  EXPECT_EQ(f->TusinState, 0);
}

TEST_F(SetModeWriteTest, BlockTwoRefusedThreeTimes) {
  // The fault is planned once block 0 is written (65%), so the read of block 2 is answered.
  QObject::connect(f->Progress, &QLineEdit::textChanged, f, [&](const QString &text) {
    if (text == QStringLiteral("65%"))
      radio.failAddress(0x00080, 3, sim::CloneFault::wrongByte());
  });
  page().Set_Mode_Write_Click();
  expectOneBox("Error", " Error");
  EXPECT_EQ(writesTo(0x00000), 1);
  EXPECT_EQ(writesTo(0x00040), 1);
  // wrongByte answers all three tries of block 2, so blocks 0 and 1 go out once, block 2 three
  // times, and the DTMF frames never.
  EXPECT_EQ(writesTo(0x00080), 3);
  EXPECT_EQ(writesTo(0x01100), 0);
}

TEST_F(SetModeWriteTest, BoxWithoutSelectionSendsNothing) {
  for (const auto &[array, index] :
       {std::pair{BoxArray::Display, 1}, std::pair{BoxArray::Key, 5}, std::pair{BoxArray::Send, 9},
        std::pair{BoxArray::Combo2, 0}}) {
    dialogs->boxes.clear();
    radio.clearLog();
    const int before = pos(array, index);
    // A blank selection stops the write before any command, even the identification.
    select(array, index, -1);
    page().Set_Mode_Write_Click();
    expectOneBox("Port Error", " Error");
    EXPECT_TRUE(radio.commands().empty());
    EXPECT_EQ(f->AllMode, Form1::kAllModeFailed);
    EXPECT_EQ(f->TusinState, 0);
    // Restores the box, so the next case has only its own blank box.
    select(array, index, before);
  }
  // A DTMF list without a selection as well.
  dialogs->boxes.clear();
  // A blank DTMF pause list stops the write the same way.
  dtmf().COMMON_PAUSE->setCurrentIndex(-1);
  setting().SETTING_WRITE_Click();
  expectOneBox("Port Error", " Error");
  EXPECT_TRUE(radio.commands().empty());
}

TEST_F(SetModeWriteTest, SpoiltReplyDuringTheWriteWritesNothing) {
  // A spoilt reply to the block 1 read fails the write before any frame goes out.
  radio.failAddress(0x00040, 1, sim::CloneFault::dataChar(7, 'a'));
  f->AllMode = Form1::kAllModeStep; // inside write-all the failure is marked for the sequence
  setting().SETTING_WRITE_Click();
  expectOneBox("Port Error", " Error");
  EXPECT_TRUE(writtenFrames().empty());
  EXPECT_EQ(f->AllMode, Form1::kAllModeFailed);
}

TEST_F(SetModeWriteTest, ClicksDuringATransferDoNothing) {
  std::vector<std::size_t> commandsAfterClicks;
  // Once the radio has answered the identification (10%), while the write waits for a reply.
  QObject::connect(f->Progress, &QLineEdit::textChanged, f, [&](const QString &text) {
    // Reacts only once, at "10%", so every click lands while the write is running.
    if (text != QStringLiteral("10%"))
      return;
    const auto before = radio.commands().size();
    page().Set_Mode_Read_Click();
    page().Set_Mode_Write_Click();
    setting().SETTING_READ_Click();
    setting().SETTING_WRITE_Click();
    dtmf().READ_DTMF_Click();
    dtmf().WRITE_DTMF_Click();
    select(BoxArray::Display, 2, 3);
    page().Set_Mode_Clear_Click();
    setting().SETTING_RESET_Click();
    dtmf().COMMON_DTMF[2]->setText(QStringLiteral("7"));
    dtmf().RESET_DTMF_Click();
    // The difference must be 0: no click may send a command of its own.
    commandsAfterClicks.push_back(radio.commands().size() - before);
  });
  page().Set_Mode_Write_Click();
  expectOneBox("Success", " Finish");
  ASSERT_EQ(commandsAfterClicks.size(), 1u);
  EXPECT_EQ(commandsAfterClicks[0], 0u);
  EXPECT_EQ(pos(BoxArray::Display, 2), 3); // the Resets did nothing
  EXPECT_EQ(dtmf().COMMON_DTMF[2]->text(), QStringLiteral("7"));
  // The boxes changed meanwhile went out with their frames.
  EXPECT_EQ(sim::settings(radio)[67], 0x04);
  EXPECT_EQ(sim::dtmf(radio)[3 + 32], 0x07);
}

TEST_F(SetModeWriteTest, ClosingTheWindowMidWriteEndsWithoutAMessage) {
  QObject::connect(f->Progress, &QLineEdit::textChanged, f, [&](const QString &text) {
    // Closing at 65% ends the write before any DTMF frame is sent.
    if (text == QStringLiteral("65%"))
      f->close();
  });
  page().Set_Mode_Write_Click();
  runDeferredDeletes();
  EXPECT_TRUE(form.isNull());
  EXPECT_TRUE(dialogs->boxes.empty());
  EXPECT_EQ(writesTo(0x01100), 0);
}

// ---- The DTMF frame's own "Read" and "Write" -----------------------------------------------

using DtmfTransferTest = SetModeTest;

TEST_F(DtmfTransferTest, OwnReadAndWrite) {
  sim::DtmfBlockParts parts;
  parts.memory[0] = "1";
  parts.memory[2] = "*#";
  parts.memory[8] = "ABCD";
  parts.head = 9;
  parts.dialChannel = 0;
  sim::presetDtmf(radio, sim::dtmfBlock(parts));
  // The DTMF read must not touch any set-mode box.
  const SetModePositions before = positions();
  dtmf().READ_DTMF_Click();
  expectOneBox("Success", " Finish");
  EXPECT_EQ(f->TusinState, 0);
  DtmfMemories m = dtmf().memories();
  EXPECT_EQ(m.memory[0], "1");
  EXPECT_EQ(m.memory[2], "*#");
  EXPECT_EQ(m.memory[8], "ABCD");
  EXPECT_EQ(m.head, 9);
  EXPECT_EQ(m.dialCh, 0);
  EXPECT_EQ(positions(), before);
  std::vector<std::uint32_t> reads;
  for (const auto &c : commandsOf(sim::CloneCommandKind::Read))
    reads.push_back(c.address);
  EXPECT_EQ(reads, (std::vector<std::uint32_t>{0x01100, 0x01133, 0x01173}));

  radio.clearLog();
  dialogs->boxes.clear();
  dtmf().COMMON_DTMF[5]->setText(QStringLiteral("0-0"));
  dtmf().WRITE_DTMF_Click();
  expectOneBox("Success", " Finish");
  parts.memory[5] = "0-0";
  // The read showed dialChannel 0 as dialCh 0, yet the write sends 1.
  parts.dialChannel = 1;
  EXPECT_EQ(sim::dtmf(radio), sim::dtmfBlock(parts));
  std::vector<std::uint32_t> writes;
  for (const auto &c : commandsOf(sim::CloneCommandKind::Write))
    writes.push_back(c.address);
  EXPECT_EQ(writes, (std::vector<std::uint32_t>{0x01100, 0x01133, 0x01173}));
}

TEST_F(DtmfTransferTest, SilentRadioEndsTheTransferAndTheWindowStaysUsable) {
  shortTimeOuts();
  radio.stopAnsweringAfter(0);
  dtmf().READ_DTMF_Click();
  expectOneBox("Error", " Error");
  EXPECT_EQ(f->TusinState, 0);
  dialogs->boxes.clear();
  dtmf().WRITE_DTMF_Click();
  expectOneBox("Error", " Error");
  EXPECT_EQ(f->TusinState, 0);
  // Each failed transfer made three identification tries and nothing else, so the counts are 3 +
  // 3.
  EXPECT_EQ(radio.counters().idents, 6u); // three tries each, nothing else
  EXPECT_EQ(radio.counters().exchanges, 6u);
  // Afterwards every transfer runs again.
  radio.clearFaults();
  realTimeOuts();
  dialogs->boxes.clear();
  dtmf().WRITE_DTMF_Click();
  expectOneBox("Success", " Finish");
  dialogs->boxes.clear();
  page().Set_Mode_Read_Click();
  expectOneBox("Success", " Finish");
}

TEST_F(DtmfTransferTest, BadFrameChangesNoMemory) {
  sim::DtmfBlockParts parts;
  parts.memory[1] = "11";
  // A wait of 11 is refused, as in BadDataChangesNothing, so memory 1 keeps the typed "22".
  parts.wait = 11;
  sim::presetDtmf(radio, sim::dtmfBlock(parts));
  dtmf().COMMON_DTMF[1]->setText(QStringLiteral("22"));
  const DtmfMemories before = dtmf().memories();
  dtmf().READ_DTMF_Click();
  expectOneBox("Port Error", " Error");
  EXPECT_EQ(dtmf().memories(), before);
  EXPECT_EQ(f->TusinState, 0);
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
