// The channel table's keys and the detail dialog: a double-click or Enter opens "Memory
// Setting" for the row (both rows of a Dual pair), the write-back applies what its OK left in
// the detail record, and Delete empties the selected rows.

#include "memedit/core/Form1.h"

#include "memedit/core/SharedState.h"
#include "memedit/editor/DetailRecord.h"
#include "memedit/editor/Form2.h"
#include "memedit/editor/GridEditRules.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Twips.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace memedit {

namespace {

// These are the key codes the table's KeyDown handler acts on. tableKeyCode maps Return and keypad
// Enter to the first and Delete to the second, and every other key to 0, which MSFlexGrid1_KeyDown
// ignores.
constexpr int kKeyEnter = 13;
constexpr int kKeyDelete = 46;

// Form2 places memory 2 one single width to the right and shows it only when its whole column
// fits, so only the wider value shows it.
constexpr int kSingleDialogTwips = 6555;
constexpr int kDualDialogTwips = 13440;
constexpr int kEnterLeftTwips = 120;
constexpr int kCancelLeftTwips = 5040;
constexpr int kDialogBelowTopTwips = 1000;
// Indices of the mode options that are disabled for Dual and CALL channels.
constexpr int kOptionAm = 1;
constexpr int kOptionWfm = 3;

// The dialog's memory `memory` from the table's row.
void fillDialogFromRow(Form1 &f, Form2 &dialog, int memory, int row) {
  // The tone type goes to DetailToneType for memory 0 and to DetailToneType2 for memory 1.
  const MemoryControls values = memoryControlsFromRow(f.channelOfRow(row));
  QLabel *label = memory == 0 ? dialog.Label2 : dialog.Label3;
  label->setText(f.MSFlexGrid1->textMatrix(row, kColLabel));
  dialog.fillMemory(memory, values);
  std::uint8_t &toneType = memory == 0 ? shared().DetailToneType : shared().DetailToneType2;
  toneType = static_cast<std::uint8_t>(values.toneType);
}

// The table's key codes of the keys the table reacts to.
int tableKeyCode(int qtKey) {
  switch (qtKey) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    return kKeyEnter;
  case Qt::Key_Delete:
    return kKeyDelete;
  default:
    return 0;
  }
}

} // namespace

// Shift is not looked at; Enter opens the dialog exactly as a double-click does.
void Form1::MSFlexGrid1_KeyDown(int KeyCode, int /*Shift*/) {
  if (KeyCode == kKeyEnter)
    MSFlexGrid1_DblClick();
  else if (KeyCode == kKeyDelete)
    deleteSelectedRows();
}

// ---- Opening the detail dialog ----------------------------------------------------------------

void Form1::MSFlexGrid1_DblClick() {
  SharedState &s = shared();
  // The channel index is the table row minus one, so row 1101 is channel 1100. It is stored before
  // the guards, so it changes even when the handler then returns.
  s.EditIndex = static_cast<std::int16_t>(MSFlexGrid1->row() - 1);
  // Nothing opens while a write-back is running (GridBusy), while TusinState is not 0, or for a
  // row in the Bug range.
  if (s.GridBusy == 1 || TusinState != 0 || isBugIndex(s.EditIndex))
    return;
  HandlerScope scope(*this);
  // A Sub row opens its pair from the Main row, where the cursor then stays.
  if (isDualIndex(s.EditIndex) && s.EditIndex % 2 == 1) {
    // Dual channels pair an even Main index with the odd Sub after it: index 1101 becomes 1100,
    // and the cursor moves one row up.
    --s.EditIndex;
    MSFlexGrid1->setRow(MSFlexGrid1->row() - 1);
  }
  MSFlexGrid1->setRedraw(false);
  // The dialog is destroyed right after exec, before the write-back reads what its OK left in the
  // shared record.
  auto dialog = std::make_unique<Form2>(this);
  const QRect frame = frameGeometry();
  dialog->move(frame.left(), frame.top() + platform::twipsToPixelsY(kDialogBelowTopTwips));

  const int row = MSFlexGrid1->row();
  fillDialogFromRow(*this, *dialog, 0, row);
  // OK uses DetailIndex to decide whether a second memory is taken and where memory 0's MemUsed
  // flag goes.
  s.DetailIndex = static_cast<std::int16_t>(row - 1);
  const bool dual = isDualIndex(s.EditIndex);
  const bool noAmWfm = dual || isCallIndex(s.EditIndex);
  dialog->DETAIL_MODE[kOptionAm]->setEnabled(!noAmWfm);
  dialog->DETAIL_MODE[kOptionWfm]->setEnabled(!noAmWfm);
  dialog->setWidthTwips(dual ? kDualDialogTwips : kSingleDialogTwips);
  Form2::setLeftTwips(dialog->DETAIL_ENTER, kEnterLeftTwips);
  Form2::setLeftTwips(dialog->DETAIL_CANCEL, kCancelLeftTwips);
  if (dual) {
    // While memory 2 is filled, the cursor and EditIndex name the Sub row; both go back to the
    // Main row, so the saved flag and name below and OK start from the Main index.
    const std::int16_t mainIndex = s.EditIndex;
    MSFlexGrid1->setRow(row + 1);
    s.EditIndex = static_cast<std::int16_t>(mainIndex + 1);
    fillDialogFromRow(*this, *dialog, 1, row + 1);
    dialog->DETAIL_MODE_2[kOptionAm]->setEnabled(false);
    dialog->DETAIL_MODE_2[kOptionWfm]->setEnabled(false);
    MSFlexGrid1->setRow(row);
    s.EditIndex = mainIndex;
  }
  MSFlexGrid1->setCol(kColFreq);
  MSFlexGrid1->setColSel(kColName);
  MSFlexGrid1->setRedraw(true);

  // OK sets the flag and the name itself; a refused entry puts them back.
  editedMemUsed = s.MemUsed[static_cast<std::size_t>(s.EditIndex)];
  editedMemName = s.MemName[static_cast<std::size_t>(s.EditIndex)];
  // exec blocks until the dialog closes. The write-back runs in every case; after Cancel,
  // DetailState is kDetailNothing, so it only resets.
  dialog->exec();
  dialog.reset();
  WriteDetailToGrid();
}

// ---- Write-back ------------------------------------------------------------------------------

void Form1::WriteDetailToGrid() {
  SharedState &s = shared();
  // GridBusy stays 1 until the end, so a double-click arriving meanwhile returns at once.
  s.GridBusy = 1;
  if (s.DetailState != kDetailNothing) {
    MSFlexGrid1->setRedraw(false);
    const int row = MSFlexGrid1->row();
    // Overlays detail memory `memory` onto row r's current channel and shows the result in that
    // row.
    const auto writeMemory = [this, &s](int r, int memory) {
      ChannelRow channel = channelOfRow(r);
      writeMemoryIntoRow(detailMemory(s, memory), channel);
      showChannelInRow(r, channel);
    };
    bool refused = false;
    // The Main row is emptied here; for a Dual row, the switch below still writes memory 2 into
    // the Sub row.
    if (s.DetailState == kDetailEmptyMain) {
      emptyRow(row);
    } else if (isPassIndex(s.EditIndex)) {
      // A PASS channel is written only when its frequency overlaps no other used PASS channel. On
      // an overlap, the flag and name that OK changed are put back, nothing is written and the
      // error box is shown.
      PassOverlap = 0;
      CheckPassOverlap();
      if (PassOverlap == 1) {
        PassOverlap = 0;
        refused = true;
        s.MemUsed[static_cast<std::size_t>(s.EditIndex)] = editedMemUsed;
        s.MemName[static_cast<std::size_t>(s.EditIndex)] = editedMemName;
        MsgResult = platform::MsgBox(QStringLiteral("Overlaps in Frequency"), platform::vbOKOnly,
                                     QStringLiteral(" Error"), this);
      } else {
        writeMemory(row, 0);
      }
    } else {
      writeMemory(row, 0);
    }
    // The Sub row follows the code OK left: written, emptied, or emptied together with the Main
    // row. After kDetailEmptyBoth the Main row, already written above, is emptied too.
    if (!refused && isDualRow(row)) {
      switch (s.DetailState) {
      case kDetailBoth:
      case kDetailEmptyMain:
        writeMemory(row + 1, 1);
        break;
      case kDetailEmptySub:
        emptyRow(row + 1);
        break;
      case kDetailEmptyBoth:
        emptyRow(row);
        emptyRow(row + 1);
        break;
      default:
        break;
      }
    }
  }
  // Whatever the outcome, the state, the cursor's columns and the detail indexes and names are
  // reset, so the next opening starts from nothing.
  s.DetailState = kDetailNothing;
  MSFlexGrid1->setCol(kColName);
  MSFlexGrid1->setColSel(kColFreq);
  clearDetailIndexesAndNames(s);
  MSFlexGrid1->setRedraw(true);
  s.GridBusy = 0;
}

void Form1::CheckPassOverlap() {
  SharedState &s = shared();
  const int savedRow = MSFlexGrid1->row();
  // The edited channel is the cursor row minus one; row i + 1 shows channel i, which is why each
  // cell below is read one row lower.
  const int edited = savedRow - 1;
  MSFlexGrid1->setFocusRect(0);
  MSFlexGrid1->setHighLight(0);
  for (int i = kFirstPassIndex; i <= kLastPassIndex; ++i) {
    // Only used PASS channels other than the edited one count. Every overlap found sets the flag
    // and marks the edited channel unused, and the loop does not stop at the first one.
    if (i == edited || s.MemUsed[static_cast<std::size_t>(i)] != 1)
      continue;
    const std::string cell = MSFlexGrid1->textMatrix(i + 1, kColFreq).toStdString();
    if (passFrequenciesOverlap(cell, s.DetailFreq)) {
      PassOverlap = 1;
      s.MemUsed[static_cast<std::size_t>(edited)] = 0;
    }
  }
  // The focus rectangle and highlight are off during the scan and come back on with the cursor's
  // row and columns restored.
  MSFlexGrid1->setRow(savedRow);
  MSFlexGrid1->setCol(kColName);
  MSFlexGrid1->setColSel(kColFreq);
  MSFlexGrid1->setFocusRect(1);
  MSFlexGrid1->setHighLight(1);
}

// ---- Delete ---------------------------------------------------------------------------------

void Form1::deleteSelectedRows() {
  if (TusinState != 0)
    return;
  const int row = MSFlexGrid1->row();
  const int rowSel = MSFlexGrid1->rowSel();
  // When deleteKeyRange gives no range, nothing changes, not even the highlight; inside a range,
  // rows that isClearableRow refuses are skipped.
  const auto range = deleteKeyRange(row, rowSel);
  if (!range)
    return;
  MSFlexGrid1->setHighLight(0);
  MSFlexGrid1->setRedraw(false);
  for (int r = range->first; r <= range->last; ++r)
    if (isClearableRow(r))
      emptyRow(r);
  MSFlexGrid1->setRow(row);
  MSFlexGrid1->setRowSel(rowSel);
  MSFlexGrid1->setCol(kColName);
  MSFlexGrid1->setColSel(kColFreq);
  MSFlexGrid1->setHighLight(1);
  MSFlexGrid1->setRedraw(true);
}

void Form1::emptyRow(int row) {
  // An empty channel is built fresh and shown in the row; the row's previous content is not read.
  ChannelRow empty;
  emptyChannelRow(empty);
  showChannelInRow(row, empty);
}

// ---- Controls -----------------------------------------------------------------------------------

void Form1::createEditingControls(QWidget *frame, QBoxLayout *buttons) {
  connect(MSFlexGrid1, &platform::FlexGrid::DblClick, this, &Form1::MSFlexGrid1_DblClick);
  // The grid hands the key over by pointer, and it is turned into a table key code before the
  // handler sees it.
  connect(MSFlexGrid1, &platform::FlexGrid::KeyDown, this,
          [this](int *keyCode, int shift) { MSFlexGrid1_KeyDown(tableKeyCode(*keyCode), shift); });
  const auto button = [&](const char *name, const char *caption) {
    auto *b = new QPushButton(QString::fromLatin1(caption), frame);
    b->setObjectName(QString::fromLatin1(name));
    buttons->addWidget(b);
    return b;
  };
  ALL_Reset = button("ALL_Reset", "All Clear");
  Clear_Botton = button("Clear_Botton", "Clear");
  LIST_SET[0] = button("LIST_SET_0", "Up");
  LIST_SET[1] = button("LIST_SET_1", "Down");
  connect(ALL_Reset, &QPushButton::clicked, this, &Form1::ALL_Reset_Click);
  connect(Clear_Botton, &QPushButton::clicked, this, &Form1::Clear_Botton_Click);
  // LIST_SET 0 is Up and 1 is Down; each lambda captures its index for LIST_SET_Click.
  for (int i = 0; i < 2; ++i)
    connect(LIST_SET[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
            [this, i] { LIST_SET_Click(i); });
}

// Turns all four buttons on again, including All Clear, which its own handler turns off while it
// runs.
void Form1::enableEditingButtons() {
  for (QPushButton *b : {Clear_Botton, ALL_Reset, LIST_SET[0], LIST_SET[1]})
    b->setEnabled(true);
}

} // namespace memedit
