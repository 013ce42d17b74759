/*
 * Implements a grid control on QTableView. Its text, colours, sizes, alignments and selection live
 * in FlexGridModel, addressed by grid row and column, fixed ones included. The view shows only
 * scrollable cells as items; the fixed row and column are header sections fed by headerData.
 * FlexGridDelegate draws the grid's own highlight and dotted focus frame. The setters change the
 * model, then call cellChanged or selectionMoved, which notify the view or, while redraw is off,
 * mark the model dirty until setRedraw(true) flushes it. Key and mouse handlers move the selection
 * through the same setters and raise the control's events.
 */
#include "platform/ui/FlexGrid.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Twips.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform {

namespace {

constexpr double kCellPointSize = 8.0;

constexpr int kDefaultColWidthTwips = 960;
// New columns and rows get these sizes in twips. The constructor makes them the headers' default
// section sizes, so applyLayout can skip rows of the standard height.
constexpr int kDefaultRowHeightTwips = 240;
// The column alignment code for general alignment: alignmentForCode right-aligns text that parses
// as a number and left-aligns the rest.
constexpr int kAlignGeneral = 9;
constexpr std::uint32_t kStandardColour = 0; // the grid's own colours
// ORed into every stored colour that is not black, so that no real colour equals kStandardColour.
constexpr std::uint32_t kOpaque = 0xFF000000u;

// Colour 0 (black) stands for the grid's standard colours, as in the programs' painting rules;
// an invalid QColor means the same.
std::uint32_t storedColour(const QColor &c) {
  if (!c.isValid())
    return kStandardColour;
  const QRgb rgb = c.rgb() & 0xFFFFFFu;
  // Alpha is dropped. QColor(0,0,0) stores 0 and so shows in the standard colours; QColor(255,0,0)
  // stores 0xFFFF0000.
  return rgb == 0 ? kStandardColour : (kOpaque | rgb);
}

QColor shownColour(std::uint32_t stored) {
  return stored == kStandardColour ? QColor() : QColor::fromRgb(stored);
}

// A cell's colour for the view: none for the standard colours.
QVariant colourData(std::uint32_t stored) {
  const QColor colour = shownColour(stored);
  // An empty QVariant leaves the cell to the view's palette colours.
  return colour.isValid() ? QVariant(colour) : QVariant();
}

// Alignment codes 0 to 8: left, centre, right columns of top, middle, bottom; 9 general.
Qt::Alignment alignmentForCode(int code, const QString &text) {
  static const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
  static const Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
  if (code >= 0 && code <= 8)
    return horizontal[code / 3] | vertical[code % 3];
  bool number = false;
  (void)text.toDouble(&number);
  // Any other code is general. "12.5" parses as a number and is right-aligned; "CH1" or an empty
  // cell is left-aligned. Both are centred vertically.
  return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

int clampIndex(int i, int count) {
  // With no rows or columns the index is 0, which valid() then rejects.
  return count > 0 ? std::clamp(i, 0, count - 1) : 0;
}

// Printable characters and the control keys that have a character code of their own (Enter,
// Backspace, Escape) reach KeyPress; other keys only KeyDown.
bool raisesKeyPress(QChar ch) {
  // Tab is not among these keys, so it raises KeyDown only.
  return ch.isPrint() || ch == QLatin1Char('\r') || ch == QLatin1Char('\b') ||
         ch == QLatin1Char('\x1b');
}

} // namespace

// All of the grid's contents and state; the view shows the non-fixed cells as items and the
// fixed row and column through its headers.
class FlexGridModel : public QAbstractTableModel {
public:
  // Counts include the fixed cells. fixedRows and fixedCols are 0 or 1 and never exceed rows and
  // cols; resetGrid and reset keep them so.
  int rows = 2, cols = 2, fixedRows = 1, fixedCols = 1;
  std::vector<QString> text;
  // Stored row-major with rows * cols entries: at(r, c) is r * cols + c, so cell (2, 1) of a
  // 3-column grid is entry 7.
  std::vector<std::uint32_t> back, fore;
  // Indexed by grid column or row, with sizes in twips.
  std::vector<int> colTwips, rowTwips, colAlign;
  // row and col are the current cell; rowSel and colSel are the other corner of the selected
  // range, on either side of it.
  int row = 1, col = 1, rowSel = 1, colSel = 1;
  // A nonzero value turns on the range highlight and the dotted focus frame respectively.
  int highLight = 1, focusRect = 1;
  bool redraw = true;
  bool dirty = false; // changes made while redraw was off

  // Builds the 2 x 2 storage; resize sees empty arrays here.
  FlexGridModel() { resize(rows, cols); }

  std::size_t at(int r, int c) const { return static_cast<std::size_t>(r) * cols + c; }
  bool valid(int r, int c) const { return r >= 0 && r < rows && c >= 0 && c < cols; }

  void resize(int newRows, int newCols) {
    // The overlapping top-left block is copied into new arrays, because every cell's index shifts
    // when the column count changes. Cells outside it are dropped, and new cells get empty text
    // and the standard colours.
    std::vector<QString> t(static_cast<std::size_t>(newRows) * newCols);
    std::vector<std::uint32_t> b(t.size(), kStandardColour), f(t.size(), kStandardColour);
    for (int r = 0; r < std::min(rows, newRows); ++r)
      for (int c = 0; c < std::min(cols, newCols); ++c) {
        const std::size_t to = static_cast<std::size_t>(r) * newCols + c;
        // This guards the first resize, when rows and cols already say 2 but the arrays are still
        // empty.
        if (at(r, c) < text.size()) {
          t[to] = std::move(text[at(r, c)]);
          b[to] = back[at(r, c)];
          f[to] = fore[at(r, c)];
        }
      }
    text.swap(t);
    back.swap(b);
    fore.swap(f);
    // Existing sizes and alignments are kept; only the added entries take the defaults.
    colTwips.resize(newCols, kDefaultColWidthTwips);
    colAlign.resize(newCols, kAlignGeneral);
    rowTwips.resize(newRows, kDefaultRowHeightTwips);
    rows = newRows;
    cols = newCols;
    // The current cell and the selection end are pulled back inside the new bounds: row 7 in a
    // grid cut to 5 rows becomes row 4.
    row = clampIndex(row, rows);
    rowSel = clampIndex(rowSel, rows);
    col = clampIndex(col, cols);
    colSel = clampIndex(colSel, cols);
  }

  // Item coordinates <-> grid coordinates.
  int gridRow(const QModelIndex &i) const { return i.row() + fixedRows; }
  // Model item (0, 0) is grid cell (fixedRows, fixedCols).
  int gridCol(const QModelIndex &i) const { return i.column() + fixedCols; }
  QModelIndex itemIndex(int r, int c) const {
    // Fixed cells have no item, since they are header sections.
    return (r < fixedRows || c < fixedCols) ? QModelIndex() : index(r - fixedRows, c - fixedCols);
  }

  bool isCurrent(int r, int c) const { return r == row && c == col; }
  bool inSelection(int r, int c) const {
    // The range spans the current cell and the selection end in either order, so a selection
    // dragged up or left behaves like one dragged down or right.
    return r >= std::min(row, rowSel) && r <= std::max(row, rowSel) && c >= std::min(col, colSel) &&
           c <= std::max(col, colSel);
  }
  // The current cell keeps its own look (with the focus frame); the rest of the range is
  // drawn highlighted.
  bool highlighted(int r, int c) const {
    return highLight != 0 && inSelection(r, c) && !isCurrent(r, c);
  }

  // The current cell's colour in `colours` (back or fore).
  void setCurrentColour(std::vector<std::uint32_t> &colours, const QColor &c) {
    // Nothing happens when there is no current cell, as in a grid with zero rows.
    if (!valid(row, col))
      return;
    colours[at(row, col)] = storedColour(c);
    cellChanged(row, col);
  }
  QColor currentColour(const std::vector<std::uint32_t> &colours) const {
    return valid(row, col) ? shownColour(colours[at(row, col)]) : QColor();
  }

  void cellChanged(int r, int c) {
    if (!redraw) {
      dirty = true;
      return;
    }
    // A heading cell is a horizontal header section and a label cell a vertical one. The corner
    // cell is neither and raises no notice.
    if (r < fixedRows && c >= fixedCols)
      emit headerDataChanged(Qt::Horizontal, c - fixedCols, c - fixedCols);
    else if (c < fixedCols && r >= fixedRows)
      emit headerDataChanged(Qt::Vertical, r - fixedRows, r - fixedRows);
    else if (r >= fixedRows && c >= fixedCols) {
      const QModelIndex i = itemIndex(r, c);
      emit dataChanged(i, i);
    }
  }

  // One notice for everything that changed while redraw was off.
  void flush() {
    if (!dirty)
      return;
    dirty = false;
    // Every item, heading and label is announced as changed, because which cells changed was not
    // recorded.
    if (rowCount() > 0 && columnCount() > 0)
      emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    if (columnCount() > 0)
      emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    if (rowCount() > 0)
      emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
  }

  void reset(int newRows, int newCols, int newFixedRows, int newFixedCols) {
    // The whole model is reset, because new dimensions or fixed counts change what every index
    // means.
    beginResetModel();
    resize(newRows, newCols);
    // A new set of fixed cells puts the current cell on the first scrollable one, where a
    // fresh grid has it.
    if (newFixedRows != fixedRows || newFixedCols != fixedCols) {
      // For example, turning fixed rows from 1 to 0 in a 10-row grid puts the current cell and the
      // selection end on row 0.
      row = rowSel = clampIndex(newFixedRows, rows);
      col = colSel = clampIndex(newFixedCols, cols);
    }
    // A 0-row grid keeps no fixed row, so rowCount() never goes negative.
    fixedRows = std::min(newFixedRows, rows);
    fixedCols = std::min(newFixedCols, cols);
    // Changes pending from a time with redraw off are covered by the reset itself.
    dirty = false;
    endResetModel();
  }

  QVariant cellData(int r, int c, int role) const {
    if (!valid(r, c))
      return {};
    switch (role) {
    case Qt::DisplayRole:
      return text[at(r, c)];
    case Qt::BackgroundRole:
      return colourData(back[at(r, c)]);
    case Qt::ForegroundRole:
      return colourData(fore[at(r, c)]);
    case Qt::TextAlignmentRole:
      // The code comes from the column, but general alignment still depends on each cell's own
      // text.
      return static_cast<int>(alignmentForCode(colAlign[c], text[at(r, c)]));
    default:
      return {};
    }
  }

  int rowCount(const QModelIndex &parent = {}) const override {
    // The table is flat: only the invalid root has rows, and only the non-fixed cells count.
    return parent.isValid() ? 0 : rows - fixedRows;
  }
  int columnCount(const QModelIndex &parent = {}) const override {
    return parent.isValid() ? 0 : cols - fixedCols;
  }
  QVariant data(const QModelIndex &i, int role) const override {
    return cellData(gridRow(i), gridCol(i), role);
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o == Qt::Horizontal)
      return fixedRows > 0 ? cellData(0, section + fixedCols, role) : QVariant();
    return fixedCols > 0 ? cellData(section + fixedRows, 0, role) : QVariant();
  }
  // The view can neither select nor edit items; the selection is the model's own state.
  Qt::ItemFlags flags(const QModelIndex &) const override { return Qt::ItemIsEnabled; }
};

namespace {

class FlexGridDelegate : public QStyledItemDelegate {
public:
  FlexGridDelegate(FlexGridModel *model, QObject *parent) : QStyledItemDelegate(parent), m(model) {}

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override {
    // Grid coordinates, so the highlight and focus tests use the same numbers as the setters.
    const int r = m->gridRow(index), c = m->gridCol(index);
    if (m->cellData(r, c, Qt::DisplayRole).toString().isEmpty()) {
      // A cell without text is only its background (the grid draws no selection or focus of
      // the view's): fill it as the style would, without the style's layout of text, check
      // and icon for every cell. A grid of coloured dots repaints many times faster.
      const QBrush back = m->highlighted(r, c)
                              ? option.palette.brush(QPalette::Highlight)
                              : qvariant_cast<QBrush>(m->cellData(r, c, Qt::BackgroundRole));
      // A cell in the standard colour and not highlighted has an empty background variant, which
      // casts to a brush with no style, so nothing is filled.
      if (back.style() != Qt::NoBrush) {
        const QPointF origin = painter->brushOrigin();
        // The brush origin is moved to the cell so that a patterned brush starts at each cell,
        // then put back for later drawing.
        painter->setBrushOrigin(option.rect.topLeft());
        painter->fillRect(option.rect, back);
        painter->setBrushOrigin(origin);
      }
    } else {
      QStyledItemDelegate::paint(painter, option, index);
    }
    // Drawn after either branch, so the frame lies over the background and the text.
    if (m->focusRect != 0 && m->isCurrent(r, c)) {
      painter->save();
      QPen pen(option.palette.color(QPalette::WindowText));
      pen.setStyle(Qt::DotLine);
      painter->setPen(pen);
      painter->setBrush(Qt::NoBrush);
      // A 1-pixel pen around a w x h rectangle covers w + 1 by h + 1 pixels, so the rectangle is
      // shrunk by one to stay inside the cell.
      painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
      painter->restore();
    }
  }

protected:
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // The view's own selection and focus are not used; the grid draws its own.
    option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    // Cells with text take the highlight through the style here; empty cells are filled in paint
    // instead.
    if (m->highlighted(m->gridRow(index), m->gridCol(index))) {
      option->backgroundBrush = option->palette.brush(QPalette::Highlight);
      option->palette.setBrush(QPalette::Text, option->palette.brush(QPalette::HighlightedText));
    }
  }

private:
  FlexGridModel *m;
};

} // namespace

struct FlexGrid::Impl {
  FlexGridModel model;
  // Set by a left press on a cell, and cleared on release or double click. Mouse moves extend the
  // selection only while it is set.
  bool dragging = false;
  bool layingOut = false; // the grid resizes its own sections: nothing to learn from that
};

FlexGrid::FlexGrid(QWidget *parent) : QTableView(parent), d(std::make_unique<Impl>()) {
  setModel(&d->model);
  // Parented to the grid, which deletes the delegate with itself.
  setItemDelegate(new FlexGridDelegate(&d->model, this));
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  // Rows scroll a whole row at a time, so the vertical scroll value is a row count that topRow
  // relies on; columns scroll by pixel.
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setWordWrap(false);
  // Column widths come in twips laid out for a small dialog font; a desktop's larger default
  // font would cut the cell texts short.
  setFont(textFont(kCellPointSize));
  // The current cell is the grid's own; the view's current index must not scroll on its own,
  // and Tab moves on to the next control.
  setAutoScroll(false);
  setTabKeyNavigation(false);
  setCornerButtonEnabled(false);
  for (QHeaderView *h : {horizontalHeader(), verticalHeader()}) {
    // Sections can be sized by the user and by resizeSection down to zero pixels, and no section
    // is marked for the current cell.
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setMinimumSectionSize(0);
    h->setHighlightSections(false);
  }
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // With these defaults, rows of the standard height need no resizeSection call of their own.
  verticalHeader()->setDefaultSectionSize(twipsToPixelsY(kDefaultRowHeightTwips));
  horizontalHeader()->setDefaultSectionSize(twipsToPixelsX(kDefaultColWidthTwips));

  // A press on a heading or label selects the whole column or row, as on the original grid.
  const auto selectRowFrom = [this](int section, bool extend) {
    // A plain press makes the row's first scrollable cell current and selects to the last column.
    // A drag over further labels keeps the current cell and moves only the selection end. For
    // example, pressing label section 2 with one fixed row makes cell (3, 1) current.
    const int r = section + d->model.fixedRows;
    if (!extend) {
      setRow(r);
      setCol(d->model.fixedCols);
    }
    setRowSel(r);
    setColSel(d->model.cols - 1);
  };
  const auto selectColFrom = [this](int section, bool extend) {
    // The same for columns: the current cell goes to the top scrollable row, and the selection
    // runs to the last row.
    const int c = section + d->model.fixedCols;
    if (!extend) {
      setCol(c);
      setRow(d->model.fixedRows);
    }
    setColSel(c);
    setRowSel(d->model.rows - 1);
  };
  connect(verticalHeader(), &QHeaderView::sectionPressed, this,
          [selectRowFrom](int s) { selectRowFrom(s, false); });
  connect(verticalHeader(), &QHeaderView::sectionEntered, this,
          [selectRowFrom](int s) { selectRowFrom(s, true); });
  connect(horizontalHeader(), &QHeaderView::sectionPressed, this,
          [selectColFrom](int s) { selectColFrom(s, false); });
  connect(horizontalHeader(), &QHeaderView::sectionEntered, this,
          [selectColFrom](int s) { selectColFrom(s, true); });
  // A column or row the user resizes keeps its new size; sizes set in twips keep their exact
  // value (a 1-twip column shows as 0 pixels and still reads back as 1).
  const auto keepResized = [this](QHeaderView *header, std::vector<int> &sizes, const int &fixed,
                                  int (*toPixels)(int), int (*toTwips)(int)) {
    // sizes and fixed refer to the model's own members, so changes made by later resets are seen
    // without reconnecting.
    connect(header, &QHeaderView::sectionResized, this,
            [this, &sizes, &fixed, toPixels, toTwips](int s, int, int px) {
              // Header section s is grid index s + fixed: with one fixed column, section 0 is
              // column 1.
              const auto i = static_cast<std::size_t>(s + fixed);
              // Resizes the grid makes itself, and sections beyond the stored sizes, change
              // nothing.
              if (d->layingOut || i >= sizes.size())
                return;
              // The pixels are compared with what the stored twips give, so a value that already
              // yields them is not replaced by a rounded one.
              if (px != toPixels(sizes[i]))
                sizes[i] = toTwips(px);
            });
  };
  keepResized(horizontalHeader(), d->model.colTwips, d->model.fixedCols, twipsToPixelsX,
              pixelsToTwipsX);
  keepResized(verticalHeader(), d->model.rowTwips, d->model.fixedRows, twipsToPixelsY,
              pixelsToTwipsY);
  for (QHeaderView *h : {horizontalHeader(), verticalHeader()}) {
    // A click on a heading or label raises Click like a click on a cell.
    connect(h, &QHeaderView::sectionClicked, this, [this] { emit Click(); });
    connect(h, &QHeaderView::sectionDoubleClicked, this, [this] { emit DblClick(); });
  }
  applyLayout();
}

FlexGrid::~FlexGrid() = default;

void FlexGrid::applyLayout() {
  const FlexGridModel &m = d->model;
  // A header shows only when there is a fixed row or column for it to draw.
  horizontalHeader()->setVisible(m.fixedRows > 0);
  verticalHeader()->setVisible(m.fixedCols > 0);
  for (int c = 0; c < m.cols; ++c)
    placeColumn(c);
  // Rows of the standard height have it already.
  const int standard = twipsToPixelsY(kDefaultRowHeightTwips);
  // The fixed row is always placed, because its height is the horizontal header's height, not a
  // section size.
  for (int r = 0; r < m.rows; ++r)
    if (r < m.fixedRows || twipsToPixelsY(m.rowTwips[r]) != standard)
      placeRow(r);
}

void FlexGrid::placeColumn(int c) {
  const FlexGridModel &m = d->model;
  const int px = twipsToPixelsX(m.colTwips[c]);
  // The labels are drawn in the vertical header, so the fixed column's width is that header's
  // width.
  if (c < m.fixedCols)
    verticalHeader()->setFixedWidth(px);
  else
    horizontalHeader()->resizeSection(c - m.fixedCols, px);
}

void FlexGrid::placeRow(int r) {
  const FlexGridModel &m = d->model;
  const int px = twipsToPixelsY(m.rowTwips[r]);
  if (r < m.fixedRows)
    horizontalHeader()->setFixedHeight(px);
  else
    verticalHeader()->resizeSection(r - m.fixedRows, px);
}

void FlexGrid::resetGrid(int rows, int cols, int fixedRows, int fixedCols) {
  // layingOut brackets the reset and layout, so the sectionResized signals they cause do not
  // overwrite stored twips with rounded pixels.
  d->layingOut = true;
  // Negative dimensions become 0, and fixed counts become 0 or 1: setFixedRows(3) gives one fixed
  // row.
  d->model.reset(std::max(0, rows), std::max(0, cols), std::clamp(fixedRows, 0, 1),
                 std::clamp(fixedCols, 0, 1));
  applyLayout();
  d->layingOut = false;
}

void FlexGrid::setRows(int n) {
  // Each dimension setter resets the whole model and layout and keeps the other dimensions.
  resetGrid(n, d->model.cols, d->model.fixedRows, d->model.fixedCols);
}
int FlexGrid::rows() const {
  return d->model.rows;
}
void FlexGrid::setCols(int n) {
  resetGrid(d->model.rows, n, d->model.fixedRows, d->model.fixedCols);
}
int FlexGrid::cols() const {
  return d->model.cols;
}
void FlexGrid::setFixedRows(int n) {
  resetGrid(d->model.rows, d->model.cols, n, d->model.fixedCols);
}
int FlexGrid::fixedRows() const {
  return d->model.fixedRows;
}
void FlexGrid::setFixedCols(int n) {
  resetGrid(d->model.rows, d->model.cols, d->model.fixedRows, n);
}
int FlexGrid::fixedCols() const {
  return d->model.fixedCols;
}

void FlexGrid::selectionMoved(int oldRow, int oldCol, int oldRowSel, int oldColSel) {
  const FlexGridModel &m = d->model;
  // RowColChange is raised only when the current cell moved. SelChange is raised when either
  // corner moved, and also after RowColChange.
  const bool cellMoved = oldRow != m.row || oldCol != m.col;
  const bool selMoved = cellMoved || oldRowSel != m.rowSel || oldColSel != m.colSel;
  if (!selMoved)
    return;
  // The whole viewport is repainted, because the highlight of any cell in the old or new range may
  // change.
  if (m.redraw)
    viewport()->update();
  if (cellMoved)
    emit RowColChange();
  emit SelChange();
}

void FlexGrid::setRow(int r) {
  FlexGridModel &m = d->model;
  // An out-of-range row is ignored and raises no event.
  if (r < 0 || r >= m.rows)
    return;
  const int oldRow = m.row, oldRowSel = m.rowSel;
  // Setting the current row also collapses the selection's rows onto it; setRowSel afterwards
  // extends them again.
  m.row = m.rowSel = r;
  selectionMoved(oldRow, m.col, oldRowSel, m.colSel);
}
int FlexGrid::row() const {
  return d->model.row;
}

void FlexGrid::setCol(int c) {
  FlexGridModel &m = d->model;
  if (c < 0 || c >= m.cols)
    return;
  const int oldCol = m.col, oldColSel = m.colSel;
  m.col = m.colSel = c;
  selectionMoved(m.row, oldCol, m.rowSel, oldColSel);
}
int FlexGrid::col() const {
  return d->model.col;
}

void FlexGrid::setRowSel(int r) {
  FlexGridModel &m = d->model;
  if (r < 0 || r >= m.rows)
    return;
  const int old = m.rowSel;
  // Only the selection end moves; the current cell stays.
  m.rowSel = r;
  selectionMoved(m.row, m.col, old, m.colSel);
}
int FlexGrid::rowSel() const {
  return d->model.rowSel;
}

void FlexGrid::setColSel(int c) {
  FlexGridModel &m = d->model;
  if (c < 0 || c >= m.cols)
    return;
  const int old = m.colSel;
  m.colSel = c;
  selectionMoved(m.row, m.col, m.rowSel, old);
}
int FlexGrid::colSel() const {
  return d->model.colSel;
}

QString FlexGrid::text() const {
  return textMatrix(d->model.row, d->model.col);
}
void FlexGrid::setText(const QString &s) {
  setTextMatrix(d->model.row, d->model.col, s);
}

QString FlexGrid::textMatrix(int r, int c) const {
  // Any cell, fixed ones included, by grid coordinates. Outside the grid the text is empty.
  return d->model.valid(r, c) ? d->model.text[d->model.at(r, c)] : QString();
}

void FlexGrid::setTextMatrix(int r, int c, const QString &s) {
  FlexGridModel &m = d->model;
  if (!m.valid(r, c))
    return;
  QString &cell = m.text[m.at(r, c)];
  // Unchanged text sends no notice.
  if (cell == s)
    return;
  cell = s;
  m.cellChanged(r, c);
}

void FlexGrid::setColWidth(int c, int twips) {
  FlexGridModel &m = d->model;
  if (c < 0 || c >= m.cols)
    return;
  // A negative width is stored as 0.
  m.colTwips[c] = std::max(0, twips);
  placeColumn(c);
}
int FlexGrid::colWidth(int c) const {
  return c >= 0 && c < d->model.cols ? d->model.colTwips[c] : 0;
}

int FlexGrid::textWidthTwips(int r, int c, const QString &text) const {
  const FlexGridModel &m = d->model;
  int pixels = 0;
  // Heading and label cells are measured as header sections in the header's font; any other cell,
  // the corner included, is measured as a view item in the grid's cell font.
  const bool heading = r < m.fixedRows && c >= m.fixedCols;
  const bool label = c < m.fixedCols && r >= m.fixedRows;
  if (heading || label) {
    const QHeaderView *header = heading ? horizontalHeader() : verticalHeader();
    QStyleOptionHeader opt;
    opt.initFrom(header);
    opt.text = text;
    opt.fontMetrics = header->fontMetrics();
    pixels =
        header->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), header).width();
  } else {
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    opt.text = text;
    opt.features |= QStyleOptionViewItem::HasDisplay;
    pixels = style()->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), this).width();
  }
  // One pixel more, so the way back from twips to pixels never rounds it away.
  return pixelsToTwipsX(pixels + 1);
}

void FlexGrid::setRowHeight(int r, int twips) {
  FlexGridModel &m = d->model;
  if (r < 0 || r >= m.rows)
    return;
  m.rowTwips[r] = std::max(0, twips);
  placeRow(r);
}
int FlexGrid::rowHeight(int r) const {
  return r >= 0 && r < d->model.rows ? d->model.rowTwips[r] : 0;
}

int FlexGrid::heightTwips() const {
  // The whole widget's height, headers and frame included.
  return pixelsToTwipsY(height());
}

void FlexGrid::setColAlignment(int c, int alignment) {
  FlexGridModel &m = d->model;
  // An unchanged code does nothing. Alignment belongs to the column, so a change repaints the
  // viewport instead of notifying single cells.
  if (c < 0 || c >= m.cols || m.colAlign[c] == alignment)
    return;
  m.colAlign[c] = alignment;
  if (m.redraw)
    viewport()->update();
  else
    m.dirty = true;
}
int FlexGrid::colAlignment(int c) const {
  return c >= 0 && c < d->model.cols ? d->model.colAlign[c] : kAlignGeneral;
}

void FlexGrid::setRedraw(bool on) {
  FlexGridModel &m = d->model;
  if (m.redraw == on)
    return;
  m.redraw = on;
  // With updates disabled, the repaints that header notices would cause are held back too.
  setUpdatesEnabled(on);
  if (on) {
    // Flushing before the repaint gives the view its new data first.
    m.flush();
    viewport()->update();
  }
}
bool FlexGrid::redraw() const {
  return d->model.redraw;
}

void FlexGrid::setHighLight(int mode) {
  if (d->model.highLight == mode)
    return;
  d->model.highLight = mode;
  // The highlight affects every cell in the range, so the whole viewport is repainted.
  if (d->model.redraw)
    viewport()->update();
}
int FlexGrid::highLight() const {
  return d->model.highLight;
}

void FlexGrid::setFocusRect(int mode) {
  if (d->model.focusRect == mode)
    return;
  d->model.focusRect = mode;
  if (d->model.redraw)
    viewport()->update();
}
int FlexGrid::focusRect() const {
  return d->model.focusRect;
}

void FlexGrid::setTopRow(int r) {
  const FlexGridModel &m = d->model;
  // A grid with no scrollable rows has nothing to scroll.
  if (m.rows <= m.fixedRows)
    return;
  // The scroll range follows the viewport's size, which a hidden grid has not laid out yet.
  updateGeometries();
  // With one fixed row, setTopRow(0) is clamped to row 1 and sets the scroll value 0; the scroll
  // bar may limit the value further to its own range.
  verticalScrollBar()->setValue(std::clamp(r, m.fixedRows, m.rows - 1) - m.fixedRows);
}
int FlexGrid::topRow() const {
  // This works because rows scroll per item: a scroll value of 3 with one fixed row means grid row
  // 4 is at the top.
  return verticalScrollBar()->value() + d->model.fixedRows;
}

void FlexGrid::setCellBackColor(const QColor &c) {
  d->model.setCurrentColour(d->model.back, c);
}
QColor FlexGrid::cellBackColor() const {
  return d->model.currentColour(d->model.back);
}

void FlexGrid::setCellForeColor(const QColor &c) {
  d->model.setCurrentColour(d->model.fore, c);
}
QColor FlexGrid::cellForeColor() const {
  return d->model.currentColour(d->model.fore);
}

// Arrow keys, Page Up/Down, Home and End move the current cell within the scrollable cells;
// with Shift they move the selection end instead.
bool FlexGrid::navigate(int key, bool extend) {
  const FlexGridModel &m = d->model;
  // Without any scrollable cell nothing moves, and keyPressEvent goes on to KeyPress.
  if (m.rows <= m.fixedRows || m.cols <= m.fixedCols)
    return false;
  // A page is as many default-height rows as fit in the viewport, at least one: a 200-pixel
  // viewport with 16-pixel rows gives 12.
  const int pageRows = std::max(1, viewport()->height() / std::max(1, rowViewportHeight()));
  // With Shift the move starts from the selection end, otherwise from the current cell.
  int r = extend ? m.rowSel : m.row;
  int c = extend ? m.colSel : m.col;
  switch (key) {
  case Qt::Key_Up:
    --r;
    break;
  case Qt::Key_Down:
    ++r;
    break;
  case Qt::Key_Left:
    --c;
    break;
  case Qt::Key_Right:
    ++c;
    break;
  case Qt::Key_PageUp:
    r -= pageRows;
    break;
  case Qt::Key_PageDown:
    r += pageRows;
    break;
  case Qt::Key_Home:
    c = m.fixedCols;
    break;
  case Qt::Key_End:
    c = m.cols - 1;
    break;
  default:
    return false;
  }
  // Moves stop at the edges of the scrollable area and never enter the fixed row or column.
  r = std::clamp(r, m.fixedRows, m.rows - 1);
  c = std::clamp(c, m.fixedCols, m.cols - 1);
  if (extend) {
    setRowSel(r);
    setColSel(c);
  } else {
    setRow(r);
    setCol(c);
  }
  // autoScroll is off, so the cell just moved to is scrolled into view here.
  const QModelIndex i = d->model.itemIndex(r, c);
  if (i.isValid())
    scrollTo(i);
  return true;
}

int FlexGrid::rowViewportHeight() const {
  // Page size is taken from the default row height, not from each row's own height.
  return verticalHeader()->defaultSectionSize();
}

void FlexGrid::keyPressEvent(QKeyEvent *e) {
  int code = e->key();
  const Qt::KeyboardModifiers mods = e->modifiers();
  // The shift value is Shift 1, Ctrl 2 and Alt 4 added together: Ctrl+Shift gives 3.
  const int shift = (mods & Qt::ShiftModifier ? 1 : 0) | (mods & Qt::ControlModifier ? 2 : 0) |
                    (mods & Qt::AltModifier ? 4 : 0);
  // A KeyDown handler may delete the grid; the QPointer turns null then, and nothing more touches
  // this object.
  QPointer<FlexGrid> self(this);
  // Handlers receive the key code by pointer and may change it; setting it to 0 swallows the key.
  emit KeyDown(&code, shift);
  if (!self)
    return;
  // The key is accepted even when nothing uses it, so it is not passed on to the parent widget.
  e->accept();
  if (code == 0)
    return;
  // The code as left by KeyDown is used, so a handler can turn one key into another.
  if (navigate(code, mods & Qt::ShiftModifier))
    return;
  const QString typed = e->text();
  if (typed.isEmpty() || !raisesKeyPress(typed.at(0)))
    return;
  int ascii = typed.at(0).unicode();
  emit KeyPress(&ascii);
}

FlexGrid::Hit FlexGrid::cellAt(const QPoint &pos) const {
  const QModelIndex i = indexAt(pos);
  if (!i.isValid())
    return {};
  // indexAt finds only items, so a hit is always a scrollable cell.
  return {true, d->model.gridRow(i), d->model.gridCol(i)};
}

void FlexGrid::mousePressEvent(QMouseEvent *e) {
  // Focus is taken on any button, even when the press misses every cell.
  setFocus(Qt::MouseFocusReason);
  const Hit hit = cellAt(e->position().toPoint());
  if (e->button() != Qt::LeftButton || !hit.valid)
    return;
  if (e->modifiers() & Qt::ShiftModifier) {
    setRowSel(hit.row);
    setColSel(hit.col);
  } else {
    setRow(hit.row);
    setCol(hit.col);
  }
  // From here on, moves with the button held extend the selection.
  d->dragging = true;
}

void FlexGrid::mouseMoveEvent(QMouseEvent *e) {
  if (!d->dragging)
    return;
  const Hit hit = cellAt(e->position().toPoint());
  // A move outside every item leaves the selection as it was.
  if (!hit.valid)
    return;
  setRowSel(hit.row);
  setColSel(hit.col);
}

void FlexGrid::mouseReleaseEvent(QMouseEvent *e) {
  if (!d->dragging || e->button() != Qt::LeftButton)
    return;
  d->dragging = false;
  // Click is raised once for each left press and release that began on a cell.
  emit Click();
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent *e) {
  if (e->button() != Qt::LeftButton || !cellAt(e->position().toPoint()).valid)
    return;
  // The first click has set the current cell already; the release that follows raises no
  // second Click.
  d->dragging = false;
  emit DblClick();
}

} // namespace platform
