// The main window's ways into the font editor and the version box: the "FONT" button and the
// "Help(&H)" menu.

#include "memedit/core/Form1.h"

#include "memedit/core/SharedState.h"
#include "memedit/font/Form3.h"
#include "memedit/font/Form4.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Twips.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <memory>

namespace memedit {

namespace {

constexpr int kGlyphSize = 16;
constexpr std::int16_t kNoGlyphShown = 10;
constexpr int kEditorLeftTwips = 3000;
constexpr int kVersionLeftTwips = 2000;
constexpr int kVersionTopTwips = 1000;

} // namespace

void Form1::createFontControls(QBoxLayout *row) {
  Command1 = new QPushButton(QStringLiteral("FONT"), centralWidget());
  Command1->setObjectName(QStringLiteral("Command1"));
  connect(Command1, &QPushButton::clicked, this, [this] { (void)Command1_Click(); });
  row->insertWidget(0, Command1);

  MenuHelp = menuBar()->addMenu(QStringLiteral("Help(&H)"));
  MenuHelp->setObjectName(QStringLiteral("MenuHelp"));
  MenuVersion = MenuHelp->addAction(QStringLiteral("Version Infomation(&A)"));
  MenuVersion->setObjectName(QStringLiteral("MenuVersion"));
  connect(MenuVersion, &QAction::triggered, this, &Form1::MenuVersion_Click);
}

bool Form1::Command1_Click() {
  SharedState &s = shared();
  if (s.AllSeq == 0 && TusinState != 0)
    return false;
  HandlerScope scope(*this); // the editor's modal loop runs the window's events
  // A fresh window each time; its Form_Load runs here (and starts Read ALL for read-all).
  auto editor = std::make_unique<Form4>(this);
  for (int i = 0; i < kGlyphSize; ++i) {
    editor->MSFlexGrid1->setRowHeight(i, kFontCellTwips);
    editor->MSFlexGrid1->setColWidth(i, kFontCellTwips);
  }
  s.ShownGlyph = kNoGlyphShown;
  editor->setFixedSize(editor->sizeHint().width(),
                       platform::twipsToPixelsY(kFontEditorHeightTwips));
  editor->move(pos() + QPoint(platform::twipsToPixelsX(kEditorLeftTwips), 0));
  editor->FONT_LIST->setCurrentIndex(0); // paints glyph 0
  editor->exec();
  // Read-all ends at this step when the editor's radio stopped answering.
  if (editor->radioStopped())
    lastCommandEnd = platform::TryEnd::Stopped;
  return editor->allReadCompleted();
}

void Form1::MenuVersion_Click() {
  if (TusinState != 0)
    return;
  HandlerScope scope(*this);
  Form3 box(this);
  box.move(pos() + QPoint(platform::twipsToPixelsX(kVersionLeftTwips),
                          platform::twipsToPixelsY(kVersionTopTwips)));
  box.exec();
}

} // namespace memedit
