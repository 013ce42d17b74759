// FlexGrid: addressing, current cell and selection, redraw batching, sizes in twips, painting
// and the events the windows handle.

#include "QtTestMain.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Twips.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

using platform::FlexGrid;

namespace {

constexpr int kRows = 1624;
constexpr int kCols = 13;

// The channel table's shape: a heading row, a label column.
class FlexGridTest : public ::testing::Test {
protected:
  void SetUp() override {
    grid.setRows(kRows);
    grid.setCols(kCols);
    grid.setFixedRows(1);
    grid.setFixedCols(1);
    grid.resize(800, 400);
  }

  // Maps a grid address to the view's item by subtracting the fixed counts: with one fixed row and
  // column, grid cell 3,2 is model index 2,1. It is only meaningful for non-fixed cells, since a
  // fixed one would give a negative index.
  QRect cellRect(int r, int c) const {
    return grid.visualRect(grid.model()->index(r - grid.fixedRows(), c - grid.fixedCols()));
  }
  // grab() renders the viewport anew, so every colour or selection change made just before is in
  // the image that gets sampled.
  QColor pixelOf(int r, int c) {
    const QImage image = grid.viewport()->grab().toImage();
    return image.pixelColor(cellRect(r, c).center() + QPoint(3, 0));
  }
  void send(QWidget *to, QEvent *e) { QApplication::sendEvent(to, e); }
  // For a release no button is still held, so the held buttons are NoButton; for a press or double
  // click, LeftButton. The event goes to the viewport, where the view takes its mouse input.
  void press(QEvent::Type type, int r, int c, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPointF pos = cellRect(r, c).center();
    QMouseEvent e(type, pos, grid.viewport()->mapToGlobal(pos), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, mods);
    send(grid.viewport(), &e);
  }
  void click(int r, int c, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    press(QEvent::MouseButtonPress, r, c, mods);
    press(QEvent::MouseButtonRelease, r, c, mods);
  }
  // Keys go to the grid itself. `text` carries the typed character that KeyPress reports; keys
  // sent without text have no character to report.
  void key(int code, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = {}) {
    QKeyEvent e(QEvent::KeyPress, code, mods, text);
    send(&grid, &e);
  }

  FlexGrid grid;
};

// With one fixed row and column, row 0 lands in horizontal header sections and column 0 in
// vertical ones, shifted down by one: grid 0,1 is header section 0, grid 1623,0 is vertical
// section 1622 and grid 1623,1 is item 1622,0.
TEST_F(FlexGridTest, CellsAreAddressedFromRowAndColumnZero) {
  EXPECT_EQ(grid.rows(), kRows);
  EXPECT_EQ(grid.cols(), kCols);
  // The non-fixed cells are the view's items; row 0 and column 0 are its headers.
  EXPECT_EQ(grid.model()->rowCount(), kRows - 1);
  EXPECT_EQ(grid.model()->columnCount(), kCols - 1);

  grid.setTextMatrix(0, 1, "Freqency");
  grid.setTextMatrix(1623, 0, "BUG - 19");
  grid.setTextMatrix(1623, 1, "321.13500MHz");
  EXPECT_EQ(grid.textMatrix(0, 1), "Freqency");
  EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), "Freqency");
  EXPECT_EQ(grid.model()->headerData(1622, Qt::Vertical).toString(), "BUG - 19");
  EXPECT_EQ(grid.model()->index(1622, 0).data().toString(), "321.13500MHz");

  // Through the current cell.
  grid.setRow(0);
  grid.setCol(12);
  grid.setText("Name");
  EXPECT_EQ(grid.textMatrix(0, 12), "Name");
  grid.setRow(5);
  grid.setCol(0);
  grid.setText("Bank000-4");
  EXPECT_EQ(grid.text(), "Bank000-4");
  EXPECT_EQ(grid.textMatrix(5, 0), "Bank000-4");

  // Outside the grid: ignored, and empty when read.
  grid.setTextMatrix(kRows, 1, "x");
  grid.setTextMatrix(1, kCols, "x");
  EXPECT_EQ(grid.textMatrix(kRows, 1), QString());
  EXPECT_EQ(grid.textMatrix(-1, 0), QString());
  grid.setRow(kRows);
  grid.setCol(-1);
  EXPECT_EQ(grid.row(), 5);
  EXPECT_EQ(grid.col(), 0);

  // Resizing keeps what fits.
  grid.setRows(10);
  EXPECT_EQ(grid.textMatrix(5, 0), "Bank000-4");
  EXPECT_EQ(grid.textMatrix(0, 12), "Name");
}

TEST_F(FlexGridTest, SettingTheCurrentCellCollapsesOnlyItsOwnAxis) {
  // The current cell starts on the first scrollable cell, 1,1.
  EXPECT_EQ(grid.row(), 1);
  EXPECT_EQ(grid.col(), 1);
  // As the windows restore a multi-row selection: rows 5 to 9, columns 1 to 12.
  grid.setRow(5);
  grid.setRowSel(9);
  grid.setCol(12);
  grid.setColSel(1);
  EXPECT_EQ(grid.row(), 5);
  EXPECT_EQ(grid.rowSel(), 9);
  EXPECT_EQ(grid.col(), 12);
  EXPECT_EQ(grid.colSel(), 1);

  grid.setRow(7);
  EXPECT_EQ(grid.rowSel(), 7);
  EXPECT_EQ(grid.colSel(), 1);
  grid.setCol(3);
  EXPECT_EQ(grid.colSel(), 3);
  EXPECT_EQ(grid.rowSel(), 7);
}

TEST_F(FlexGridTest, CurrentCellAndSelectionChangesAreSignalled) {
  int rowCol = 0, sel = 0;
  QObject::connect(&grid, &FlexGrid::RowColChange, [&] { ++rowCol; });
  QObject::connect(&grid, &FlexGrid::SelChange, [&] { ++sel; });
  // Row 1 is already current, so nothing fires. Moving to row 2 fires both signals, because it
  // also collapses rowSel; setRowSel alone fires only SelChange.
  grid.setRow(1); // no change
  EXPECT_EQ(rowCol, 0);
  EXPECT_EQ(sel, 0);
  grid.setRow(2);
  EXPECT_EQ(rowCol, 1);
  EXPECT_EQ(sel, 1);
  grid.setRowSel(4);
  EXPECT_EQ(rowCol, 1);
  EXPECT_EQ(sel, 2);
}

TEST_F(FlexGridTest, RedrawOffBatchesEveryChangeIntoOneNotice) {
  int cellNotices = 0, headerNotices = 0;
  QObject::connect(grid.model(), &QAbstractItemModel::dataChanged, [&] { ++cellNotices; });
  QObject::connect(grid.model(), &QAbstractItemModel::headerDataChanged, [&] { ++headerNotices; });

  // With redraw on, each item write gives one dataChanged and each label write one
  // headerDataChanged.
  grid.setTextMatrix(3, 3, "one");
  EXPECT_EQ(cellNotices, 1);
  grid.setTextMatrix(3, 0, "label");
  EXPECT_EQ(headerNotices, 1);

  cellNotices = headerNotices = 0;
  grid.setRedraw(false);
  EXPECT_FALSE(grid.redraw());
  // 1623 rows by 13 columns is 21,099 writes. Column 0 goes to the vertical header and the rest to
  // items, all held back until redraw comes on again.
  for (int r = 1; r < kRows; ++r) {
    grid.setRow(r);
    for (int c = 0; c < kCols; ++c) {
      grid.setCol(c);
      grid.setText(QStringLiteral("%1/%2").arg(r).arg(c));
    }
  }
  EXPECT_EQ(cellNotices, 0);
  EXPECT_EQ(headerNotices, 0);
  grid.setRedraw(true);
  EXPECT_EQ(cellNotices, 1);
  EXPECT_EQ(headerNotices, 2);
  EXPECT_EQ(grid.textMatrix(1623, 12), "1623/12");
  // Model item 0,0 is grid cell 1,1; vertical section 1622 is grid row 1623, column 0.
  EXPECT_EQ(grid.model()->index(0, 0).data().toString(), "1/1");
  EXPECT_EQ(grid.model()->headerData(1622, Qt::Vertical).toString(), "1623/0");

  // Nothing changed while off: nothing to announce.
  cellNotices = 0;
  grid.setRedraw(false);
  grid.setRedraw(true);
  EXPECT_EQ(cellNotices, 0);
}

TEST_F(FlexGridTest, SizesAreKeptInTwipsAndShownInPixels) {
  // At 96 dots per inch a pixel is 15 twips (1440 per inch): 1440/15 = 96, 240/15 = 16, 90*15 =
  // 1350.
  EXPECT_EQ(platform::twipsToPixelsX(1440), 96); // offscreen: 96 dots per inch
  EXPECT_EQ(platform::twipsToPixelsY(240), 16);
  EXPECT_EQ(platform::pixelsToTwipsX(90), 1350);
  EXPECT_EQ(platform::pixelsToTwipsY(1), 15);

  // Column 0 is the label column, so its 1200 twips (80 px) become the vertical header's width.
  // Column 1's 1350 twips (90 px) become horizontal section 0. One twip rounds to 0 px, yet
  // colWidth still reports the stored twips.
  grid.setColWidth(0, 1200);
  grid.setColWidth(1, 1350);
  grid.setColWidth(4, 1); // present, but takes no room
  EXPECT_EQ(grid.colWidth(0), 1200);
  EXPECT_EQ(grid.colWidth(4), 1);
  EXPECT_EQ(grid.verticalHeader()->width(), 80);
  EXPECT_EQ(grid.horizontalHeader()->sectionSize(0), 90);
  EXPECT_EQ(grid.horizontalHeader()->sectionSize(3), 0);

  // 300 twips is 20 px, the heading's height; 480 twips is 32 px, vertical section 1; 400 px times
  // 15 gives 6000.
  grid.setRowHeight(0, 300);
  grid.setRowHeight(2, 480);
  EXPECT_EQ(grid.rowHeight(0), 300);
  EXPECT_EQ(grid.rowHeight(1), 240); // the default
  EXPECT_EQ(grid.rowHeight(2), 480);
  EXPECT_EQ(grid.horizontalHeader()->height(), 20);
  EXPECT_EQ(grid.verticalHeader()->sectionSize(1), 32);
  EXPECT_EQ(grid.heightTwips(), 6000); // 400 pixels

  // Sizes survive a change of shape.
  grid.setRows(100);
  grid.setCols(14);
  EXPECT_EQ(grid.colWidth(1), 1350);
  EXPECT_EQ(grid.rowHeight(2), 480);
  EXPECT_EQ(grid.horizontalHeader()->sectionSize(0), 90);
  EXPECT_EQ(grid.verticalHeader()->sectionSize(1), 32);
  EXPECT_EQ(grid.verticalHeader()->width(), 80);

  // Resized by the user: the grid reports the new width.
  grid.horizontalHeader()->resizeSection(1, 40);
  EXPECT_EQ(grid.colWidth(2), 600);
  EXPECT_EQ(grid.colWidth(4), 1);
}

TEST_F(FlexGridTest, TopRowScrollsTheScrollableRows) {
  EXPECT_EQ(grid.topRow(), 1);
  grid.setTopRow(100);
  EXPECT_EQ(grid.topRow(), 100);
  grid.setTopRow(101);
  EXPECT_EQ(grid.topRow(), 101);
  grid.setTopRow(0); // the fixed row is always in view: the first scrollable row is 1
  EXPECT_EQ(grid.topRow(), 1);
  // The view cannot scroll the last row above the bottom edge, so the top row stops some rows
  // short of it. The test only bounds where.
  grid.setTopRow(kRows - 1); // no further than the last row at the bottom
  EXPECT_LT(grid.topRow(), kRows - 1);
  EXPECT_GT(grid.topRow(), kRows - 30);
}

TEST_F(FlexGridTest, SelectionAndCellColoursArePainted) {
  grid.show();
  const QColor base = grid.viewport()->palette().color(QPalette::Base);
  const QColor highlight = grid.viewport()->palette().color(QPalette::Highlight);
  // Current cell 2,2 with selection corner 4,4 covers rows and columns 2 to 4: 3,3 is inside, 5,3
  // below it.
  grid.setRow(2);
  grid.setCol(2);
  grid.setRowSel(4);
  grid.setColSel(4);
  EXPECT_EQ(pixelOf(3, 3), highlight);
  EXPECT_EQ(pixelOf(2, 2), base); // the current cell keeps its own look
  EXPECT_EQ(pixelOf(5, 3), base);
  grid.setHighLight(0);
  EXPECT_EQ(grid.highLight(), 0);
  EXPECT_EQ(pixelOf(3, 3), base);

  const QColor navy(0, 0, 128), red(255, 0, 0);
  // The current cell moves to row 7 before sampling, so 6,6 is painted with its own colour rather
  // than the current cell's look.
  grid.setRow(6);
  grid.setCol(6);
  grid.setCellBackColor(navy);
  grid.setCellForeColor(red);
  EXPECT_EQ(grid.cellBackColor(), navy);
  EXPECT_EQ(grid.cellForeColor(), red);
  grid.setRow(7);
  EXPECT_EQ(pixelOf(6, 6), navy);
  // Colour 0 stands for the standard colours.
  grid.setRow(6);
  grid.setCellBackColor(QColor(0, 0, 0));
  EXPECT_EQ(grid.cellBackColor(), QColor());
  grid.setRow(7);
  EXPECT_EQ(pixelOf(6, 6), base);
}

// Cells without text are filled directly instead of through the style; they must come out
// exactly as the style paints them. A zero-width space sends a cell through the style while
// showing nothing, so the two grids below must give the same picture.
TEST_F(FlexGridTest, CellsWithoutTextLookAsTheStylePaintsThem) {
  FlexGrid styled;
  // Both grids are built the same way, without fixed cells. The (r + c) % 3 pattern gives navy,
  // white and the standard colour in turn: cell 2,1 sums to 3 and is navy, and cell 1,1 sums to 2
  // and keeps the standard colour.
  const auto paintSample = [](FlexGrid &g, const QString &text) {
    g.setRows(6);
    g.setCols(6);
    g.setFixedRows(0);
    g.setFixedCols(0);
    g.resize(300, 200);
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 6; ++c) {
        g.setRow(r);
        g.setCol(c);
        g.setText(text);
        if ((r + c) % 3 == 0)
          g.setCellBackColor(QColor(0, 0, 128));
        else if ((r + c) % 3 == 1)
          g.setCellBackColor(QColor(255, 255, 255));
      }
    g.setRow(1); // cells 1..3 x 1..3 highlighted, the current cell 1,1 keeps its own look
    g.setCol(1);
    g.setRowSel(3);
    g.setColSel(3);
    g.show();
    return g.viewport()->grab().toImage();
  };
  FlexGrid plain;
  const QImage direct = paintSample(plain, QString());
  // The zero-width space is the only difference between the two grids, so any pixel that differs
  // comes from the direct fill.
  const QImage throughStyle = paintSample(styled, QString(QChar(0x200B)));
  ASSERT_FALSE(direct.isNull());
  EXPECT_EQ(direct, throughStyle);
}

TEST_F(FlexGridTest, ClicksMoveTheCurrentCellAndRaiseClick) {
  grid.show();
  int clicks = 0, doubles = 0;
  QObject::connect(&grid, &FlexGrid::Click, [&] {
    ++clicks;
    // Click fires only after the current cell has moved to the clicked one.
    EXPECT_EQ(grid.row(), 3); // the handler sees the clicked cell as current
    EXPECT_EQ(grid.col(), 2);
  });
  QObject::connect(&grid, &FlexGrid::DblClick, [&] { ++doubles; });
  click(3, 2);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(grid.rowSel(), 3);
  EXPECT_EQ(grid.colSel(), 2);

  // A double click raises DblClick but no second Click.
  press(QEvent::MouseButtonDblClick, 3, 2);
  press(QEvent::MouseButtonRelease, 3, 2);
  EXPECT_EQ(doubles, 1);
  EXPECT_EQ(clicks, 1);

  // Disconnecting drops the Click handler, whose checks on 3,2 would fail for the shift-click
  // below.
  QObject::disconnect(&grid, &FlexGrid::Click, nullptr, nullptr);
  click(5, 4, Qt::ShiftModifier); // extends the selection
  EXPECT_EQ(grid.row(), 3);
  EXPECT_EQ(grid.rowSel(), 5);
  EXPECT_EQ(grid.colSel(), 4);

  // A row label selects its whole row.
  emit grid.verticalHeader()->sectionPressed(9);
  EXPECT_EQ(grid.row(), 10);
  EXPECT_EQ(grid.rowSel(), 10);
  EXPECT_EQ(grid.col(), 1);
  EXPECT_EQ(grid.colSel(), kCols - 1);
}

TEST_F(FlexGridTest, KeysReachTheHandlersFirst) {
  grid.show();
  std::vector<int> downs, presses;
  bool swallow = false;
  // code * 8 + shift keeps key and modifiers in one number. By the expected values, Shift is 1 and
  // Control 2. Setting the code to 0 swallows the key.
  QObject::connect(&grid, &FlexGrid::KeyDown, [&](int *code, int shift) {
    downs.push_back(*code * 8 + shift);
    if (swallow)
      *code = 0;
  });
  QObject::connect(&grid, &FlexGrid::KeyPress, [&](int *ascii) { presses.push_back(*ascii); });

  // Down moves to row 2. Shift+Down moves only rowSel, to 3. Ctrl+Up returns to row 1.
  key(Qt::Key_Down);
  EXPECT_EQ(grid.row(), 2);
  key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(grid.row(), 2);
  EXPECT_EQ(grid.rowSel(), 3);
  key(Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(grid.row(), 1);
  key(Qt::Key_Up); // the fixed row is not reached by the keys
  EXPECT_EQ(grid.row(), 1);
  // Only keys that carry text raise KeyPress: Return's "\r" gives 13, and Delete gives nothing.
  key(Qt::Key_Delete, Qt::ShiftModifier);
  key(Qt::Key_Return, Qt::NoModifier, "\r");
  key(Qt::Key_A, Qt::NoModifier, "a");
  EXPECT_EQ(downs, (std::vector<int>{Qt::Key_Down * 8, Qt::Key_Down * 8 + 1, Qt::Key_Up * 8 + 2,
                                     Qt::Key_Up * 8, Qt::Key_Delete * 8 + 1, Qt::Key_Return * 8,
                                     Qt::Key_A * 8}));
  EXPECT_EQ(presses, (std::vector<int>{13, 'a'}));

  // With the key swallowed, Down does not move the row and "b" raises no KeyPress.
  swallow = true;
  key(Qt::Key_Down);
  key(Qt::Key_B, Qt::NoModifier, "b");
  EXPECT_EQ(grid.row(), 1);
  EXPECT_EQ(presses.size(), 2u);
}

// With no fixed cells, every cell is a model item, both headers are hidden and the current cell
// starts at 0,0.
TEST(FlexGridShape, AGridWithoutFixedCellsShowsEveryCellAsAnItem) {
  FlexGrid dots;
  dots.setFixedRows(0);
  dots.setFixedCols(0);
  dots.setRows(16);
  dots.setCols(16);
  EXPECT_EQ(dots.model()->rowCount(), 16);
  EXPECT_EQ(dots.model()->columnCount(), 16);
  EXPECT_FALSE(dots.horizontalHeader()->isVisibleTo(&dots));
  EXPECT_FALSE(dots.verticalHeader()->isVisibleTo(&dots));
  EXPECT_EQ(dots.row(), 0);
  EXPECT_EQ(dots.col(), 0);
  dots.setRow(0);
  dots.setCol(0);
  dots.setRowSel(15);
  dots.setColSel(15);
  dots.setFocusRect(0);
  EXPECT_EQ(dots.focusRect(), 0);
  dots.setTextMatrix(15, 15, "x");
  EXPECT_EQ(dots.model()->index(15, 15).data().toString(), "x");
  // Alignment 0 reaches the model as left and top; an untouched column reports 9.
  dots.setColAlignment(3, 0);
  EXPECT_EQ(dots.colAlignment(3), 0);
  EXPECT_EQ(dots.colAlignment(4), 9);
  EXPECT_EQ(dots.model()->index(0, 3).data(Qt::TextAlignmentRole).toInt(),
            int(Qt::AlignLeft | Qt::AlignTop));

  // An empty grid answers empty values and ignores moves.
  dots.setRows(0);
  dots.setRow(0);
  dots.setTopRow(0);
  dots.setRedraw(false);
  dots.setRedraw(true);
  EXPECT_EQ(dots.row(), 0);
  EXPECT_EQ(dots.textMatrix(0, 0), QString());
}

} // namespace

// The tests create widgets, so they run under a QApplication.
int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
