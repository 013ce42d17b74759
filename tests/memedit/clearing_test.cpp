// "All Clear", "Clear", "Up" and "Down" on the memory page, and Fn_VisibleRows.

#include "detail_edit_support.h"

#include "platform/ui/Twips.h"

#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace memedit::test {
namespace {

// Fills the grid with one channel and then checks row by row which rows a button emptied; CALL
// rows are skipped everywhere because fillTable never writes them.
class ClearingTest : public DetailEditTest {
protected:
  // Every row but the CALL rows holds a channel.
  void fillTable() {
    for (int row = 1; row <= kLastRow; ++row)
      if (!isCallRow(row))
        showInRow(row, channel);
  }
  // `what` names the range in failure messages, so a bad row shows which part of the check it
  // belongs to.
  void expectRows(int first, int last, bool emptied, const char *what) {
    for (int row = first; row <= last; ++row) {
      if (isCallRow(row))
        continue;
      if (emptied)
        EXPECT_EQ(rowOf(row), emptyRow) << what << ": row " << row;
      else
        EXPECT_EQ(rowOf(row), channel) << what << ": row " << row;
    }
  }
  const ChannelRow channel = tableChannel("145.00000MHz", "A①");
  // A cleared row has every index at zero, unlike a default ChannelRow, whose carrierIdx is 28 and
  // txToneIdx 8.
  const ChannelRow emptyRow{{}, 0, 0, 0, 0, 0, 0, ""};
};

TEST_F(ClearingTest, AllClearKeepsTheCallAndBugRows) {
  fillTable();
  // Keeps the CALL rows as they were, so the test can show that All Clear leaves them untouched.
  std::vector<ChannelRow> calls;
  for (int row = kFirstCallRow; row < kFirstPassRow; ++row)
    calls.push_back(rowOf(row));
  const QString label = f->MSFlexGrid1->textMatrix(500, 0);
  int highest = 0;
  // Keeps the peak progress value, so the test can see that the bar reached 100 during the clear
  // and then went back to 0.
  QObject::connect(f->ProgressBar1, &QProgressBar::valueChanged,
                   [&highest](int v) { highest = std::max(highest, v); });
  // The cursor row sits below the selection end; All Clear must restore both, along with the
  // column selection and highlight.
  f->MSFlexGrid1->setRow(30);
  f->MSFlexGrid1->setRowSel(20);
  f->ALL_Reset->click();
  // Every row before the first BUG row is emptied, while the BUG rows keep their channel.
  expectRows(1, kFirstBugRow - 1, true, "cleared");
  expectRows(kFirstBugRow, kLastRow, false, "bug-detector");
  for (int row = kFirstCallRow; row < kFirstPassRow; ++row)
    EXPECT_EQ(rowOf(row), calls[static_cast<std::size_t>(row - kFirstCallRow)]);
  EXPECT_EQ(f->MSFlexGrid1->textMatrix(500, 0), label);
  EXPECT_EQ(highest, 100);
  EXPECT_EQ(f->ProgressBar1->value(), 0);
  EXPECT_EQ(f->ProgressBar1->maximum(), 100);
  EXPECT_TRUE(f->ALL_Reset->isEnabled());
  EXPECT_EQ(f->MSFlexGrid1->row(), 30);
  EXPECT_EQ(f->MSFlexGrid1->rowSel(), 20);
  EXPECT_EQ(f->MSFlexGrid1->col(), kColName);
  EXPECT_EQ(f->MSFlexGrid1->colSel(), kColFreq);
  EXPECT_EQ(f->MSFlexGrid1->highLight(), 1);
  EXPECT_TRUE(f->MSFlexGrid1->redraw());
  EXPECT_TRUE(dialogs->boxes.empty());
}

TEST_F(ClearingTest, ClearEmptiesTheSelection) {
  // first > last, as in 0 and -1, means nothing is emptied. 1402 is a CALL row and 1610 a BUG row,
  // so both clear nothing. 1600 to 1610 empties only 1600 to 1603, because BUG rows start at 1604.
  // 30 to 20 empties 20 to 30, whichever end the cursor is on.
  const struct {
    int row, rowSel;
    int first, last; // emptied, CALL rows excepted
  } cases[] = {{1402, 1402, 0, -1},      {1610, 1610, 0, -1}, {1395, 1410, 1395, 1410},
               {1600, 1610, 1600, 1603}, {1605, 1615, 0, -1}, {30, 20, 20, 30},
               {1402, 1310, 1310, 1402}, {7, 7, 7, 7}};
  for (const auto &c : cases) {
    // Refilling before each case keeps one case's clearing from showing in the next.
    fillTable();
    f->MSFlexGrid1->setRow(c.row);
    f->MSFlexGrid1->setRowSel(c.rowSel);
    f->Clear_Botton->click();
    for (int row = 1; row <= kLastRow; ++row) {
      if (isCallRow(row))
        continue;
      const bool emptied = row >= c.first && row <= c.last;
      EXPECT_EQ(rowOf(row), emptied ? emptyRow : channel)
          << c.row << " to " << c.rowSel << ": row " << row;
    }
    EXPECT_EQ(f->MSFlexGrid1->row(), c.row);
    EXPECT_EQ(f->MSFlexGrid1->rowSel(), c.rowSel);
    EXPECT_EQ(f->MSFlexGrid1->highLight(), 1);
    EXPECT_TRUE(f->MSFlexGrid1->redraw());
  }
}

// A nonzero TusinState stands for a transfer that is still running; Clear, All Clear and Down must
// then change neither the rows nor the cursor.
TEST_F(ClearingTest, NothingDuringATransfer) {
  fillTable();
  f->TusinState = 3;
  f->MSFlexGrid1->setRow(5);
  f->MSFlexGrid1->setRowSel(10);
  f->Clear_Botton->click();
  f->ALL_Reset->click();
  f->LIST_SET[1]->click();
  EXPECT_EQ(f->MSFlexGrid1->row(), 5);
  expectRows(1, 20, false, "kept");
  // Resets the state so that the rest of the test sees no transfer.
  f->TusinState = 0;
}

TEST_F(ClearingTest, UpAndDownMoveTheCursorAndKeepItInView) {
  // The window has to be shown and sized so that the grid has a real number of visible rows for
  // the scrolling checks.
  f->show();
  f->resize(1100, 700);
  QApplication::processEvents();
  f->MSFlexGrid1->setRow(1622);
  f->LIST_SET[1]->click();
  // Down from 1622 reaches 1623, the last row; a second Down stays there and collapses the
  // selection onto it.
  EXPECT_EQ(f->MSFlexGrid1->row(), 1623);
  f->LIST_SET[1]->click();
  EXPECT_EQ(f->MSFlexGrid1->row(), 1623);
  EXPECT_EQ(f->MSFlexGrid1->rowSel(), 1623);
  EXPECT_EQ(f->MSFlexGrid1->col(), kColName);
  EXPECT_EQ(f->MSFlexGrid1->colSel(), kColFreq);

  f->MSFlexGrid1->setTopRow(100);
  ASSERT_EQ(f->MSFlexGrid1->topRow(), 100);
  f->MSFlexGrid1->setRow(125);
  f->LIST_SET[1]->click();
  EXPECT_EQ(f->MSFlexGrid1->row(), 126);
  // Moving down to 126 scrolls the top row by one, to 101, so the cursor stays in view at this
  // window size.
  EXPECT_EQ(f->MSFlexGrid1->topRow(), 101);

  f->MSFlexGrid1->setTopRow(50);
  f->MSFlexGrid1->setRow(51);
  f->LIST_SET[0]->click();
  EXPECT_EQ(f->MSFlexGrid1->row(), 50);
  // Up from 51 to 50, with the top row at 50, scrolls the top row back by one to 49.
  EXPECT_EQ(f->MSFlexGrid1->topRow(), 49);
  f->MSFlexGrid1->setRow(1);
  // Up on row 1 goes nowhere.
  f->LIST_SET[0]->click();
  EXPECT_EQ(f->MSFlexGrid1->row(), 1);
}

TEST_F(ClearingTest, TusinEndEnablesTheButtons) {
  for (QPushButton *b : {f->ALL_Reset, f->Clear_Botton, f->LIST_SET[0], f->LIST_SET[1]}) {
    b->setEnabled(false);
  }
  f->TusinEnd();
  for (QPushButton *b : {f->ALL_Reset, f->Clear_Botton, f->LIST_SET[0], f->LIST_SET[1]})
    EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_EQ(f->ALL_Reset->text(), "All Clear");
  EXPECT_EQ(f->Clear_Botton->text(), "Clear");
  EXPECT_EQ(f->LIST_SET[0]->text(), "Up");
  EXPECT_EQ(f->LIST_SET[1]->text(), "Down");
}

TEST_F(ClearingTest, VisibleRows) {
  platform::FlexGrid grid;
  grid.setRows(21);
  grid.setFixedRows(1);
  for (int r = 0; r < 21; ++r)
    grid.setRowHeight(r, 240);
  // The height holds 10.5 rows of 240 twips; the count returned here is 8, and once the grid is
  // tall enough for every row it is the full 21.
  grid.resize(200, platform::twipsToPixelsY(2520)); // 10.5 rows
  EXPECT_EQ(f->Fn_VisibleRows(grid), 8);
  grid.resize(200, platform::twipsToPixelsY(6000));
  EXPECT_EQ(f->Fn_VisibleRows(grid), 21);
  // With no rows there is nothing to count, and the result is nullopt rather than zero.
  grid.setRows(0);
  EXPECT_EQ(f->Fn_VisibleRows(grid), std::nullopt);
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
