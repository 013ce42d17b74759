#pragma once
// FlexGrid: the grid control the windows were designed around, on a Qt table view.
// Rows and columns count from 0; the first fixedRows() rows and fixedCols() columns are fixed
// (they stay in view and hold headings and labels). Cells are reached through the current cell
// (row(), col(), text()) or directly (textMatrix). The selection runs from the current cell to
// (rowSel(), colSel()); highLight(0) hides it. With redraw off, nothing is painted until it is
// switched on again, so bulk changes cost no painting.
//
// Values out of range (a row or column that does not exist) are ignored by the setters; the
// getters answer an empty text, colour or size for them.

#include <QColor>
#include <QString>
#include <QTableView>

#include <memory>

namespace platform {

class FlexGridModel;

class FlexGrid : public QTableView {
  Q_OBJECT
public:
  explicit FlexGrid(QWidget *parent = nullptr);
  ~FlexGrid() override;

  void setRows(int n);
  int rows() const;
  void setCols(int n);
  int cols() const;
  void setFixedRows(int n); // 0 or 1
  int fixedRows() const;
  void setFixedCols(int n); // 0 or 1
  int fixedCols() const;

  // Current cell. Setting row also sets rowSel = row, and setting col sets colSel = col, as the
  // original control does: setRow(r), setRowSel(s), setCol(12), setColSel(1) selects columns
  // 1 to 12 of rows r to s.
  void setRow(int r);
  int row() const;
  void setCol(int c);
  int col() const;
  // Selection end.
  void setRowSel(int r);
  int rowSel() const;
  void setColSel(int c);
  int colSel() const;

  QString text() const; // current cell
  void setText(const QString &s);
  QString textMatrix(int r, int c) const;
  void setTextMatrix(int r, int c, const QString &s);

  void setColWidth(int c, int twips);
  int colWidth(int c) const; // twips
  // Width in twips that cell (r, c) needs to show `text` whole, margins included, in the font
  // and style it is drawn with (a heading or label in its header, any other cell as a cell).
  int textWidthTwips(int r, int c, const QString &text) const;
  void setRowHeight(int r, int twips);
  int rowHeight(int r) const; // twips
  int heightTwips() const;
  // Alignment code of a column's cells: 0 to 2 = left at top, middle, bottom; 3 to 5 = centred;
  // 6 to 8 = right; 9 = general (text left, numbers right), the default.
  void setColAlignment(int c, int alignment);
  int colAlignment(int c) const;

  void setRedraw(bool on);
  bool redraw() const;
  void setHighLight(int mode); // 0 = never, 1 = always
  int highLight() const;
  void setFocusRect(int mode); // 0 = none, 1 = light
  int focusRect() const;

  void setTopRow(int r); // first scrollable row in view
  int topRow() const;

  // Colours of the current cell. An invalid QColor, or black (colour 0), stands for the grid's
  // standard colours, and the getters answer QColor() for them.
  void setCellBackColor(const QColor &c);
  QColor cellBackColor() const;
  void setCellForeColor(const QColor &c);
  QColor cellForeColor() const;

signals:
  // A click on a cell makes it current before Click; a press on a heading or label selects
  // that whole column or row.
  void Click();
  void DblClick();
  // Qt key code and Shift/Ctrl/Alt state as 1/2/4 bits; set *keyCode to 0 to swallow the key.
  // Unless swallowed, the arrow keys, Page Up/Down, Home and End then move the current cell
  // (with Shift the selection end), and a key with a character code (printable, Enter = 13,
  // Backspace, Escape) raises KeyPress.
  void KeyDown(int *keyCode, int shift);
  void KeyPress(int *keyAscii);
  void RowColChange();
  void SelChange();

protected:
  void keyPressEvent(QKeyEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseDoubleClickEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;

private:
  struct Hit {
    bool valid = false;
    int row = 0, col = 0;
  };
  void applyLayout();
  // Gives a column or row its size in pixels: the fixed one sizes the header, the others
  // their section.
  void placeColumn(int c);
  void placeRow(int r);
  void resetGrid(int rows, int cols, int fixedRows, int fixedCols);
  void selectionMoved(int oldRow, int oldCol, int oldRowSel, int oldColSel);
  bool navigate(int key, bool extend);
  int rowViewportHeight() const;
  Hit cellAt(const QPoint &pos) const;

  struct Impl;
  std::unique_ptr<Impl> d;
};

} // namespace platform
