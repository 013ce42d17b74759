#pragma once
// What the font editor tests share: an editor opened as the "FONT" button opens it (without its
// modal loop) beside a main window on the simulated radio, and ways to let its event-driven
// transfer run.

#include "form1_test_support.h"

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

// Lets the bound of an answer the radio let go (dropped, cut short, or never sent: a fault or a
// late answer of its timing) pass in a moment, while every try keeps a time-out long enough for
// any answer in time. Once the radio has let an answer go, time-outs are hurried: the try under
// way keeps the time-out it began with, but the bound the link reckons at that time-out is
// short. Once the link owes the answer, time-outs are as long as before again, for the retry;
// `onFirstDebt` runs then, once, before the retry goes out. Every fault the radio serves while it
// lives must leave an answer owed: after a silence the retry would go out hurried.
class QuickBounds {
public:
  static constexpr double kHurriedScale = 0.02; // a bound of ten 200 ms answer times lasts 40 ms

  QuickBounds(const sim::CloneRadio &radio, platform::CommPort &port,
              std::function<void()> onFirstDebt = {})
      : radio(radio), port(port), onFirstDebt(std::move(onFirstDebt)), letGo(answersLetGo()) {
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [this] { look(); });
    watch.start();
  }
  ~QuickBounds() {
    if (hurried)
      platform::IntervalTimer::setTimeScale(patient);
  }
  QuickBounds(const QuickBounds &) = delete;
  QuickBounds &operator=(const QuickBounds &) = delete;

private:
  std::uint64_t answersLetGo() const {
    const sim::CloneCounters c = radio.counters();
    return c.faulted + c.late;
  }
  void look() {
    if (!hurried) {
      const std::uint64_t now = answersLetGo();
      const bool another = now > letGo;
      letGo = now; // a radio whose log was cleared counts from 0 again
      if (!another)
        return;
      patient = platform::IntervalTimer::timeScale();
      platform::IntervalTimer::setTimeScale(kHurriedScale);
      hurried = true;
    } else if (port.lineState().owes()) {
      platform::IntervalTimer::setTimeScale(patient);
      hurried = false;
      if (onFirstDebt)
        std::exchange(onFirstDebt, nullptr)();
    }
  }

  const sim::CloneRadio &radio;
  platform::CommPort &port;
  std::function<void()> onFirstDebt;
  std::uint64_t letGo;
  bool hurried = false;
  double patient = 1.0;
  QTimer watch;
};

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
