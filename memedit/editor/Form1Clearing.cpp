// Emptying channels from the memory page ("All Clear", "Clear") and moving the table's cursor
// ("Up", "Down"). Nothing here talks to the radio: the next write sends the emptied channels.
// The clearing runs to its end without yielding to events, so no other handler sees a half-
// cleared table.

#include "memedit/core/Form1.h"

#include "memedit/core/SharedState.h"
#include "memedit/editor/GridEditRules.h"
#include "platform/ui/FlexGrid.h"

#include <QProgressBar>
#include <QPushButton>

#include <vector>

namespace memedit {

namespace {

constexpr int kAllClearBarMaximum = 100;
constexpr int kRowsPerBarStep = 16;

// Puts back the cursor row and selection end with columns 1 to 12 selected, and shows the
// selection again.
void restoreSelection(Form1 &f, int row, int rowSel) {
  f.MSFlexGrid1->setRow(row);
  f.MSFlexGrid1->setRowSel(rowSel);
  f.MSFlexGrid1->setCol(kColName);
  f.MSFlexGrid1->setColSel(kColFreq);
  f.MSFlexGrid1->setHighLight(1);
}

} // namespace

void Form1::ALL_Reset_Click() {
  if (TusinState != 0)
    return;
  ProgressBar1->setMaximum(kAllClearBarMaximum);
  ALL_Reset->setEnabled(false);
  MSFlexGrid1->setRedraw(false);
  MSFlexGrid1->setHighLight(0);
  const int row = MSFlexGrid1->row();
  const int rowSel = MSFlexGrid1->rowSel();
  // The bar follows the rows, but painting it a hundred times would take far longer than the
  // clearing itself, which is over in a few milliseconds: it is painted once, at the end.
  ProgressBar1->setUpdatesEnabled(false);
  for (int r = kFirstBankRow; r < kFirstBugRow; ++r) {
    if (!isClearableRow(r))
      continue;
    emptyRow(r);
    ProgressBar1->setValue(r / kRowsPerBarStep);
  }
  restoreSelection(*this, row, rowSel);
  ALL_Reset->setEnabled(true);
  ProgressBar1->setValue(0);
  ProgressBar1->setUpdatesEnabled(true);
  MSFlexGrid1->setRedraw(true);
}

void Form1::Clear_Botton_Click() {
  if (TusinState != 0)
    return;
  MSFlexGrid1->setHighLight(0);
  MSFlexGrid1->setRedraw(false);
  const int row = MSFlexGrid1->row();
  const int rowSel = MSFlexGrid1->rowSel();
  const auto range = clearButtonRange(row, rowSel);
  if (!range) {
    MSFlexGrid1->setRedraw(true);
    MSFlexGrid1->setHighLight(1);
    return;
  }
  for (int r = range->first; r <= range->last; ++r)
    if (isClearableRow(r))
      emptyRow(r);
  restoreSelection(*this, row, rowSel);
  MSFlexGrid1->setRedraw(true);
}

void Form1::LIST_SET_Click(int Index) {
  if (TusinState != 0)
    return;
  const int top = MSFlexGrid1->topRow();
  const CursorMove move = listSetMove(Index, MSFlexGrid1->row(), top);
  MSFlexGrid1->setRow(move.row);
  if (move.topRow != top)
    MSFlexGrid1->setTopRow(move.topRow);
  MSFlexGrid1->setRowSel(move.row);
  MSFlexGrid1->setCol(kColName);
  MSFlexGrid1->setColSel(kColFreq);
}

std::optional<int> Form1::Fn_VisibleRows(const platform::FlexGrid &grdName) const {
  std::vector<int> heights;
  for (int r = 0; r < grdName.rows(); ++r)
    heights.push_back(grdName.rowHeight(r));
  return visibleRowsOf(heights, grdName.fixedRows(), grdName.heightTwips());
}

} // namespace memedit
