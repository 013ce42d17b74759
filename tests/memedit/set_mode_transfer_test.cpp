// The set-mode read and write end to end against the simulated radio: what the boxes show,
// what the radio receives, the progress, the messages, and the faults that must change nothing.

#include "set_mode_support.h"

#include "memedit/core/RadioMemMap.h"

namespace memedit::test {
namespace {

// An image that puts most boxes away from their start positions.
std::vector<std::uint8_t> sampleImage() {
  // Starts from the simulated factory settings and changes single bytes, so every other box keeps
  // its factory value.
  std::vector<std::uint8_t> image = sim::factorySettings();
  image[44] = 0x05; // Illumination "25sec."
  image[62] = 0x00; // English
  image[82] = 0x0A; // contrast "10"
  image[14] = 0x04; // 1200MHz
  image[53] = 0x68; // Wild key "Set mode exit"
  image[93] = 0x07; // Dial ring position 3
  image[7] = 0x01;  // CH.Display Mode "ON"
  image[38] = 27;   // Scan mode "  2sec. elapse"
  // Byte 145 belongs to Send_9, which is Direct; the read then shows "Permitted".
  image[145] = 0x01;
  return image;
}

sim::DtmfBlockParts sampleDtmf() {
  // Memories left unset stay empty in the block.
  sim::DtmfBlockParts parts;
  parts.memory[0] = "0123";
  parts.memory[1] = "12*#-A";
  parts.memory[6] = "999";
  parts.memory[9] = "DCBA";
  parts.wait = 10;
  parts.head = 22;
  parts.burst = 0;
  parts.dialChannel = 9;
  parts.pause = 7;
  return parts;
}

using SetModeReadTest = SetModeTest;

TEST_F(SetModeReadTest, ReadShowsImageWriteProtectAndDtmf) {
  sim::presetSettings(radio, sampleImage());
  sim::presetWriteProtect(radio, 0x01);
  sim::presetDtmf(radio, sim::dtmfBlock(sampleDtmf()));
  watchProgress();
  page().Set_Mode_Read_Click();

  expectOneBox("Success", " Finish");
  // One text per stage of the read; the final "0%" comes after "100%", when the bar is reset.
  EXPECT_EQ(progressTexts(),
            (std::vector<QString>{"10%", "20%", "35%", "50%", "55%", "65%", "80%", "100%", "0%"}));
  EXPECT_EQ(f->TusinState, 0);
  EXPECT_EQ(f->AllMode, 0);
  EXPECT_EQ(item(BoxArray::Display, 1), "25sec.");
  // Byte 82 = 0x0A shows as position 9, the item " 10".
  EXPECT_EQ(pos(BoxArray::Display, 3), 9);
  EXPECT_EQ(item(BoxArray::Display, 14), "1200MHz");
  // Key_6 follows the ItemCode rule, so byte 53 = 0x68 is not a position; it maps to position 50,
  // "Set mode exit".
  EXPECT_EQ(pos(BoxArray::Key, 6), 50);
  // Key_5 follows the DialRing rule: byte 93 = 0x07 shows as position 3.
  EXPECT_EQ(pos(BoxArray::Key, 5), 3);
  EXPECT_EQ(pos(BoxArray::Combo2), 1);
  EXPECT_EQ(item(BoxArray::Scan, 0), "  2sec. elapse");
  EXPECT_EQ(item(BoxArray::Send, 9), "Permitted");
  // Mem shows the write-protect byte 0x01 preset above.
  EXPECT_EQ(item(BoxArray::Mem), "ON");
  const DtmfMemories m = dtmf().memories();
  EXPECT_EQ(m.memory[0], "0123");
  EXPECT_EQ(m.memory[1], "12*#-A");
  EXPECT_EQ(m.memory[6], "999");
  EXPECT_EQ(m.memory[9], "DCBA");
  EXPECT_EQ(m.wait, 10);
  EXPECT_EQ(m.head, 22);
  EXPECT_EQ(m.burst, 0);
  // The block's dialChannel 9 reads back as dialCh 8.
  EXPECT_EQ(m.dialCh, 8);
  EXPECT_EQ(m.pause, 7);
  EXPECT_EQ(dtmf().COMMON_DTMF[1]->text(), QStringLiteral("12*#-A"));
  // Identification, three blocks, the write-protect byte, three DTMF frames.
  std::vector<std::uint32_t> reads;
  for (const auto &c : commandsOf(sim::CloneCommandKind::Read))
    reads.push_back(c.address);
  EXPECT_EQ(reads, (std::vector<std::uint32_t>{0x00000, 0x00040, 0x00080, 0x1FE01, 0x01100, 0x01133,
                                               0x01173}));
}

TEST_F(SetModeReadTest, JapaneseRadioSwitchesTheTextsBeforeTheOtherBoxes) {
  std::vector<std::uint8_t> image = sampleImage();
  image[62] = 0x01;
  sim::presetSettings(radio, image);
  ASSERT_EQ(f->CurLanguage, kLanguageEnglish);
  std::vector<int> languageWhenIlluminationSet;
  // Records CurLanguage each time Display_1 changes, to show the language was already switched
  // when the boxes were filled.
  QObject::connect(box(BoxArray::Display, 1), &QComboBox::currentIndexChanged, f,
                   [&] { languageWhenIlluminationSet.push_back(f->CurLanguage); });
  page().Set_Mode_Read_Click();
  ASSERT_FALSE(languageWhenIlluminationSet.empty());
  EXPECT_EQ(languageWhenIlluminationSet.back(), kLanguageJapanese);
  EXPECT_EQ(f->CurLanguage, kLanguageJapanese);
  EXPECT_EQ(item(BoxArray::Display, 1), "25秒");
  EXPECT_EQ(item(BoxArray::Scan, 0), "  2秒(時間指定)");
  // Position 0 of Display_0 is "Japanese", the item for byte 62 = 0x01.
  EXPECT_EQ(pos(BoxArray::Display, 0), 0);
}

// SETTING_READ reads the DTMF frames as well (seven reads), but it must keep the memories typed in
// the window.
TEST_F(SetModeReadTest, SettingReadLeavesTheDtmfBoxes) {
  sim::presetSettings(radio, sampleImage());
  sim::presetDtmf(radio, sim::dtmfBlock(sampleDtmf()));
  dtmf().COMMON_DTMF[3]->setText(QStringLiteral("555"));
  const DtmfMemories before = dtmf().memories();
  setting().SETTING_READ_Click();
  expectOneBox("Success", " Finish");
  EXPECT_EQ(dtmf().memories(), before);
  EXPECT_EQ(pos(BoxArray::Key, 6), 50);
  EXPECT_EQ(commandsOf(sim::CloneCommandKind::Read).size(), 7u);
}

TEST_F(SetModeReadTest, WriteProtectCharacters) {
  struct Case {
    std::uint8_t byte;
    int position;
  };
  // 0x03: no item of the list; the box stays as the image left it and the read goes on.
  for (const Case c : {Case{0x01, 1}, Case{0x02, 2}, Case{0x00, 0}, Case{0x03, 0}}) {
    dialogs->boxes.clear();
    radio.clearLog();
    // Mem is moved to position 2 first, so each case's position must come from this read.
    select(BoxArray::Mem, 0, 2);
    sim::presetWriteProtect(radio, c.byte);
    page().Set_Mode_Read_Click();
    expectOneBox("Success", " Finish");
    EXPECT_EQ(pos(BoxArray::Mem), c.position) << int(c.byte);
    EXPECT_EQ(commandsOf(sim::CloneCommandKind::Read).size(), 7u);
  }
  // A character below "0" shows "OFF".
  dialogs->boxes.clear();
  // The write-protect reply gets a blank as data character 1.
  radio.failAddress(kWriteProtectAddress, 1, sim::CloneFault::dataChar(1, ' '));
  select(BoxArray::Mem, 0, 1);
  page().Set_Mode_Read_Click();
  expectOneBox("Success", " Finish");
  EXPECT_EQ(pos(BoxArray::Mem), 0);
}

// What a refused read must leave: every box, the language and the DTMF memories.
struct Snapshot {
  SetModePositions positions;
  DtmfMemories dtmf;
  int language;
};

// The image is Japanese, so a language switch made before the data were checked would show up in
// before.language.
TEST_F(SetModeReadTest, BadDataChangesNothing) {
  struct Case {
    const char *what;
    std::function<void(sim::CloneRadio &)> spoil;
  };
  std::vector<std::uint8_t> japanese = sampleImage();
  japanese[62] = 0x01;
  const Case cases[] = {
      {"lower-case digit",
       [](sim::CloneRadio &r) { r.failAddress(0x00000, 1, sim::CloneFault::dataChar(0, 'a')); }},
      {"G in block 2",
       [](sim::CloneRadio &r) { r.failAddress(0x00080, 1, sim::CloneFault::dataChar(35, 'G')); }},
      {"byte 14 = 2",
       [&](sim::CloneRadio &r) {
         // Byte 14 belongs to Display_14 (BandOffset). 0x04 reads as "1200MHz", while 0x02 must be
         // refused.
         auto image = japanese;
         image[14] = 0x02;
         sim::presetSettings(r, image);
       }},
      {"DTMF wait 11",
       [](sim::CloneRadio &r) {
         auto parts = sampleDtmf();
         parts.wait = 11;
         sim::presetDtmf(r, sim::dtmfBlock(parts));
       }},
      {"DTMF pause 23",
       [](sim::CloneRadio &r) {
         auto parts = sampleDtmf();
         parts.pause = 23;
         sim::presetDtmf(r, sim::dtmfBlock(parts));
       }},
      {"blank in DTMF frame 1",
       [](sim::CloneRadio &r) { r.failAddress(0x01133, 1, sim::CloneFault::dataChar(5, ' ')); }},
  };
  for (const Case &c : cases) {
    sim::presetSettings(radio, japanese);
    sim::presetDtmf(radio, sim::dtmfBlock(sampleDtmf()));
    sim::presetWriteProtect(radio, 0x01);
    // spoil runs after the presets, so its image, DTMF block or planned fault replaces theirs.
    c.spoil(radio);
    dialogs->boxes.clear();
    const Snapshot before{positions(), dtmf().memories(), f->CurLanguage};
    page().Set_Mode_Read_Click();
    expectOneBox("Port Error", " Error");
    EXPECT_EQ(positions(), before.positions) << c.what;
    EXPECT_EQ(dtmf().memories(), before.dtmf) << c.what;
    EXPECT_EQ(f->CurLanguage, before.language) << c.what;
    EXPECT_EQ(f->TusinState, 0) << c.what;
    // Drops this case's planned fault so that the next case sees only its own.
    radio.clearFaults();
  }
}

TEST_F(SetModeReadTest, FailedReadThenGoodOnesReportSuccess) {
  // The radio never answers, so the read gives up after three identification tries.
  radio.stopAnsweringAfter(0);
  shortTimeOuts();
  page().Set_Mode_Read_Click();
  expectOneBox("Error", " Error");
  EXPECT_EQ(f->AllMode, Form1::kAllModeFailed);
  EXPECT_EQ(f->ProgressBar1->value(), 0);
  EXPECT_EQ(radio.counters().idents, 3u);
  radio.clearFaults();
  realTimeOuts();
  dialogs->boxes.clear();
  // A good read after a failed one shows success and puts AllMode back to 0.
  page().Set_Mode_Read_Click();
  expectOneBox("Success", " Finish");
  EXPECT_EQ(f->AllMode, 0);
}

TEST_F(SetModeReadTest, AsAStepOfReadAllNoSuccessMessage) {
  // As a step of read-all, a successful read shows no message but still resets AllMode to 0.
  f->AllMode = Form1::kAllModeStep;
  setting().SETTING_READ_Click();
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(f->AllMode, 0);
  // A failure inside read-all is reported all the same.
  f->AllMode = Form1::kAllModeStep;
  // The DTMF frame at 0x01173 gets short replies on all three tries.
  radio.failAddress(0x01173, 3, sim::CloneFault::shortReply());
  setting().SETTING_READ_Click();
  expectOneBox("Error", " Error");
  EXPECT_EQ(f->AllMode, Form1::kAllModeFailed);
}

TEST_F(SetModeReadTest, ClosingTheWindowMidTransferEndsWithoutAMessage) {
  // Closes the window halfway through the read; runDeferredDeletes lets the deletion happen so the
  // guarded form turns null.
  QObject::connect(f->Progress, &QLineEdit::textChanged, f, [&](const QString &text) {
    if (text == QStringLiteral("20%"))
      f->close();
  });
  page().Set_Mode_Read_Click();
  runDeferredDeletes();
  EXPECT_TRUE(form.isNull());
  EXPECT_TRUE(dialogs->boxes.empty());
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
