// Editing a row through the detail dialog: which rows open it and how, what OK and Cancel do
// to the table, the PASS overlap refusal, and the Delete key.

#include "detail_edit_support.h"

#include "memedit/core/ValueTables.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace memedit::test {
namespace {

// The press goes through sendEvent, so the grid has handled it when the call returns. No key
// release follows it.
void pressKey(QWidget *w, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, qtKey, mods);
  QApplication::sendEvent(w, &press);
}

// Each frequency in the dialog is split over two text boxes, MHz and decimals. For example,
// 433.50000 MHz opens as "433" and "50000". This fills one such pair, either Main or Sub.
void setFrequency(platform::TextBox *mhz, platform::TextBox *decimals, const char *m,
                  const char *d) {
  mhz->setText(QString::fromUtf8(m));
  decimals->setText(QString::fromUtf8(d));
}

// Every numeric field is zero, and both the cells and the name are empty. An emptied row must
// match this in full, stored list indexes included, not only in its visible cells.
ChannelRow emptyChannel() {
  ChannelRow ch{{}, 0, 0, 0, 0, 0, 0, ""};
  return ch;
}

using OpeningTest = DetailEditTest;

// Double-clicking the Sub row 1108 opens the wide pair dialog for Main row 1107, with both
// frequency pairs filled. The grid cursor moves onto the Main row.
TEST_F(OpeningTest, SubRowOpensItsPairFromTheMainRow) {
  showInRow(1107, tableChannel("145.00000MHz", "M"));
  showInRow(1108, tableChannel("433.50000MHz", "S"));
  const bool opened = openRow(1108, [this](Form2 &d) {
    EXPECT_EQ(d.widthTwips(), 13440);
    EXPECT_EQ(d.width(), platform::twipsToPixelsX(13440));
    EXPECT_EQ(d.DETAIL_ENTER->x(), platform::twipsToPixelsX(120));
    EXPECT_EQ(d.DETAIL_CANCEL->x(), platform::twipsToPixelsX(5040));
    EXPECT_EQ(d.Label2->text(), f->MSFlexGrid1->textMatrix(1107, 0));
    EXPECT_EQ(d.Label3->text(), f->MSFlexGrid1->textMatrix(1108, 0));
    EXPECT_EQ(d.DETAIL_FREQ_1->text(), "145");
    EXPECT_EQ(d.DETAIL_FREQ_1_2->text(), "433");
    EXPECT_EQ(d.DETAIL_FREQ_2_2->text(), "50000");
    // Both the Main and the Sub mode groups get the same enabling here: entries 0 and 2 are
    // enabled, entries 1 and 3 are not.
    for (const auto *modes : {&d.DETAIL_MODE, &d.DETAIL_MODE_2}) {
      EXPECT_TRUE((*modes)[0]->isEnabled());
      EXPECT_FALSE((*modes)[1]->isEnabled());
      EXPECT_TRUE((*modes)[2]->isEnabled());
      EXPECT_FALSE((*modes)[3]->isEnabled());
    }
    // Both shared indexes hold the row number minus one: row 1107 gives 1106. This row-minus-one
    // rule holds for every index in these tests.
    EXPECT_EQ(shared().EditIndex, 1106);
    EXPECT_EQ(shared().DetailIndex, 1106);
    d.reject();
  });
  EXPECT_TRUE(opened);
  EXPECT_EQ(f->MSFlexGrid1->row(), 1107);
}

// Each of these rows opens the narrow single-memory dialog with the Sub panel hidden. Whether mode
// entries 1 and 3 can be picked depends on the row: only row 1402 disables them.
TEST_F(OpeningTest, OneMemoryDialogs) {
  const struct {
    int row;
    bool amWfm;
  } cases[] = {{1402, false}, {1306, true}, {5, true}, {1404, true}};
  for (const auto &c : cases) {
    // The lambda takes the case by reference, so each opening checks the modes of its own row.
    const bool opened = openRow(c.row, [&c](Form2 &d) {
      EXPECT_EQ(d.widthTwips(), 6555);
      EXPECT_TRUE(d.DETAIL_FREQ_1_2->parentWidget()->isHidden());
      EXPECT_EQ(d.DETAIL_MODE[1]->isEnabled(), c.amWfm);
      EXPECT_EQ(d.DETAIL_MODE[3]->isEnabled(), c.amWfm);
      d.reject();
    });
    EXPECT_TRUE(opened) << c.row;
  }
}

// The dialog is filled both from the row's cells and from its stored indexes. The frequency is
// split at the point, and the 10.000MHz offset becomes "10" and "000". Tone type "Train" checks
// PALSE_TYPE[5] and sets DetailToneType to 5. Each combo shows the row's stored index.
TEST_F(OpeningTest, FillFromTheRowAndItsArrays) {
  ChannelRow ch = tableChannel("1295.12345MHz", "A:3~");
  ch.cells[kColShiftFreq] = "10.000MHz";
  ch.cells[kColToneType] = "Train";
  showInRow(40, ch);
  // The shared step index is zeroed first, so the check inside the dialog shows that opening set
  // it to the row's stored step, 4.
  shared().DetailStepIdx = 0;
  openRow(40, [](Form2 &d) {
    EXPECT_EQ(d.Label2->text(), "Bank000-39");
    EXPECT_EQ(d.DETAIL_FREQ_1->text(), "1295");
    EXPECT_EQ(d.DETAIL_FREQ_2->text(), "12345");
    EXPECT_TRUE(d.DETAIL_MODE[2]->isChecked());
    EXPECT_TRUE(d.DETAIL_STEP[4]->isChecked());
    EXPECT_EQ(shared().DetailStepIdx, 4);
    EXPECT_TRUE(d.PALSE_TYPE[5]->isChecked());
    EXPECT_EQ(shared().DetailToneType, 5);
    EXPECT_EQ(d.TRAIN_COMBO->currentIndex(), 3);
    EXPECT_EQ(d.TX_TONE_COMBO->currentIndex(), 10);
    EXPECT_EQ(d.RX_TONE_COMBO->currentIndex(), 12);
    EXPECT_EQ(d.DCS_COMBO->currentIndex(), 20);
    EXPECT_TRUE(d.DETAIL_SHIFT[1]->isChecked());
    EXPECT_EQ(d.DETAIL_SHIFT_FREQ_1->text(), "10");
    EXPECT_EQ(d.DETAIL_SHIFT_FREQ_2->text(), "000");
    EXPECT_TRUE(d.DETAIL_SKIP->isChecked());
    EXPECT_EQ(d.DETAIL_NAME->text(), "A:3~");
    d.reject();
  });
  // After a Delete an empty row opens with index 0 in every list.
  f->MSFlexGrid1->setRow(40);
  // The Delete key empties row 40, so the second opening starts from a cleared row.
  pressKey(f->MSFlexGrid1, Qt::Key_Delete);
  openRow(40, [](Form2 &d) {
    EXPECT_EQ(d.DETAIL_FREQ_1->text(), "");
    EXPECT_TRUE(d.DETAIL_MODE[0]->isChecked());
    EXPECT_TRUE(d.PALSE_TYPE[0]->isChecked());
    EXPECT_TRUE(d.DETAIL_SHIFT[0]->isChecked());
    EXPECT_EQ(d.DETAIL_SHIFT_FREQ_1->text(), "");
    EXPECT_FALSE(d.DETAIL_SKIP->isChecked());
    EXPECT_EQ(d.TX_TONE_COMBO->currentText(), "67.0Hz");
    EXPECT_EQ(d.DCS_COMBO->currentText(), "023");
    EXPECT_EQ(d.TRAIN_COMBO->currentText(), "300Hz");
    EXPECT_TRUE(d.DETAIL_STEP[0]->isChecked());
    d.reject();
  });
}

// Row 1610 is refused: no dialog opens, yet EditIndex is still set to 1609. A TusinState of 3 or a
// non-zero GridBusy also blocks opening. Each flag is put back before the next case, so each case
// tests only one cause.
TEST_F(OpeningTest, IgnoredOpenings) {
  EXPECT_FALSE(openRow(1610));
  EXPECT_EQ(shared().EditIndex, 1609);
  f->TusinState = 3;
  EXPECT_FALSE(openRow(20));
  EXPECT_EQ(shared().EditIndex, 19);
  f->TusinState = 0;
  shared().GridBusy = 1;
  EXPECT_FALSE(openRow(20));
  shared().GridBusy = 0;
}

// Return opens the dialog like a double-click does. OK then keeps the untouched decimals, so "146"
// is stored as "146.00000MHz". The keypad Enter key is blocked just like a double-click when
// TusinState is 3.
TEST_F(OpeningTest, EnterActsAsADoubleClick) {
  showInRow(12, tableChannel("145.00000MHz"));
  f->MSFlexGrid1->setRow(12);
  const bool opened = openCurrentRow([this] { pressKey(f->MSFlexGrid1, Qt::Key_Return); },
                                     [](Form2 &d) {
                                       d.DETAIL_FREQ_1->setText("146");
                                       d.DETAIL_ENTER->click();
                                     });
  EXPECT_TRUE(opened);
  EXPECT_EQ(rowOf(12).cells[kColFreq], "146.00000MHz");
  f->TusinState = 3;
  EXPECT_FALSE(openCurrentRow([this] { pressKey(f->MSFlexGrid1, Qt::Key_Enter); },
                              [](Form2 &d) { d.reject(); }));
  f->TusinState = 0;
}

using OkCancelTest = DetailEditTest;

// Cancel drops the typed edits, and the close box drops a Clear. Both leave the row equal to what
// was shown. DetailState is back at kDetailNothing and the grid column rests on the name.
TEST_F(OkCancelTest, CancelAndTheCloseBoxChangeNothing) {
  const ChannelRow before = tableChannel("145.00000MHz", "AB");
  showInRow(30, before);
  openRow(30, [](Form2 &d) {
    d.DETAIL_FREQ_1->setText("");
    d.DETAIL_NAME->setText("XYZ");
    d.DETAIL_CANCEL->click();
  });
  EXPECT_EQ(rowOf(30), before);
  openRow(30, [](Form2 &d) {
    d.DETAIL_CLEAR->click();
    d.close();
  });
  EXPECT_EQ(rowOf(30), before);
  EXPECT_EQ(shared().DetailState, kDetailNothing);
  EXPECT_EQ(f->MSFlexGrid1->col(), kColName);
}

// OK rebuilds every cell from the controls. "50" with "125" becomes 50.12500MHz, the decimals
// padded to five digits. "1" with "25" becomes 1.250MHz, the kHz padded to three. An unchecked
// skip leaves an empty cell. Command1[7] appends ":8~" to the name, and memName holds the matching
// symbol. The untouched carrier keeps index 3. Afterwards the shared dialog state is reset, and
// the selection spans from the name column back to the frequency column.
TEST_F(OkCancelTest, OkWritesTheWholeRow) {
  showInRow(30, tableChannel("145.00000MHz", "AB"));
  const QString label = f->MSFlexGrid1->textMatrix(30, 0);
  openRow(30, [](Form2 &d) {
    setFrequency(d.DETAIL_FREQ_1, d.DETAIL_FREQ_2, "50", "125");
    d.DETAIL_MODE[1]->setChecked(true);
    d.DETAIL_STEP[15]->click();
    d.PALSE_TYPE[4]->setChecked(true);
    d.TX_TONE_COMBO->setCurrentIndex(0);
    d.RX_TONE_COMBO->setCurrentIndex(38);
    d.DCS_COMBO->setCurrentIndex(103);
    d.DETAIL_SHIFT[2]->setChecked(true);
    d.DETAIL_SHIFT_FREQ_1->setText("1");
    d.DETAIL_SHIFT_FREQ_2->setText("25");
    d.DETAIL_SKIP->setChecked(false);
    d.DETAIL_NAME->setText("Q");
    d.Command1[7]->click();
    d.DETAIL_ENTER->click();
  });
  const ChannelRow r = rowOf(30);
  const std::array<std::string, kColumnCount> cells = {
      "",    "50.12500MHz", "AM",       "1MHz", CarrierList[3], "DCS", "67.0Hz", "250.3Hz",
      "754", "-",           "1.250MHz", "",     "Q:8~"};
  EXPECT_EQ(r.cells, cells);
  EXPECT_EQ(r.stepIdx, 15);
  EXPECT_EQ(r.txToneIdx, 0);
  EXPECT_EQ(r.rxToneIdx, 38);
  EXPECT_EQ(r.dcsIdx, 103);
  EXPECT_EQ(r.carrierIdx, 3);
  EXPECT_EQ(r.memUsed, 1);
  EXPECT_EQ(r.memName, "Q⑧");
  EXPECT_EQ(f->MSFlexGrid1->textMatrix(30, 0), label);
  EXPECT_EQ(f->MSFlexGrid1->row(), 30);
  EXPECT_EQ(f->MSFlexGrid1->col(), kColName);
  EXPECT_EQ(f->MSFlexGrid1->colSel(), kColFreq);
  EXPECT_EQ(shared().DetailState, kDetailNothing);
  EXPECT_EQ(shared().GridBusy, 0);
  EXPECT_EQ(shared().DetailName, "");
  EXPECT_EQ(shared().DetailStepIdx, 0);
}

// Each half of a pair is accepted or emptied on its own. An empty box empties its half, and Main
// 830 MHz lies in a refused gap. A kept Sub also takes the step and name edits; step 7 shows as
// "25KHz". An emptied half equals emptyChannel(). In every case the cursor ends on the Main row.
TEST_F(OkCancelTest, DualPairCodes) {
  const struct {
    const char *main, *sub;
    bool mainKept, subKept;
  } cases[] = {{"145", "433", true, true},
               {"145", "", true, false},
               {"830", "433", false, true},
               {"", "", false, false}};
  for (const auto &c : cases) {
    // Both rows are refilled before each case, so one case's result cannot carry into the next.
    showInRow(1101, tableChannel("144.00000MHz", "M"));
    showInRow(1102, tableChannel("430.00000MHz", "S"));
    openRow(1101, [&c](Form2 &d) {
      setFrequency(d.DETAIL_FREQ_1, d.DETAIL_FREQ_2, c.main, "00000");
      setFrequency(d.DETAIL_FREQ_1_2, d.DETAIL_FREQ_2_2, c.sub, "00000");
      d.DETAIL_STEP_2[7]->click();
      d.DETAIL_NAME_2->setText(":5~");
      d.DETAIL_ENTER->click();
    });
    const ChannelRow main = rowOf(1101), sub = rowOf(1102);
    if (c.mainKept) {
      EXPECT_EQ(main.cells[kColFreq], std::string(c.main) + ".00000MHz");
      EXPECT_EQ(main.memUsed, 1);
    } else {
      EXPECT_EQ(main, emptyChannel()) << c.main;
    }
    if (c.subKept) {
      EXPECT_EQ(sub.cells[kColFreq], std::string(c.sub) + ".00000MHz");
      EXPECT_EQ(sub.cells[kColStep], "25KHz");
      EXPECT_EQ(sub.stepIdx, 7);
      EXPECT_EQ(sub.cells[kColName], ":5~");
      EXPECT_EQ(sub.memName, "⑤");
      EXPECT_EQ(sub.memUsed, 1);
    } else {
      EXPECT_EQ(sub, emptyChannel()) << c.sub;
    }
    EXPECT_EQ(f->MSFlexGrid1->row(), 1101);
  }
}

// Clear and then OK on a single row empties it completely, stored indexes and in-use flag
// included.
TEST_F(OkCancelTest, SingleRowEmptiedInTheDialogIsEmptyEverywhere) {
  showInRow(30, tableChannel("145.00000MHz", "AB"));
  openRow(30, [](Form2 &d) {
    d.DETAIL_CLEAR->click();
    d.DETAIL_ENTER->click();
  });
  EXPECT_EQ(rowOf(30), emptyChannel());
}

// On a CALL row, Clear disables OK, so the row can only be left through Cancel. The click on the
// disabled button must leave the dialog open, and Cancel restores nothing but the original row.
TEST_F(OkCancelTest, ClearOnACallRowLeavesOnlyCancel) {
  const ChannelRow before = rowOf(1402);
  openRow(1402, [](Form2 &d) {
    d.DETAIL_CLEAR->click();
    EXPECT_FALSE(d.DETAIL_ENTER->isEnabled());
    d.DETAIL_ENTER->click(); // a disabled button does nothing
    EXPECT_TRUE(d.isVisible());
    d.DETAIL_CANCEL->click();
  });
  EXPECT_EQ(rowOf(1402), before);
}

// Carrier index 28 keeps its full-width text across OK. Combos left with no selection (-1) keep
// the row's stored index, as listIndexAtOk does in the rules tests. The row therefore comes back
// unchanged.
TEST_F(OkCancelTest, CarrierTextAndListsWithoutSelectionSurviveOk) {
  ChannelRow ch = tableChannel("145.00000MHz");
  ch.carrierIdx = 28;
  ch.cells[kColCarrier] = CarrierList[28]; // full-width "ＪＲ"
  showInRow(30, ch);
  openRow(30, [](Form2 &d) {
    d.TX_TONE_COMBO->setCurrentIndex(-1);
    d.DCS_COMBO->setCurrentIndex(-1);
    d.DETAIL_ENTER->click();
  });
  EXPECT_EQ(rowOf(30), ch);
}

// Thirty-digit pastes do not overflow. The frequency falls back to 145.00000 MHz and the offset to
// 0.000 MHz.
TEST_F(OkCancelTest, PastedLongDigitStrings) {
  showInRow(30, tableChannel("145.00000MHz"));
  const QString digits(30, QLatin1Char('7'));
  openRow(30, [&digits](Form2 &d) {
    d.DETAIL_FREQ_1->setText(digits);
    d.DETAIL_FREQ_2->setText(digits);
    d.DETAIL_SHIFT_FREQ_1->setText(digits);
    d.DETAIL_SHIFT_FREQ_2->setText(digits);
    d.DETAIL_ENTER->click();
  });
  EXPECT_EQ(rowOf(30).cells[kColFreq], "145.00000MHz");
  EXPECT_EQ(rowOf(30).cells[kColShiftFreq], "0.000MHz");
}

// SetUp puts an in-use channel at 145.12399 MHz in row 1405. An entry in another PASS row that
// comes too near it is refused. In these tests, 145.12345 is refused and 145.12445 is accepted.
class PassOverlapTest : public DetailEditTest {
protected:
  void SetUp() override {
    DetailEditTest::SetUp();
    showInRow(1405, tableChannel("145.12399MHz", "P"));
  }
  // The lambda copies the pointers; they point to string literals, so they remain valid while the
  // dialog runs.
  void enter(int row, const char *mhz, const char *decimals, const char *name = "NEW") {
    openRow(row, [=](Form2 &d) {
      setFrequency(d.DETAIL_FREQ_1, d.DETAIL_FREQ_2, mhz, decimals);
      d.DETAIL_NAME->setText(name);
      d.DETAIL_ENTER->click();
    });
  }
};

// A refusal shows one OK-only box and writes nothing. The row stays as it was, with MemUsed and
// MemName of index 1409 (row 1410) still empty. The PassOverlap flag and GridBusy are both back at
// 0.
TEST_F(PassOverlapTest, RefusedEntryLeavesAnEmptyRowEmpty) {
  const ChannelRow before = rowOf(1410);
  enter(1410, "145", "12345");
  ASSERT_EQ(dialogs->boxes.size(), 1u);
  EXPECT_EQ(dialogs->boxes[0].text, "Overlaps in Frequency");
  EXPECT_EQ(dialogs->boxes[0].title, " Error");
  EXPECT_EQ(dialogs->boxes[0].buttons, platform::vbOKOnly);
  EXPECT_EQ(rowOf(1410), before);
  EXPECT_EQ(shared().MemUsed[1409], 0);
  EXPECT_EQ(shared().MemName[1409], "");
  EXPECT_EQ(f->PassOverlap, 0);
  EXPECT_EQ(shared().GridBusy, 0);
}

// A channel that already occupied the row is kept whole after the refusal; it is not emptied.
TEST_F(PassOverlapTest, RefusedEntryLeavesAChannelAsItWas) {
  const ChannelRow held = tableChannel("440.00000MHz", "OLD");
  showInRow(1420, held);
  enter(1420, "145", "12345");
  EXPECT_EQ(dialogs->boxes.size(), 1u);
  EXPECT_EQ(rowOf(1420), held);
}

// With row 1405's in-use flag cleared, its frequency no longer counts, so 145.12345 MHz is
// accepted in row 1411. No box is shown for any of the three entries.
TEST_F(PassOverlapTest, AcceptedWhenNoOtherPassRowInUseOverlaps) {
  enter(1410, "145", "12445");
  EXPECT_EQ(rowOf(1410).cells[kColFreq], "145.12445MHz");
  shared().MemUsed[1404] = 0; // row 1405 no longer in use
  enter(1411, "145", "12345");
  EXPECT_EQ(rowOf(1411).cells[kColFreq], "145.12345MHz");
  // A PASS row edited without changing its frequency does not overlap itself.
  enter(1410, "145", "12445", "SAME");
  EXPECT_EQ(rowOf(1410).cells[kColName], "SAME");
  EXPECT_TRUE(dialogs->boxes.empty());
}

using DeleteKeyTest = DetailEditTest;

// Delete empties the selected rows except the CALL rows, and with no modifier it empties nothing.
// With the cursor on CALL row 1402, or on row 1610 alone, nothing changes. Shift on 1310 to 1450
// empties the whole span. Control on 1600 to 1610 empties only rows 1600 to 1603. The cursor and
// the selection stay where they were.
TEST_F(DeleteKeyTest, EmptiesTheSelectedRowsButCallAndBugRows) {
  const ChannelRow ch = tableChannel("145.00000MHz", "X");
  const auto fill = [&] {
    for (int row = 1300; row <= 1623; ++row)
      if (!isCallRow(row))
        showInRow(row, ch);
  };
  const struct {
    int row, rowSel;
    int first, last; // emptied rows, CALL rows excepted
    Qt::KeyboardModifiers mods;
  } cases[] = {{1402, 1310, 0, -1, Qt::NoModifier},
               {1310, 1450, 1310, 1450, Qt::ShiftModifier},
               {1600, 1610, 1600, 1603, Qt::ControlModifier},
               {1610, 1610, 0, -1, Qt::NoModifier}};
  for (const auto &c : cases) {
    fill();
    // A copy of the CALL row is taken before each Delete, to show that no case ever touches it.
    const ChannelRow call = rowOf(1402);
    f->MSFlexGrid1->setRow(c.row);
    f->MSFlexGrid1->setRowSel(c.rowSel);
    pressKey(f->MSFlexGrid1, Qt::Key_Delete, c.mods);
    for (int row = 1300; row <= 1623; ++row) {
      if (isCallRow(row))
        continue;
      const bool emptied = row >= c.first && row <= c.last;
      EXPECT_EQ(rowOf(row), emptied ? emptyChannel() : ch) << c.row << ": row " << row;
    }
    EXPECT_EQ(rowOf(1402), call);
    EXPECT_EQ(f->MSFlexGrid1->row(), c.row);
    EXPECT_EQ(f->MSFlexGrid1->rowSel(), c.rowSel);
  }
}

// Delete is ignored while TusinState is 3. Backspace and Insert are ignored at any time.
TEST_F(DeleteKeyTest, NothingDuringATransferAndOtherKeysDoNothing) {
  const ChannelRow ch = tableChannel("145.00000MHz", "X");
  showInRow(5, ch);
  f->MSFlexGrid1->setRow(5);
  f->TusinState = 3;
  pressKey(f->MSFlexGrid1, Qt::Key_Delete);
  f->TusinState = 0;
  pressKey(f->MSFlexGrid1, Qt::Key_Backspace);
  pressKey(f->MSFlexGrid1, Qt::Key_Insert);
  EXPECT_EQ(rowOf(5), ch);
}

} // namespace
} // namespace memedit::test

// QApplication is needed because the tests drive real widgets and modal dialogs.
int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
