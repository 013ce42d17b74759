// The font editor's glyph choice, dot editing and font file menu.

#include "font_test_support.h"

#include "memedit/font/FontFile.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>

namespace memedit::test {
namespace {

// A grid position, row first; select() and withRect() take two of them as opposite corners of a
// rectangle.
struct Cell {
  int row, col;
};

class FontEditingTest : public FontEditorTest {
protected:
  // The anchor is set before the far corner, so row()/col() hold the anchor and rowSel()/colSel()
  // the end, which the table test later checks the action left unchanged.
  void select(Cell anchor, Cell end) {
    editor->MSFlexGrid1->setRow(anchor.row);
    editor->MSFlexGrid1->setCol(anchor.col);
    editor->MSFlexGrid1->setRowSel(end.row);
    editor->MSFlexGrid1->setColSel(end.col);
  }
  // The glyph with the rectangle between two corners set.
  static GlyphDots withRect(Cell a, Cell b, std::int16_t value = 1, GlyphDots g = {}) {
    // Each axis runs from the smaller to the larger coordinate, so corners in either order give
    // the same rectangle: {5,7} and {2,3} fill rows 2..5 and columns 3..7, 20 dots. Passing g
    // overlays the rectangle on an existing glyph, as the "delete" case does with value 0.
    for (int r = std::min(a.row, b.row); r <= std::max(a.row, b.row); ++r)
      for (int c = std::min(a.col, b.col); c <= std::max(a.col, b.col); ++c)
        g[r][c] = value;
    return g;
  }
};

// Each case paints a start glyph into slot 4, selects anchor to end, runs one action, then checks
// the stored dots, the grid, the untouched slot 3 and the kept selection.
TEST_F(FontEditingTest, SelectionsAndToggles) {
  const struct {
    const char *what;
    Cell anchor, end;
    // Called as (e.*c.action)(), so one loop covers the click toggle, the fill and the clear.
    void (Form4::*action)();
    GlyphDots start;
    GlyphDots expected;
  } cases[] = {
      {"toggle on", {3, 4}, {3, 4}, &Form4::MSFlexGrid1_Click, {}, withRect({3, 4}, {3, 4})},
      {"toggle off", {3, 4}, {3, 4}, &Form4::MSFlexGrid1_Click, withRect({3, 4}, {3, 4}), {}},
      {"drag down right", {2, 3}, {5, 7}, &Form4::IKKATU_ON_Click, {}, withRect({2, 3}, {5, 7})},
      {"drag up left", {5, 7}, {2, 3}, &Form4::IKKATU_ON_Click, {}, withRect({2, 3}, {5, 7})},
      {"one cell", {15, 0}, {15, 0}, &Form4::IKKATU_ON_Click, {}, withRect({15, 0}, {15, 0})},
      {"delete",
       {9, 9},
       {0, 0},
       &Form4::IKKATU_OFF_Click,
       withRect({0, 0}, {15, 15}),
       withRect({0, 0}, {9, 9}, 0, withRect({0, 0}, {15, 15}))},
  };
  // In "delete", clearing rows and columns 0..9 of a full 16 by 16 glyph removes 100 dots and
  // leaves 156.
  Form4 &e = openEditor();
  e.FONT_LIST->setCurrentIndex(4);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    shared().FontDots[4] = c.start;
    shared().ShownGlyph = 10;
    // Repainting here makes each case start from c.start, not from the previous case's result.
    e.FONT_LIST_Click(); // paint the start
    select(c.anchor, c.end);
    (e.*c.action)();
    EXPECT_EQ(shared().FontDots[4], c.expected);
    EXPECT_TRUE(gridShows(c.expected));
    // Only the glyph chosen in the list is edited; its neighbour stays empty.
    EXPECT_EQ(shared().FontDots[3], GlyphDots{});
    // The selection and its anchor are as before.
    EXPECT_EQ(e.MSFlexGrid1->row(), c.anchor.row);
    EXPECT_EQ(e.MSFlexGrid1->col(), c.anchor.col);
    EXPECT_EQ(e.MSFlexGrid1->rowSel(), c.end.row);
    EXPECT_EQ(e.MSFlexGrid1->colSel(), c.end.col);
    EXPECT_EQ(e.MSFlexGrid1->highLight(), 1);
    EXPECT_EQ(e.MSFlexGrid1->focusRect(), 1);
    EXPECT_TRUE(e.MSFlexGrid1->redraw());
  }
}

// The release that ends a drag is a click: it toggles the anchor dot.
TEST_F(FontEditingTest, ReleaseEndingADragTogglesTheAnchor) {
  // The window is shown so the grid's cells have on-screen rectangles whose centres the mouse
  // events can target.
  Form4 &e = openEditor();
  e.show();
  platform::FlexGrid *g = e.MSFlexGrid1;
  // Cell centres are in viewport coordinates, the frame used by mouse events sent to the viewport.
  const auto centre = [g](int r, int c) {
    return QPointF(g->visualRect(g->model()->index(r, c)).center());
  };
  QMouseEvent press(QEvent::MouseButtonPress, centre(1, 1),
                    g->viewport()->mapToGlobal(centre(1, 1)), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent move(QEvent::MouseMove, centre(3, 4), g->viewport()->mapToGlobal(centre(3, 4)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, centre(3, 4),
                      g->viewport()->mapToGlobal(centre(3, 4)), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  // Press on (1,1), move with the button held, release on (3,4): a drag that leaves the selection
  // at (1,1)..(3,4).
  QCoreApplication::sendEvent(g->viewport(), &press);
  QCoreApplication::sendEvent(g->viewport(), &move);
  QCoreApplication::sendEvent(g->viewport(), &release);
  // Only the anchor dot was toggled by the release, not the whole dragged area.
  EXPECT_EQ(shared().FontDots[0], withRect({1, 1}, {1, 1}));
  e.IKKATU_ON_Click();
  // The drag's selection outlived the release, so the fill covers rows 1..3 and columns 1..4, 12
  // dots.
  EXPECT_EQ(shared().FontDots[0], withRect({1, 1}, {3, 4}));
}

TEST_F(FontEditingTest, ClearAllClearAndGlyphChoice) {
  shared().FontDots = sim::sampleUserGlyphs();
  Form4 &e = openEditor();
  EXPECT_EQ(shared().ShownGlyph, 0);
  EXPECT_TRUE(gridShows(shared().FontDots[0]));

  // BACK on "1" and NEXT on "8" change nothing; a typed "5" chooses nothing.
  e.FONT_BACK_Click();
  EXPECT_EQ(e.FONT_LIST->currentIndex(), 0);
  // Typed text does not move the list to another glyph.
  QKeyEvent five(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
  QCoreApplication::sendEvent(e.FONT_LIST, &five);
  EXPECT_EQ(e.FONT_LIST->currentIndex(), 0);
  // Nine clicks from index 0 stop at 7, the last of eight glyphs; the two beyond it change
  // nothing.
  for (int i = 0; i < 9; ++i)
    e.FONT_NEXT_Click();
  EXPECT_EQ(e.FONT_LIST->currentIndex(), 7);
  EXPECT_EQ(shared().ShownGlyph, 7);
  EXPECT_TRUE(gridShows(shared().FontDots[7]));

  // "Clear" empties the shown glyph alone and leaves the current cell at (15, 15).
  e.FONT_CLEAR_Click();
  EXPECT_EQ(shared().FontDots[7], GlyphDots{});
  // Glyph 6 is compared with a fresh sample to show Clear touched only glyph 7.
  EXPECT_EQ(shared().FontDots[6], sim::sampleUserGlyphs()[6]);
  EXPECT_TRUE(gridShows(GlyphDots{}));
  EXPECT_EQ(e.MSFlexGrid1->row(), 15);
  EXPECT_EQ(e.MSFlexGrid1->col(), 15);

  // "All Clear" empties all eight and ends on glyph "1" at cell (0, 0) with its message.
  e.ALL_CLEAR_Click();
  EXPECT_EQ(shared().FontDots, FontDotsArray{});
  EXPECT_EQ(e.FONT_LIST->currentIndex(), 0);
  EXPECT_EQ(shared().ShownGlyph, 0);
  EXPECT_TRUE(gridShows(GlyphDots{}));
  EXPECT_EQ(e.MSFlexGrid1->row(), 0);
  EXPECT_EQ(e.MSFlexGrid1->col(), 0);
  EXPECT_EQ(boxTexts(), std::vector<QString>{"ALL Clear| Clear"});
  // Every control is enabled again afterwards.
  EXPECT_EQ(lockedSetEnabled(), allEnabled());
}

// ---- The font file ----------------------------------------------------------------------------

class FontFileTest : public FontEditorTest {
protected:
  // Each FONT_SAVE_Click or FONT_READ_Click takes its file path from these queued answers.
  void answerFile(const QString &path) { dialogs->fileAnswers.push_back(path); }
  // ASSERT_TRUE in a void helper returns only from the helper, so the test goes on even if the
  // file could not be written.
  void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
};

TEST_F(FontFileTest, SaveAndOpenRoundTrip) {
  shared().FontDots = sim::sampleUserGlyphs();
  Form4 &e = openEditor();
  answerFile(programFile("glyphs")); // typed without an extension
  e.FONT_SAVE_Click();
  ASSERT_EQ(dialogs->fileRequests.size(), 1u);
  const auto &save = dialogs->fileRequests[0];
  EXPECT_TRUE(save.save);
  EXPECT_EQ(save.filter, QStringLiteral("K3\u30D5\u30A9\u30F3\u30C8\u30D5\u30A1\u30A4\u30EB"
                                        "(*.FK3)|*.FK3|\u3059\u3079\u3066\u306E\u30D5\u30A1"
                                        "\u30A4\u30EB(*.*)|*.*|"));
  EXPECT_EQ(save.filterIndex, 1);
  EXPECT_EQ(save.initDir, dir.path());
  EXPECT_TRUE(save.fileName.isEmpty());
  EXPECT_TRUE(save.overwritePrompt);
  EXPECT_EQ(boxTexts(), std::vector<QString>{"Save File| Finish"});
  EXPECT_EQ(e.MSFlexGrid1->highLight(), 1);
  EXPECT_EQ(e.FontFileName, programFile("glyphs.FK3"));
  QFile saved(programFile("glyphs.FK3"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray bytes = saved.readAll();
  // Every line ends in CR LF, and the count of them equals kFontFileLineCount.
  EXPECT_EQ(bytes.count("\r\n"), kFontFileLineCount);
  EXPECT_TRUE(bytes.startsWith("Save Date and Time "));
  // The first line carries the save time, which differs on each run, so it is skipped and the rest
  // compared with fontFileLines for the same glyphs.
  const auto lines = splitFontFileLines(std::string_view(bytes.constData(), bytes.size()));
  const auto expected = fontFileLines(sim::sampleUserGlyphs(), "");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
            std::vector<std::string>(expected.begin() + 1, expected.end()));
  EXPECT_TRUE(bytes.endsWith("File End\r\n"));

  // Emptied so the glyphs that follow can only come from the file.
  shared().FontDots = {};
  answerFile(programFile("glyphs.FK3"));
  e.FONT_READ_Click();
  const auto &open = dialogs->fileRequests[1];
  EXPECT_FALSE(open.save);
  EXPECT_EQ(open.filter, QStringLiteral("FK3|*.FK3|FK3 Files (*.FK3)|*.FK3|All Files (*.*)|*.*"));
  EXPECT_TRUE(open.fileMustExist && open.pathMustExist && open.hideReadOnly && open.noChangeDir);
  EXPECT_EQ(open.fileName, programFile("glyphs")) << "the name the dialog last held";
  EXPECT_EQ(shared().FontDots, sim::sampleUserGlyphs());
  EXPECT_EQ(boxTexts().back(), "Read Font File| Finish");
  EXPECT_TRUE(gridShows(shared().FontDots[0]));
}

TEST_F(FontFileTest, FailedReadsAndSavesChangeNothing) {
  shared().FontDots = sim::sampleUserGlyphs();
  Form4 &e = openEditor();
  // A header, a "0" line and only 15 rows of 16 digits: a glyph cut off before its last row.
  QByteArray cut = "header\r\n0\r\n";
  for (int r = 0; r < 15; ++r)
    cut += "1111111111111111\r\n";
  writeFile(programFile("cut.FK3"), cut);
  writeFile(programFile("empty.FK3"), {});
  writeFile(programFile("good.txt"), "header\r\n");
  // Cut, empty, wrong extension and absent files all give the same error box and leave FontDots as
  // they were.
  for (const char *name : {"cut.FK3", "empty.FK3", "good.txt", "missing.FK3"}) {
    SCOPED_TRACE(name);
    dialogs->boxes.clear();
    answerFile(programFile(name));
    e.FONT_READ_Click();
    EXPECT_EQ(boxTexts(), std::vector<QString>{"This File don't Open| Error"});
    EXPECT_EQ(shared().FontDots, sim::sampleUserGlyphs());
  }

  // A folder that does not exist, and a directory where the file should be.
  QDir(dir.path()).mkdir(QStringLiteral("taken.FK3"));
  for (const QString &target : {programFile("no/such/folder/f.FK3"), programFile("taken.FK3")}) {
    dialogs->boxes.clear();
    answerFile(target);
    e.FONT_SAVE_Click();
    EXPECT_EQ(boxTexts(), std::vector<QString>{"Error| Error"});
    EXPECT_EQ(e.MSFlexGrid1->highLight(), 1);
  }
  // The failed saves neither replaced the directory nor created the missing folders.
  EXPECT_TRUE(QFileInfo(programFile("taken.FK3")).isDir());
  EXPECT_FALSE(QFile::exists(programFile("no/such/folder/f.FK3")));

  // While a transfer runs both items do nothing.
  dialogs->fileRequests.clear();
  e.COM_TYPE = 13;
  e.FONT_SAVE_Click();
  e.FONT_READ_Click();
  EXPECT_TRUE(dialogs->fileRequests.empty());
  // Back to 0, the value the editor holds when no transfer runs.
  e.COM_TYPE = 0;
}

} // namespace
} // namespace memedit::test

// The tests run under a QApplication, which the widgets and events need.
int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
