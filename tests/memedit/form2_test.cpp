// The detail dialog "Memory Setting" on its own: its controls, key filters, clamps, name entry
// and what OK, Clear and Cancel leave in the detail record.

#include "detail_edit_support.h"

#include "memedit/core/ValueTables.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace memedit::test {
namespace {

// Builds a fresh dialog for each call, first setting the shared channel index and then filling its
// memory controls.
class Form2Test : public ::testing::Test {
protected:
  // A dialog opened on channel `index` with `values` in memory 1 (and `second` in memory 2).
  Form2 &open(int index, const MemoryControls &values = {}, const MemoryControls &second = {}) {
    // Both indexes are set before the dialog is built, so it opens on that channel.
    shared().EditIndex = static_cast<std::int16_t>(index);
    shared().DetailIndex = static_cast<std::int16_t>(index);
    // Replacing the pointer destroys any dialog that a loop opened earlier.
    dialog = std::make_unique<Form2>();
    dialog->fillMemory(0, values);
    // Only dual channels have a memory 2 to fill.
    if (isDualIndex(index))
      dialog->fillMemory(1, second);
    return *dialog;
  }
  // Sets the frequency as its MHz and decimal boxes and an offset of 0.000.
  static MemoryControls with(const char *mhz, const char *decimals) {
    MemoryControls m;
    m.freq = BoxPair{mhz, decimals};
    m.offset = {"0", "000"};
    return m;
  }
  // Sends a focus-out event, the moment the offset boxes clamp their text.
  static void leave(QWidget *box) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
  }
  std::unique_ptr<Form2> dialog;
};

TEST_F(Form2Test, ControlsAndCaptions) {
  Form2 &d = open(5);
  EXPECT_EQ(d.windowTitle(), "Memory Setting");
  QStringList labels;
  for (const QLabel *l : d.findChildren<QLabel *>())
    labels << l->text();
  // Some captions are full-width characters, so they are compared as UTF-8.
  for (const char *caption : {"Frequency", "．", "ＭＨｚ", "ＮＡＭＥ", "MHz", "Memory", "Memory 2",
                              "Tx-Tone", "Rx-Tone", "DCS-No", "Offset Frequency", "Train"})
    EXPECT_TRUE(labels.contains(QString::fromUtf8(caption))) << caption;
  EXPECT_EQ(d.DETAIL_MODE[2]->text(), "NFM");
  EXPECT_EQ(d.DETAIL_STEP[1]->text(), "6.25KHz");
  EXPECT_EQ(d.DETAIL_STEP[15]->text(), "1MHz");
  EXPECT_EQ(d.PALSE_TYPE[5]->text(), "Train");
  // On channel 7 the Train type and its list are hidden.
  EXPECT_TRUE(d.PALSE_TYPE[5]->isHidden());
  EXPECT_TRUE(d.TRAIN_COMBO->isHidden());
  // The Train list holds 29 carriers, so 28 is its last index, "JR".
  EXPECT_EQ(d.TRAIN_COMBO->count(), 29);
  EXPECT_EQ(d.TRAIN_COMBO->itemText(28), "JR"); // half-width in the dialog's own list
  // 39 tones and 104 DCS codes, indexes 0–38 and 0–103.
  EXPECT_EQ(d.TX_TONE_COMBO->count(), 39);
  EXPECT_EQ(d.RX_TONE_COMBO_2->itemText(38), "250.3Hz");
  EXPECT_EQ(d.DCS_COMBO->count(), 104);
  EXPECT_EQ(d.DCS_COMBO_2->itemText(103), "754");
  EXPECT_EQ(d.DETAIL_SHIFT[2]->text(), "-");
  EXPECT_EQ(d.DETAIL_SKIP->text(), "Skip");
  EXPECT_EQ(d.Command1_2[7]->text(), "8");
  EXPECT_EQ(d.DETAIL_CLEAR_2->text(), "Clear");
  EXPECT_EQ(d.DETAIL_ENTER->text(), "OK");
  EXPECT_EQ(d.DETAIL_CANCEL->text(), "Cancel");
  EXPECT_EQ(d.DETAIL_FREQ_1_2->objectName(), "DETAIL_FREQ_1_2");
  EXPECT_EQ(d.DETAIL_SHIFT_FREQ_2_2->objectName(), "DETAIL_SHIFT_FREQ_2_2");
  for (QWidget *box :
       {d.DETAIL_FREQ_1, d.DETAIL_FREQ_2, d.DETAIL_SHIFT_FREQ_1, d.DETAIL_SHIFT_FREQ_2,
        d.DETAIL_FREQ_1_2, d.DETAIL_FREQ_2_2, d.DETAIL_SHIFT_FREQ_1_2, d.DETAIL_SHIFT_FREQ_2_2})
    EXPECT_FALSE(box->testAttribute(Qt::WA_InputMethodEnabled)) << box->objectName().toStdString();
}

TEST_F(Form2Test, NumberBoxesTakeDigitsUpToTheirLength) {
  Form2 &d = open(5);
  d.DETAIL_FREQ_1->clear();
  // Letters and the point are dropped, so "14a5." leaves "145".
  typeKeys(d.DETAIL_FREQ_1, "14a5.");
  EXPECT_EQ(d.DETAIL_FREQ_1->text(), "145");
  d.DETAIL_FREQ_2->setText("12345");
  // The decimal box already holds five digits, so the 6 is refused even though the whole text is
  // selected.
  d.DETAIL_FREQ_2->selectAll();
  typeKeys(d.DETAIL_FREQ_2, "6");
  EXPECT_EQ(d.DETAIL_FREQ_2->text(), "12345");
  // Memory 2's offset MHz box takes three digits: "1234" gives "123".
  typeKeys(d.DETAIL_SHIFT_FREQ_1_2, "1234");
  EXPECT_EQ(d.DETAIL_SHIFT_FREQ_1_2->text(), "123");
  // Keys typed into the tone and DCS lists are discarded.
  d.DCS_COMBO->setCurrentIndex(5);
  typeKeys(d.DCS_COMBO, "7");
  EXPECT_EQ(d.DCS_COMBO->currentIndex(), 5);
}

TEST_F(Form2Test, OffsetBoxesClampWhenLeft) {
  Form2 &d = open(5);
  // Only 999.999 MHz goes down, to 999.995; "5" kHz is padded on the right to "500"; "007" loses
  // its leading zeros and an empty kHz box becomes "000".
  const struct {
    const char *mhz, *khz, *mhzAfter, *khzAfter;
  } cases[] = {{"999", "999", "999", "995"},
               {"12", "5", "12", "500"},
               {"996", "999", "996", "999"},
               {"007", "", "7", "000"}};
  for (const auto &c : cases) {
    d.DETAIL_SHIFT_FREQ_1->setText(c.mhz);
    d.DETAIL_SHIFT_FREQ_2->setText(c.khz);
    leave(d.DETAIL_SHIFT_FREQ_1);
    leave(d.DETAIL_SHIFT_FREQ_2);
    EXPECT_EQ(d.DETAIL_SHIFT_FREQ_1->text(), c.mhzAfter);
    EXPECT_EQ(d.DETAIL_SHIFT_FREQ_2->text(), c.khzAfter);
  }
}

// With 15 characters already in the box, the typed "あ" is refused and "B" is taken, reaching 16.
// After that "C" is refused.
TEST_F(Form2Test, NameEntry) {
  Form2 &d = open(5);
  d.DETAIL_NAME->setText(QString(15, 'A'));
  d.DETAIL_NAME->setSelStart(15);
  typeKeys(d.DETAIL_NAME, QString::fromUtf8("あB"));
  EXPECT_EQ(d.DETAIL_NAME->text(), QString(15, 'A') + "B");
  typeKeys(d.DETAIL_NAME, "C");
  EXPECT_EQ(d.DETAIL_NAME->text(), QString(15, 'A') + "B");

  d.DETAIL_NAME->setText(QString(12, 'A') + ":1~");
  d.DETAIL_NAME->setSelStart(3);
  // With the caret at 3, the ":2~" code still lands after the existing text, and the caret moves
  // to 18, the new end.
  d.Command1[1]->click();
  EXPECT_EQ(d.DETAIL_NAME->text(), QString(12, 'A') + ":1~:2~");
  EXPECT_EQ(d.DETAIL_NAME->selStart(), 18);
  d.DETAIL_NAME_2->setText(QString(13, 'A') + ":1~");
  // On this 16-character text the code button adds nothing, yet a typed B is still taken at the
  // end.
  d.Command1_2[0]->click();
  EXPECT_EQ(d.DETAIL_NAME_2->text(), QString(13, 'A') + ":1~");
  d.DETAIL_NAME_2->setSelStart(16);
  typeKeys(d.DETAIL_NAME_2, "B");
  EXPECT_EQ(d.DETAIL_NAME_2->text(), QString(13, 'A') + ":1~B");
}

// "145" and "5" become "145.50000", because the decimals are padded to five digits and the box is
// rewritten. Indexes map to texts (step 4 → "12.5KHz", tone 1 → "69.3Hz", DCS 103 → "754", carrier
// 28 → "JR"), and an offset of "5" and "0" becomes "5.000".
TEST_F(Form2Test, OkOnAChannel) {
  MemoryControls m = with("145", "5");
  m.mode = 2;
  m.stepIdx = 4;
  m.toneType = 4;
  m.txToneIdx = 1;
  m.rxToneIdx = 2;
  m.dcsIdx = 103;
  m.carrierIdx = 28;
  m.shiftDir = 1;
  m.offset = {"5", "0"};
  m.skip = 1;
  m.name = "AB:1~C";
  Form2 &d = open(7, m);
  d.DETAIL_ENTER->click();
  const SharedState &s = shared();
  EXPECT_EQ(s.DetailState, kDetailSingle);
  EXPECT_EQ(s.DetailFreq, "145.50000");
  EXPECT_EQ(d.DETAIL_FREQ_2->text(), "50000");
  EXPECT_EQ(s.DetailMode, 2);
  EXPECT_EQ(s.DetailStepIdx, 4);
  EXPECT_EQ(s.DetailStep, "12.5KHz");
  EXPECT_EQ(s.DetailToneType, 4);
  EXPECT_EQ(s.DetailTxTone, "69.3Hz");
  EXPECT_EQ(s.DetailRxTone, "71.9Hz");
  EXPECT_EQ(s.DetailDcs, "754");
  EXPECT_EQ(s.DetailDcsIdx, 103);
  EXPECT_EQ(s.DetailCarrier, "JR");
  EXPECT_EQ(s.DetailCarrierIdx, 28);
  EXPECT_EQ(s.DetailShiftDir, 1);
  EXPECT_EQ(s.DetailShiftFreq, "5.000");
  EXPECT_EQ(s.DetailSkip, 1);
  EXPECT_EQ(s.DetailName, "AB:1~C");
  // The detail name keeps ":1~", while the memory name gets the circled digit in its place.
  EXPECT_EQ(s.MemName[7], "AB①C");
  EXPECT_EQ(s.MemUsed[7], 1);
  EXPECT_EQ(d.result(), QDialog::Accepted);
}

// 830 MHz is refused, so OK empties the channel: it is no longer in use and has no frequency.
TEST_F(Form2Test, SingleChannelWithoutFrequencyIsEmptiedAtOk) {
  shared().MemUsed[7] = 1;
  open(7, with("830", "00000")).DETAIL_ENTER_Click();
  EXPECT_EQ(shared().DetailState, kDetailEmptyMain);
  EXPECT_EQ(shared().MemUsed[7], 0);
  EXPECT_EQ(shared().DetailFreq, "");
}

// Index 1104 is the Main of a dual pair and 1105 its Sub. Both are seeded with 7 so that each
// case's 0 or 1 is seen to be written.
TEST_F(Form2Test, DualPairCodes) {
  const struct {
    const char *main, *sub;
    std::uint8_t state;
    std::uint8_t mainUsed, subUsed;
  } cases[] = {{"145", "433", kDetailBoth, 1, 1},
               {"145", "", kDetailEmptySub, 1, 0},
               {"830", "433", kDetailEmptyMain, 0, 1}, // Main in a refused gap
               {"851", "433", kDetailBoth, 1, 1},      // 851 MHz lies between the gaps
               {"", "", kDetailEmptyBoth, 0, 0},
               {"145", "30", kDetailBoth, 1, 1}}; // memory 2 gets no band check
  for (const auto &c : cases) {
    shared().MemUsed[1104] = shared().MemUsed[1105] = 7;
    MemoryControls sub = with(c.sub, "00000");
    sub.stepIdx = 9;
    sub.name = "S:2~";
    Form2 &d = open(1104, with(c.main, "00000"), sub);
    d.DETAIL_ENTER_Click();
    EXPECT_EQ(shared().DetailState, c.state) << c.main << " / " << c.sub;
    EXPECT_EQ(shared().MemUsed[1104], c.mainUsed);
    EXPECT_EQ(shared().MemUsed[1105], c.subUsed);
    // The edited index stays on the Main element.
    EXPECT_EQ(shared().EditIndex, 1104);
    EXPECT_EQ(shared().DetailStepIdx2, 9);
    EXPECT_EQ(shared().DetailStep2, "50KHz");
    // The sub name's ":2~" is stored as "②".
    EXPECT_EQ(shared().MemName[1105], "S②");
  }
}

// Cancel and the window's close box both report that nothing was done, and the channel stays
// unused.
TEST_F(Form2Test, CancelAndTheCloseBoxLeaveNothing) {
  for (const bool closeBox : {false, true}) {
    shared().DetailState = 77;
    Form2 &d = open(7, with("145", "00000"));
    d.show();
    if (closeBox)
      d.close();
    else
      d.DETAIL_CANCEL->click();
    EXPECT_EQ(shared().DetailState, kDetailNothing);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(shared().MemUsed[7], 0);
  }
}

// Index 1100 is row 1101, Dual0(Main). Clear resets memory 2's controls at once: step 0, first
// tone type, carrier 28, tone 8, empty frequency and name, with OK still enabled.
TEST_F(Form2Test, ClearResetsAMemory) {
  MemoryControls train = with("145", "00000");
  train.toneType = 5;
  train.carrierIdx = 7;
  train.stepIdx = 3;
  train.name = "X";
  Form2 &d = open(1100, train, train);
  d.DETAIL_CLEAR_2->click();
  EXPECT_EQ(shared().DetailStepIdx2, 0);
  EXPECT_TRUE(d.PALSE_TYPE_2[0]->isChecked());
  EXPECT_EQ(d.TRAIN_COMBO_2->currentIndex(), 28);
  EXPECT_EQ(d.TX_TONE_COMBO_2->currentIndex(), 8);
  EXPECT_EQ(d.DETAIL_FREQ_1_2->text(), "");
  EXPECT_EQ(d.DETAIL_NAME_2->text(), "");
  EXPECT_TRUE(d.DETAIL_ENTER->isEnabled());
  // Memory 1 kept its Train type and carrier through OK.
  d.DETAIL_ENTER_Click();
  EXPECT_EQ(shared().DetailToneType, 5);
  EXPECT_EQ(shared().DetailCarrierIdx, 7);
  EXPECT_EQ(shared().DetailStepIdx, 3);
  // Memory 2 is now empty, so OK reports an empty Sub.
  EXPECT_EQ(shared().DetailState, kDetailEmptySub);
}

// Index 1401 is row 1402, CALL-UHF. After Clear, OK is disabled and only Cancel remains.
TEST_F(Form2Test, ClearOnACallRowLeavesOnlyCancel) {
  Form2 &d = open(1401, with("433", "00000"));
  d.DETAIL_CLEAR->click();
  EXPECT_FALSE(d.DETAIL_ENTER->isEnabled());
  d.DETAIL_CANCEL->click();
  EXPECT_EQ(shared().DetailState, kDetailNothing);
}

// With no entry selected, OK falls back to the indexes the dialog was opened with and takes the
// texts from ToneList and DcsList.
TEST_F(Form2Test, ListWithoutSelectionKeepsTheIndexItWasOpenedWith) {
  MemoryControls m = with("145", "00000");
  m.txToneIdx = 11;
  m.rxToneIdx = 12;
  m.dcsIdx = 13;
  m.carrierIdx = 28;
  Form2 &d = open(9, m);
  for (QComboBox *list : {d.TX_TONE_COMBO, d.RX_TONE_COMBO, d.DCS_COMBO, d.TRAIN_COMBO})
    list->setCurrentIndex(-1);
  d.DETAIL_ENTER_Click();
  EXPECT_EQ(shared().DetailTxToneIdx, 11);
  EXPECT_EQ(shared().DetailTxTone, ToneList[11]);
  EXPECT_EQ(shared().DetailRxToneIdx, 12);
  EXPECT_EQ(shared().DetailDcsIdx, 13);
  EXPECT_EQ(shared().DetailDcs, DcsList[13]);
  EXPECT_EQ(shared().DetailCarrierIdx, 28);
}

TEST_F(Form2Test, PastedLongDigitStrings) {
  // Thirty nines are pasted into the frequency and both offset boxes.
  const std::string digits(30, '9');
  MemoryControls m = with(digits.c_str(), "0");
  m.offset = {digits, digits};
  Form2 &d = open(9, m);
  d.DETAIL_ENTER_Click();
  EXPECT_EQ(shared().DetailFreq, "145.00000"); // an MHz part above 1,300 reads as 145
  // The offset parts made of nines come out as 0.000, and the MHz box is rewritten to "0".
  EXPECT_EQ(shared().DetailShiftFreq, "0.000");
  EXPECT_EQ(d.DETAIL_SHIFT_FREQ_1->text(), "0");
}

// Names are limited to 16 characters after codes are turned into digits. ":1~" plus 16 letters
// gives 17, so the last letter is cut and ":1~" plus 15 letters remains. "亜" is dropped, while 16
// hiragana are kept.
TEST_F(Form2Test, NamesAtOk) {
  const struct {
    const char *box, *detailName, *memName;
  } cases[] = {
      {"A", "A", "A"},
      {"亜あ:6~", "あ:6~", "あ⑥"},
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
      {":1~ABCDEFGHIJKLMNOP", ":1~ABCDEFGHIJKLMNO", "①ABCDEFGHIJKLMNO"},
      {"あいうえおかきくけこさしすせそた", "あいうえおかきくけこさしすせそた",
       "あいうえおかきくけこさしすせそた"},
  };
  for (const auto &c : cases) {
    MemoryControls m = with("145", "00000");
    m.name = c.box;
    Form2 &d = open(9, m);
    d.DETAIL_ENTER_Click();
    EXPECT_EQ(shared().DetailName, c.detailName);
    EXPECT_EQ(d.DETAIL_NAME->text().toStdString(), c.detailName);
    EXPECT_EQ(shared().MemName[9], c.memName);
  }
}

// The dialog is modal and its width is set in twips; at 6555 twips the memory 2 panel is hidden.
TEST_F(Form2Test, Layout) {
  Form2 &d = open(5);
  EXPECT_TRUE(d.isModal());
  d.setWidthTwips(13440);
  EXPECT_EQ(d.widthTwips(), 13440);
  EXPECT_EQ(d.width(), platform::twipsToPixelsX(13440));
  EXPECT_FALSE(d.DETAIL_FREQ_1_2->parentWidget()->isHidden());
  d.setWidthTwips(6555);
  EXPECT_TRUE(d.DETAIL_FREQ_1_2->parentWidget()->isHidden());
  // Every control of memory 1 lies inside the one-memory width.
  d.show();
  // Lets the shown dialog finish its layout before geometry is read.
  QApplication::processEvents();
  for (QWidget *w : d.DETAIL_NAME->parentWidget()->findChildren<QWidget *>())
    EXPECT_LE(w->mapTo(&d, QPoint(w->width(), 0)).x(), d.width()) << w->objectName().toStdString();
}

} // namespace
} // namespace memedit::test

// runQtTests supplies the QApplication.
int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
