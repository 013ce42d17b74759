// The font editor's window, its glyph choice and its editing actions.

#include "memedit/font/Form4.h"

#include "memedit/core/SharedState.h"
#include "platform/serial/ArrivalWatch.h"
#include "platform/serial/CommPort.h"
#include "platform/ui/Captions.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Progress.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Twips.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace memedit {

namespace {

constexpr int kGlyphSize = 16;
constexpr int kLastGlyph = kFontGlyphCount - 1;
constexpr int kClientWidthTwips = 7095;
constexpr int kClientHeightTwips = 8745;
const QColor kSetDotBack(0, 0, 128);
const QColor kSetDotFore(255, 0, 0);

// A designed rectangle in twips: left, top, width, height.
struct Place {
  int left, top, width, height;
};

QRect pixelsOf(const Place &p) {
  return {platform::twipsToPixelsX(p.left), platform::twipsToPixelsY(p.top),
          platform::twipsToPixelsX(p.width), platform::twipsToPixelsY(p.height)};
}

// The two rows of buttons under the grid stand in five columns. A column is as wide as its
// widest caption needs, its designed width at least, and moves the columns right of it and the
// OK button beside them over by what it grew. Returns how much wider the buttons are in all.
using ButtonColumns = std::array<std::array<QPushButton *, 5>, 2>;
int fitButtonColumns(const ButtonColumns &rows, QPushButton *ok) {
  int shift = 0;
  for (std::size_t c = 0; c < rows[0].size(); ++c) {
    // The first row's width counts as the column's designed width; both rows are designed with
    // equal widths.
    const int designed = rows[0][c]->width();
    int needed = designed;
    for (const auto &row : rows)
      needed = std::max(needed, platform::captionWidth(*row[c]));
    // For example, if a caption needs 20 pixels more than designed, both buttons of that column
    // widen by 20, and every later column moves 20 right.
    for (const auto &row : rows)
      row[c]->setGeometry(row[c]->x() + shift, row[c]->y(), needed, row[c]->height());
    shift += needed - designed;
  }
  // OK moves by the total growth, so it stays right of the last column.
  ok->move(ok->x() + shift, ok->y());
  return shift;
}

} // namespace

// Controls come first, because Form_Load may start Read ALL at once and that needs the list, the
// port and the timer.
Form4::Form4(QWidget *parent) : QDialog(parent) {
  createControls();
  Form_Load();
}

Form4::~Form4() = default;

// ---- Controls as the window is designed ---------------------------------------------------

void Form4::createControls() {
  setWindowTitle(QStringLiteral("Font"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  // The port, timer and reply watch are children of the dialog. Their signals reach this window
  // until done disconnects them.
  MSComm1 = new platform::CommPort(this);
  SIRIAL_TIMER = new platform::IntervalTimer(this);
  SIRIAL_TIMER->setInterval(kFontTimerMs);
  connect(MSComm1, &platform::CommPort::commEvent, this, &Form4::MSComm1_OnComm);
  connect(MSComm1, &platform::CommPort::lineLost, this, &Form4::onLineLost);
  connect(SIRIAL_TIMER, &platform::IntervalTimer::timer, this, &Form4::SIRIAL_TIMER_Timer);
  // The watch watches the port and raises onReceiveEvent when a reply has arrived.
  replyWatch = new platform::ArrivalWatch(*MSComm1, this);
  connect(replyWatch, &platform::ArrivalWatch::arrived, this, &Form4::onReceiveEvent);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  menuBar = new QMenuBar(this);
  FONT_FILE = menuBar->addMenu(QStringLiteral("File(&F)"));
  FONT_FILE->setObjectName(QStringLiteral("FONT_FILE"));
  FONT_READ = FONT_FILE->addAction(QStringLiteral("Font File Open(&O)"));
  FONT_READ->setObjectName(QStringLiteral("FONT_READ"));
  FONT_SAVE = FONT_FILE->addAction(QStringLiteral("Font File Save(&S)"));
  FONT_SAVE->setObjectName(QStringLiteral("FONT_SAVE"));
  connect(FONT_READ, &QAction::triggered, this, &Form4::FONT_READ_Click);
  connect(FONT_SAVE, &QAction::triggered, this, &Form4::FONT_SAVE_Click);
  // Given to the layout, the menu bar sits above the client area instead of inside it.
  layout->setMenuBar(menuBar);

  auto *client = new QWidget(this);
  // This size is from the design; it widens later by the amount fitButtonColumns returns.
  client->setFixedSize(platform::twipsToPixelsX(kClientWidthTwips),
                       platform::twipsToPixelsY(kClientHeightTwips));
  layout->addWidget(client);

  MSFlexGrid1 = new platform::FlexGrid(client);
  MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
  // With no fixed rows or columns, all 16 × 16 cells are dots, and cell (r, c) is dots[r][c].
  MSFlexGrid1->setFixedRows(0);
  MSFlexGrid1->setFixedCols(0);
  MSFlexGrid1->setRows(kGlyphSize);
  MSFlexGrid1->setCols(kGlyphSize);
  MSFlexGrid1->setGeometry(pixelsOf({240, 240, 6540, 6540}));
  MSFlexGrid1->setStyleSheet(QStringLiteral("QTableView { background: white; }"));
  connect(MSFlexGrid1, &platform::FlexGrid::Click, this, &Form4::MSFlexGrid1_Click);

  const auto button = [&](QPushButton *&b, const char *name, const char *caption,
                          const Place &place, void (Form4::*handler)()) {
    b = new QPushButton(QString::fromLatin1(caption), client);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(pixelsOf(place));
    // Not auto-default, so a focused button does not become the dialog's default for Enter.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, handler);
  };
  // In tab order.
  button(FONT_WRITE, "FONT_WRITE", "Write", {1080, 6960, 855, 495}, &Form4::FONT_WRITE_Click);
  button(R_FONT, "R_FONT", "Read", {2160, 6960, 855, 495}, &Form4::R_FONT_Click);
  button(FONT_CLEAR, "FONT_CLEAR", "Clear", {5400, 6960, 855, 495}, &Form4::FONT_CLEAR_Click);
  FONT_LIST = new QComboBox(client);
  FONT_LIST->setObjectName(QStringLiteral("FONT_LIST"));
  // The captions are 1 to 8, while the list index 0 to 7 is the glyph number.
  for (int g = 1; g <= kFontGlyphCount; ++g)
    FONT_LIST->addItem(QString::number(g));
  FONT_LIST->setCurrentIndex(-1); // nothing chosen until the opener picks the first glyph
  FONT_LIST->setGeometry(pixelsOf({240, 7320, 735, 315}));
  // The filter drops typed characters before the combo box sees them (see eventFilter).
  FONT_LIST->installEventFilter(this);
  // The signal fires on every index change, whether from the mouse, NEXT, BACK or code, and each
  // change goes through FONT_LIST_Click.
  connect(FONT_LIST, &QComboBox::currentIndexChanged, this, &Form4::FONT_LIST_Click);
  button(IKKATU_ON, "IKKATU_ON", "Select Setting", {3240, 6960, 855, 495}, &Form4::IKKATU_ON_Click);
  button(IKKATU_OFF, "IKKATU_OFF", "Select Delete", {4320, 6960, 855, 495},
         &Form4::IKKATU_OFF_Click);
  ProgressBar1 = new platform::PlainProgressBar(client);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setGeometry(pixelsOf({1320, 8280, 5535, 255}));
  button(WRITE_ALL, "WRITE_ALL", "Write ALL", {1080, 7680, 855, 495}, &Form4::WRITE_ALL_Click);
  button(READ_ALL, "READ_ALL", "Read ALL", {2160, 7680, 855, 495}, &Form4::READ_ALL_Click);
  button(FONT_NEXT, "FONT_NEXT", "NEXT", {3240, 7680, 855, 495}, &Form4::FONT_NEXT_Click);
  button(FONT_BACK, "FONT_BACK", "BACK", {4320, 7680, 855, 495}, &Form4::FONT_BACK_Click);
  button(ALL_CLEAR, "ALL_CLEAR", "All Clear", {5400, 7680, 855, 495}, &Form4::ALL_CLEAR_Click);
  button(Command1, "Command1", "OK", {6480, 7200, 495, 855}, &Form4::Command1_Click);
  // This runs after every button exists. The client widens by the same amount, so the moved OK
  // button stays inside it.
  const int wider = fitButtonColumns({{{FONT_WRITE, R_FONT, IKKATU_ON, IKKATU_OFF, FONT_CLEAR},
                                       {WRITE_ALL, READ_ALL, FONT_NEXT, FONT_BACK, ALL_CLEAR}}},
                                     Command1);
  client->setFixedSize(client->width() + wider, client->height());

  QWidget *order[] = {MSFlexGrid1, FONT_WRITE, R_FONT,    FONT_CLEAR, FONT_LIST,
                      IKKATU_ON,   IKKATU_OFF, WRITE_ALL, READ_ALL,   FONT_NEXT,
                      FONT_BACK,   ALL_CLEAR,  Command1};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i)
    setTabOrder(order[i], order[i + 1]);
  // The window is fixed to its size hint after the widening, so it cannot be resized.
  setFixedSize(sizeHint());
}

// With read-all running, the editor reads every glyph as it loads; the read proceeds once the
// window is shown and its events run.
void Form4::Form_Load() {
  // This runs from the constructor, before Form1 sizes the grid cells and shows the window with
  // exec.
  if (shared().AllSeq == 1)
    READ_ALL_Click();
}

// ---- Painting ---------------------------------------------------------------------------------

void Form4::paintCurrentCell(std::int16_t value) {
  // Only 1 paints as a set dot; 0 or any other value gets default-constructed colors.
  const bool set = value == 1;
  // The colors go to the grid's current cell, so callers set the row and column first.
  MSFlexGrid1->setCellBackColor(set ? kSetDotBack : QColor());
  MSFlexGrid1->setCellForeColor(set ? kSetDotFore : QColor());
}

void Form4::paintGlyph(int glyph) {
  const GlyphDots &dots = shared().FontDots[static_cast<std::size_t>(glyph)];
  // The current cell moves over all 256 cells. Callers turn redraw off around this and then reset
  // the current cell.
  for (int r = 0; r < kGlyphSize; ++r)
    for (int c = 0; c < kGlyphSize; ++c) {
      MSFlexGrid1->setRow(r);
      MSFlexGrid1->setCol(c);
      paintCurrentCell(dots[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
    }
}

void Form4::paintAllClear() {
  for (int r = 0; r < kGlyphSize; ++r)
    for (int c = 0; c < kGlyphSize; ++c) {
      MSFlexGrid1->setRow(r);
      MSFlexGrid1->setCol(c);
      paintCurrentCell(0);
    }
}

void Form4::setLockedSetEnabled(bool on) {
  // This covers every editing and transfer control; OK and the grid stay as they are.
  for (QWidget *w : std::initializer_list<QWidget *>{FONT_WRITE, R_FONT, IKKATU_ON, IKKATU_OFF,
                                                     FONT_CLEAR, WRITE_ALL, READ_ALL, FONT_NEXT,
                                                     FONT_BACK, ALL_CLEAR, FONT_LIST})
    w->setEnabled(on);
}

int Form4::selectedGlyph() const {
  // The opener always selects a glyph before anything can be edited; until then glyph 0.
  return std::clamp(FONT_LIST->currentIndex(), 0, kLastGlyph);
}

// ---- Glyph choice -----------------------------------------------------------------------------

void Form4::FONT_LIST_Click() {
  // Index -1 comes from the constructor's reset. It is ignored, so nothing is painted before the
  // opener chooses glyph 0.
  if (FONT_LIST->currentIndex() < 0)
    return;
  const int g = selectedGlyph();
  SharedState &s = shared();
  // The grid repaints only when the glyph changes. Form1 sets ShownGlyph to kNoGlyphShown, which
  // is out of range, so the first choice of glyph 0 always paints.
  if (g != s.ShownGlyph) {
    MSFlexGrid1->setRedraw(false);
    paintGlyph(g);
    // The current cell goes back to the top-left after the walk over the grid.
    MSFlexGrid1->setRow(0);
    MSFlexGrid1->setCol(0);
    MSFlexGrid1->setRedraw(true);
  }
  s.ShownGlyph = static_cast<std::int16_t>(g);
}

// A typed character never chooses a glyph; the arrow keys and the mouse still do.
void Form4::FONT_LIST_KeyPress(int *keyAscii) {
  *keyAscii = 0;
}

bool Form4::eventFilter(QObject *watched, QEvent *event) {
  // Only printable keys reach FONT_LIST_KeyPress. Arrows and other keys with empty or non-printing
  // text pass on to the combo box.
  if (watched == FONT_LIST && event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    if (!text.isEmpty() && text.at(0).isPrint()) {
      int keyAscii = text.at(0).unicode();
      FONT_LIST_KeyPress(&keyAscii);
      // Returning true consumes the key, so the combo box never sees it.
      if (keyAscii == 0)
        return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void Form4::FONT_BACK_Click() {
  const int g = FONT_LIST->currentIndex();
  // At index -1 or 0, BACK does nothing.
  if (g > 0)
    FONT_LIST->setCurrentIndex(g - 1);
}

void Form4::FONT_NEXT_Click() {
  const int g = FONT_LIST->currentIndex();
  // At index 7, NEXT does nothing; from -1 it moves to 0.
  if (g < kLastGlyph)
    FONT_LIST->setCurrentIndex(g + 1);
}

// ---- Editing ----------------------------------------------------------------------------------

void Form4::MSFlexGrid1_Click() {
  // The grid's current row and column name the dot to flip.
  const int r = MSFlexGrid1->row();
  const int c = MSFlexGrid1->col();
  std::int16_t &dot = shared().FontDots[static_cast<std::size_t>(selectedGlyph())]
                                       [static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
  // Any non-zero value becomes 0, so a stored 2 also clears.
  dot = dot == 0 ? 1 : 0;
  paintCurrentCell(dot);
}

void Form4::IKKATU_ON_Click() {
  setSelection(1);
}

void Form4::IKKATU_OFF_Click() {
  setSelection(0);
}

// Visits every cell of the selection as the current cell, so each is painted on its own, then
// puts the same rectangle with the same anchor back.
void Form4::setSelection(std::int16_t value) {
  GlyphDots &dots = shared().FontDots[static_cast<std::size_t>(selectedGlyph())];
  MSFlexGrid1->setRedraw(false);
  // Row and col are the anchor and rowSel and colSel the other corner; either may be the smaller,
  // hence min and max. An anchor (5,2) with corner (3,4) covers rows 3..5 and columns 2..4, nine
  // cells.
  const int row = MSFlexGrid1->row();
  const int col = MSFlexGrid1->col();
  const int rowSel = MSFlexGrid1->rowSel();
  const int colSel = MSFlexGrid1->colSel();
  // Highlight and focus rectangle are turned off, so the walk shows no moving selection.
  MSFlexGrid1->setHighLight(0);
  MSFlexGrid1->setFocusRect(0);
  for (int r = std::min(row, rowSel); r <= std::max(row, rowSel); ++r) {
    MSFlexGrid1->setRowSel(r);
    MSFlexGrid1->setRow(r);
    for (int c = std::min(col, colSel); c <= std::max(col, colSel); ++c) {
      MSFlexGrid1->setColSel(c);
      MSFlexGrid1->setCol(c);
      paintCurrentCell(value);
      dots[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = value;
    }
  }
  // The anchor is restored first, then the far corner, which gives back the rectangle as the user
  // drew it.
  MSFlexGrid1->setRow(row);
  MSFlexGrid1->setCol(col);
  MSFlexGrid1->setRowSel(rowSel);
  MSFlexGrid1->setColSel(colSel);
  MSFlexGrid1->setHighLight(1);
  MSFlexGrid1->setFocusRect(1);
  MSFlexGrid1->setRedraw(true);
}

void Form4::FONT_CLEAR_Click() {
  const int g = selectedGlyph();
  MSFlexGrid1->setRedraw(false);
  paintAllClear();
  // GlyphDots{} zeroes all 256 dots of this glyph only; the other glyphs keep theirs.
  shared().FontDots[static_cast<std::size_t>(g)] = GlyphDots{};
  MSFlexGrid1->setRedraw(true);
}

void Form4::ALL_CLEAR_Click() {
  // Every editing and transfer control is disabled while all eight glyphs are cleared.
  setLockedSetEnabled(false);
  MSFlexGrid1->setRedraw(false);
  paintAllClear();
  shared().FontDots = {};
  MSFlexGrid1->setRedraw(true);
  setLockedSetEnabled(true);
  // The list goes back to glyph 0. If it was already at 0, no change fires, but the grid is
  // already painted clear.
  FONT_LIST->setCurrentIndex(0);
  MsgResult = platform::MsgBox(QStringLiteral("ALL Clear"), platform::vbOKOnly,
                               QStringLiteral(" Clear"), this);
  // The current cell is reset only after the message box is closed.
  MSFlexGrid1->setRow(0);
  MSFlexGrid1->setCol(0);
}

// ---- Closing ----------------------------------------------------------------------------------

void Form4::Command1_Click() {
  accept();
}

// However the window closes (OK, its close box, Escape, or the end of read-all's Read ALL), a
// running transfer ends here: no event of the port or the timer reaches the window any more.
void Form4::done(int result) {
  // The closing flag runs the teardown once; a second call only passes through to QDialog::done.
  if (!closing) {
    closing = true;
    // The timer and the watch stop first, then their signals are cut, before the port closes.
    SIRIAL_TIMER->setEnabled(false);
    replyWatch->stop();
    disconnect(replyWatch, nullptr, this, nullptr);
    disconnect(MSComm1, nullptr, this, nullptr);
    disconnect(SIRIAL_TIMER, nullptr, this, nullptr);
    // The port closes last, once no handler of this window can run any more.
    closePort();
  }
  QDialog::done(result);
}

} // namespace memedit
