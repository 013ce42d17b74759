#pragma once
// What the font editor tests share: an editor opened as the "FONT" button opens it (without its
// modal loop) beside a main window on the simulated radio, and ways to let its event-driven
// transfer run.

#include "form1_test_support.h"
#include "owed_wait_support.h"

#include "memedit/font/Form4.h"
#include "platform/serial/CommPort.h"
#include "platform/ui/FlexGrid.h"
#include "tests/sim/FontGlyphs.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace memedit::test {

inline constexpr int kFontRadioPort = 6;

// Lets the window's events run until `done` holds; false when it did not within `limit`.
inline bool runEventsUntil(const std::function<bool()> &done,
                           std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > limit.count())
      return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
  return true;
}

class FontEditorTest : public RadioFormTest {
protected:
  FontEditorTest() : RadioFormTest(kFontRadioPort) {}

  // The editor's 200 ms time-out lasts a second in these tests, so a loaded machine never misses
  // a sound answer (some tests relay every byte through a thread of their own, too). A test that
  // waits out time-outs on purpose shortens them for that phase and comes back here.
  static constexpr double kPatientScale = 5.0;
  static void patientTimeOuts() { platform::IntervalTimer::setTimeScale(kPatientScale); }
  void SetUp() override {
    RadioFormTest::SetUp();
    patientTimeOuts();
  }

  void TearDown() override {
    delete editor;
    editor = nullptr;
    RadioFormTest::TearDown();
  }

  // The opener's steps, without the modal show.
  Form4 &openEditor() {
    editor = new Form4;
    for (int i = 0; i < 16; ++i) {
      editor->MSFlexGrid1->setRowHeight(i, kFontCellTwips);
      editor->MSFlexGrid1->setColWidth(i, kFontCellTwips);
    }
    shared().ShownGlyph = 10;
    editor->FONT_LIST->setCurrentIndex(0);
    QObject::connect(editor->ProgressBar1, &QProgressBar::valueChanged, editor,
                     [this](int v) { bar.push_back(v); });
    return *editor;
  }

  static bool runUntil(const std::function<bool()> &done,
                       std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    return runEventsUntil(done, limit);
  }
  bool runUntilIdle() {
    return runUntil([this] { return editor->COM_TYPE == 0; });
  }
  // Lets events run for a while (to see that nothing more happens).
  static void runFor(std::chrono::milliseconds span) {
    runUntil([] { return false; }, span);
  }

  std::vector<QString> boxTexts() {
    std::vector<QString> texts;
    for (const auto &b : dialogs->boxes)
      texts.push_back(b.text + QLatin1Char('|') + b.title);
    return texts;
  }

  // Commands the radio received, of one kind, with their glyph numbers.
  std::vector<int> glyphsOf(sim::CloneCommandKind kind) const {
    std::vector<int> out;
    for (const auto &c : radio.commands())
      if (c.kind == kind)
        out.push_back(static_cast<int>((c.address - sim::kUserGlyphBase) / sim::kUserGlyphBytes));
    return out;
  }
  std::vector<sim::CloneCommand> idents() const {
    std::vector<sim::CloneCommand> out;
    for (const auto &c : radio.commands())
      if (c.kind == sim::CloneCommandKind::Ident)
        out.push_back(c);
    return out;
  }

  // The locked set's buttons and list, enabled or not, in a fixed order.
  std::vector<bool> lockedSetEnabled() const {
    std::vector<bool> on;
    for (QWidget *w : std::initializer_list<QWidget *>{
             editor->FONT_WRITE, editor->R_FONT, editor->IKKATU_ON, editor->IKKATU_OFF,
             editor->FONT_CLEAR, editor->WRITE_ALL, editor->READ_ALL, editor->FONT_NEXT,
             editor->FONT_BACK, editor->ALL_CLEAR, editor->FONT_LIST})
      on.push_back(w->isEnabled());
    return on;
  }
  static std::vector<bool> allEnabled() { return std::vector<bool>(11, true); }

  // True when the grid's cell shows the dot colours of `value`.
  bool cellShows(int r, int c, int value) const {
    platform::FlexGrid *g = editor->MSFlexGrid1;
    const int row = g->row(), col = g->col(), rowSel = g->rowSel(), colSel = g->colSel();
    g->setRow(r);
    g->setCol(c);
    const bool set =
        g->cellBackColor() == QColor(0, 0, 128) && g->cellForeColor() == QColor(255, 0, 0);
    const bool clear = !g->cellBackColor().isValid() && !g->cellForeColor().isValid();
    g->setRow(row);
    g->setCol(col);
    g->setRowSel(rowSel);
    g->setColSel(colSel);
    return value == 1 ? set : clear;
  }
  bool gridShows(const GlyphDots &dots) const {
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 16; ++c)
        if (!cellShows(r, c, dots[r][c]))
          return false;
    return true;
  }

  Form4 *editor = nullptr;
  std::vector<int> bar; // every value the progress bar took
};

} // namespace memedit::test
