// The main window after its set-up: channel table, default rows, menus and progress controls.

#include "form1_test_support.h"

#include "memedit/core/ChannelLayout.h"
#include "platform/ui/FlexGrid.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

namespace memedit::test {
namespace {

using StartupTest = FormTest;

// Index = row − 1. Rows 1–1000 are ten banks of 100: row 1000 gives 999 / 100 = bank 9, slot 99.
// Rows 1001–1100 are 50 A/B pairs, so row 1100 is "49B". Rows 1101–1300 are 100 Main/Sub pairs,
// whose labels keep a trailing space. Then come PRIO 1301–1400, three CALL rows, PASS 1404–1503,
// TSF 1504–1603 and BUG 1604–1623.
TEST_F(StartupTest, RowLabelsFollowTheFixedLayout) {
  Form1 &f = makeForm();
  const std::vector<std::pair<int, const char *>> labels = {
      {1, "Bank000-0"},      {100, "Bank000-99"},    {101, "Bank001-0"},  {1000, "Bank009-99"},
      {1001, "PRG - 0A"},    {1002, "PRG - 0B"},     {1100, "PRG - 49B"}, {1101, "Dual0(Main) "},
      {1102, "Dual0(Sub) "}, {1300, "Dual99(Sub) "}, {1301, "PRIO - 0"},  {1400, "PRIO - 99"},
      {1401, "CALL-VHF"},    {1402, "CALL-UHF"},     {1403, "CALL-1.2"},  {1404, "PASS - 0"},
      {1503, "PASS - 99"},   {1504, "TSF - 0"},      {1603, "TSF - 99"},  {1604, "BUG - 0"},
      {1623, "BUG - 19"},
  };
  for (const auto &[row, label] : labels)
    EXPECT_EQ(f.MSFlexGrid1->textMatrix(row, 0), QString::fromUtf8(label)) << "row " << row;
}

// 1624 rows = one heading row + 1623 channels (1000 + 100 + 200 + 100 + 3 + 100 + 100 + 20).
TEST_F(StartupTest, TableHasItsColumnsHeadingsAndWidths) {
  Form1 &f = makeForm();
  platform::FlexGrid &g = *f.MSFlexGrid1;
  EXPECT_EQ(g.rows(), 1624);
  EXPECT_EQ(g.cols(), 13);
  EXPECT_EQ(g.fixedRows(), 1);
  EXPECT_EQ(g.fixedCols(), 1);
  // Headings are compared as the grid shows them, spelling included.
  const QStringList headings = {"",           "Freqency", "mode",    "step", "Carrier",
                                "Tone/DCS",   "Tx-tone",  "Rx-tone", "DCS",  "Shift",
                                "Shift-Freq", "Skip",     "Name"};
  // Minimum widths in twips, one for each of the 13 columns.
  const int widths[] = {1200, 1350, 550, 700, 1, 800, 800, 800, 600, 600, 1000, 550, 3000};
  // The laid-out widths are the least a column gets; a column widens where its texts need it
  // (column_width_test), but the carrier column stays 1 twip wide.
  for (int c = 0; c < 13; ++c) {
    EXPECT_EQ(g.textMatrix(0, c), headings[c]) << "column " << c;
    EXPECT_GE(g.colWidth(c), widths[c]) << "column " << c;
  }
  EXPECT_EQ(g.colWidth(4), 1);
}

// The three CALL rows and the 20 BUG rows start in use. Shared arrays are indexed by row − 1, so
// row 1623 (BUG-19) is element 1622.
TEST_F(StartupTest, CallAndBugRowsHoldTheirDefaults) {
  Form1 &f = makeForm();
  const SharedState &s = shared();
  const QStringList bug19 = {"321.13500MHz", "FM",  "5KHz", "2300Hz",   "None", "88.5Hz",
                             "88.5Hz",       "023", "Off",  "0.000MHz", "",     ""};
  for (int c = 1; c <= 12; ++c)
    EXPECT_EQ(f.MSFlexGrid1->textMatrix(1623, c), bug19[c - 1]) << "column " << c;
  EXPECT_EQ(f.MSFlexGrid1->textMatrix(1401, 1), "145.00000MHz");
  EXPECT_EQ(f.MSFlexGrid1->textMatrix(1402, 1), "433.00000MHz");
  EXPECT_EQ(f.MSFlexGrid1->textMatrix(1403, 1), "1295.00000MHz");
  EXPECT_EQ(f.MSFlexGrid1->textMatrix(1604, 1), "398.60500MHz");
  for (int row : {1401, 1402, 1403, 1604, 1613, 1623}) {
    const int c = row - 1;
    EXPECT_EQ(s.MemUsed[c], 1) << row;
    // The in-use default rows take carrier index 20, unlike the 28 that empty channels get.
    EXPECT_EQ(s.CarrierIdx[c], 20) << row;
    EXPECT_EQ(s.TxToneIdx[c], 8) << row;
    EXPECT_EQ(s.StepIdx[c], 0) << row;
  }
}

TEST_F(StartupTest, OtherChannelsStartEmptyWithStartValues) {
  // Values left behind by an earlier window must not survive the set-up.
  shared().MemUsed[0] = 1;
  // Element 1403 is row 1404 (PASS-0), one of the rows checked below. MemUsed[0] is row 1.
  shared().CarrierIdx[1402 + 1] = 3;
  shared().MemName[5] = "OLD";
  Form1 &f = makeForm();
  const SharedState &s = shared();
  for (int row : {1, 500, 1101, 1102, 1400, 1404, 1603}) {
    const int c = row - 1;
    for (int col = 1; col <= 12; ++col)
      EXPECT_TRUE(f.MSFlexGrid1->textMatrix(row, col).isEmpty()) << row << "," << col;
    EXPECT_EQ(s.MemUsed[c], 0) << row;
    // Every empty channel starts on carrier index 28, tone index 8, and DCS and step index 0.
    EXPECT_EQ(s.CarrierIdx[c], 28) << row;
    EXPECT_EQ(s.TxToneIdx[c], 8) << row;
    EXPECT_EQ(s.RxToneIdx[c], 8) << row;
    EXPECT_EQ(s.DcsIdx[c], 0) << row;
    EXPECT_EQ(s.StepIdx[c], 0) << row;
  }
  // MemName[5] (row 6) is checked on its own, since row 6 is not in the list above.
  EXPECT_TRUE(s.MemName[5].empty());
}

// After set-up the cursor sits on row 1 with col 12 and colSel 1, no transfer is running and no
// abort is pending.
TEST_F(StartupTest, WindowEndsItsSetUpIdleOnRowOne) {
  Form1 &f = makeForm();
  EXPECT_EQ(f.MSFlexGrid1->row(), 1);
  EXPECT_EQ(f.MSFlexGrid1->rowSel(), 1);
  EXPECT_EQ(f.MSFlexGrid1->col(), 12);
  EXPECT_EQ(f.MSFlexGrid1->colSel(), 1);
  EXPECT_EQ(f.TusinState, 0);
  EXPECT_EQ(f.AbortFlag, 0);
  EXPECT_EQ(f.CurLanguage, kLanguageEnglish);
  EXPECT_EQ(f.CurTab, 0);
  // The identification command is ten bytes ending in a carriage return.
  EXPECT_EQ(f.IdCommand, Bytes({'Q', 'X', '~', 'Q', 'Z', '-', 'K', '3', 'E', 13}));
  // Bank indexes 0–9 are mapped and 10 is not, matching the ten banks of 100 rows.
  EXPECT_EQ(f.BankMap[9], 9);
  EXPECT_EQ(f.BankMap[10], kNoBank);
  // The temporary folder has no state file, so the port is COM1.
  EXPECT_EQ(shared().ComPortNo, 1);
  EXPECT_EQ(f.Progress->text(), "0%");
  EXPECT_EQ(f.ProgressBar1->value(), 0);
  EXPECT_EQ(f.READ_Botton->text(), "Memory Read");
  EXPECT_EQ(f.WRITE_Botton->text(), "Memory Write");
  EXPECT_EQ(f.MEM_ONE_READ->text(), "One Memory Read");
  EXPECT_EQ(f.MEM_ONE_WRITE->text(), "One Memory Write");
}

// Items are indexed 1 to 16 and, with no state file, none is ticked.
TEST_F(StartupTest, ComPortMenuHoldsSixteenUncheckedItems) {
  Form1 &f = makeForm();
  EXPECT_EQ(f.MenuComPort->title(), "COMPort(&C)");
  ASSERT_EQ(f.MenuComPort->actions().size(), 16);
  for (int n = 1; n <= 16; ++n) {
    EXPECT_EQ(f.MenuSetCom[n]->text(), QStringLiteral("COM%1").arg(n));
    EXPECT_FALSE(f.MenuSetCom[n]->isChecked()) << n;
  }
}

// The percentage box shows progress only: a digit, Backspace and Delete all leave "0%".
TEST_F(StartupTest, TypingIntoThePercentageBoxChangesNothing) {
  Form1 &f = makeForm();
  f.Progress->setFocus();
  for (int key : {Qt::Key_5, Qt::Key_Backspace, Qt::Key_Delete}) {
    // Only the digit key carries text, so Backspace and Delete are tested as bare keys.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_5 ? "5" : "");
    QCoreApplication::sendEvent(f.Progress, &press);
  }
  EXPECT_EQ(f.Progress->text(), "0%");
}

} // namespace
} // namespace memedit::test

// runQtTests supplies the QApplication.
int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
