// The main window's ways into the font editor ("FONT", also read-all's font step) and the
// version box ("Help(&H)" -> "Version Infomation(&A)").

#include "font_test_support.h"

#include "memedit/font/Form3.h"
#include "platform/ui/Twips.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTimer>

namespace memedit::test {
namespace {

using namespace std::chrono_literals;

class FontOpenTest : public RadioFormTest {
protected:
  FontOpenTest() : RadioFormTest(kFontRadioPort) {}
  void SetUp() override {
    RadioFormTest::SetUp();
    f->move(100, 80);
    sim::presetUserGlyphs(radio, sim::sampleUserGlyphs());
  }

  // Runs `inside` on the modal window of type W once it is up; a window that never comes up,
  // or stays up when it should not, is closed after a while so the test cannot hang.
  template <class W> void whenModal(std::function<void(W &)> inside) {
    auto *poll = new QTimer(f);
    auto *clock = new QElapsedTimer;
    clock->start();
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
      if (auto *w = qobject_cast<W *>(QApplication::activeModalWidget())) {
        poll->stop();
        inside(*w);
      } else if (clock->elapsed() > 20000) {
        poll->stop();
        ADD_FAILURE() << "no modal window";
      } else {
        return;
      }
      delete clock;
      poll->deleteLater();
    });
    poll->start();
  }
  void closeAnyEditorAfter(std::chrono::milliseconds limit) {
    QTimer::singleShot(limit, f, [] {
      if (auto *w = qobject_cast<Form4 *>(QApplication::activeModalWidget())) {
        ADD_FAILURE() << "the editor stayed open";
        w->Command1_Click();
      }
    });
  }
  QPoint offset(int leftTwips, int topTwips) const {
    return f->pos() +
           QPoint(platform::twipsToPixelsX(leftTwips), platform::twipsToPixelsY(topTwips));
  }
};

TEST_F(FontOpenTest, FontButtonOpensAFreshEditorBesideTheMainWindow) {
  shared().FontDots = sim::sampleUserGlyphs();
  whenModal<Form4>([&](Form4 &e) {
    EXPECT_EQ(e.windowTitle(), "Font");
    EXPECT_EQ(e.pos(), offset(3000, 0));
    EXPECT_EQ(e.height(), platform::twipsToPixelsY(9435));
    EXPECT_EQ(e.MSFlexGrid1->rowHeight(15), 400);
    EXPECT_EQ(e.MSFlexGrid1->colWidth(0), 400);
    EXPECT_EQ(e.FONT_LIST->currentIndex(), 0);
    EXPECT_EQ(shared().ShownGlyph, 0);
    EXPECT_EQ(e.COM_TYPE, 0);
    e.MSFlexGrid1->setRow(2);
    e.MSFlexGrid1->setCol(2);
    e.MSFlexGrid1_Click();
    e.FONT_NEXT_Click();
    e.Command1_Click();
  });
  EXPECT_FALSE(f->Command1_Click());
  EXPECT_EQ(shared().ShownGlyph, 1);
  EXPECT_TRUE(radio.commands().empty());

  // Opened again: glyph "1" with the dots as they were left.
  whenModal<Form4>([&](Form4 &e) {
    EXPECT_EQ(e.FONT_LIST->currentIndex(), 0);
    EXPECT_EQ(e.RetryCount, 0);
    EXPECT_EQ(shared().FontDots[0][2][2], sim::sampleUserGlyphs()[0][2][2] == 1 ? 0 : 1);
    e.close(); // the close box does what OK does
  });
  EXPECT_FALSE(f->Command1_Click());
  EXPECT_TRUE(dialogs->boxes.empty());
}

TEST_F(FontOpenTest, ReadAllStepReadsEveryGlyphAndClosesTheEditor) {
  shared().AllSeq = 1;
  closeAnyEditorAfter(20s);
  EXPECT_TRUE(f->Command1_Click());
  EXPECT_EQ(shared().FontDots, sim::sampleUserGlyphs());
  EXPECT_TRUE(dialogs->boxes.empty());
  EXPECT_EQ(shared().AllSeq, 1);
  EXPECT_EQ(shared().ShownGlyph, 0);

  // Read-all drives it while the main window's busy code is set.
  f->TusinState = 5;
  shared().FontDots = {};
  closeAnyEditorAfter(20s);
  EXPECT_TRUE(f->Command1_Click());
  EXPECT_EQ(shared().FontDots, sim::sampleUserGlyphs());
}

TEST_F(FontOpenTest, ReadAllStepWithASilentRadioLeavesTheEditorOpen) {
  shared().AllSeq = 1;
  shortTimeOuts();
  radio.stopAnsweringAfter(0);
  whenModal<Form4>([&](Form4 &e) {
    // Still open after its "Com Error", until the user closes it. A timer looks for the message:
    // a loop of the test's own, run from inside whatever wait the editor was in (its settle, on
    // a busy host), would hold that wait up until the loop gave up.
    auto *look = new QTimer(&e);
    look->setInterval(5);
    QObject::connect(look, &QTimer::timeout, look, [this, &e, look] {
      if (dialogs->boxes.empty())
        return;
      look->stop();
      EXPECT_TRUE(e.isVisible());
      EXPECT_EQ(e.COM_TYPE, 0);
      e.Command1_Click();
    });
    look->start();
  });
  closeAnyEditorAfter(20s);
  EXPECT_FALSE(f->Command1_Click());
  ASSERT_EQ(dialogs->boxes.size(), 1u);
  EXPECT_EQ(dialogs->boxes[0].text, "Com Error");
}

// A port error in the Read ALL that the editor starts as it loads: "Port Error" while it loads,
// then the editor opens and stays open until the user closes it.
TEST_F(FontOpenTest, ReadAllStepWithAPortErrorLeavesTheEditorOpen) {
  ASSERT_TRUE(QFile::link(programFile(QStringLiteral("gone")), programFile("COM9")));
  shared().ComPortNo = 9;
  shared().AllSeq = 1;
  whenModal<Form4>([&](Form4 &e) {
    ASSERT_EQ(dialogs->boxes.size(), 1u);
    EXPECT_EQ(dialogs->boxes[0].text, "Port Error");
    EXPECT_EQ(e.COM_TYPE, 0);
    EXPECT_TRUE(e.FONT_WRITE->isEnabled());
    e.Command1_Click();
  });
  EXPECT_FALSE(f->Command1_Click());
  EXPECT_EQ(dialogs->boxes.size(), 1u);
  EXPECT_EQ(shared().AllSeq, 1);
}

TEST_F(FontOpenTest, VersionBox) {
  whenModal<Form3>([&](Form3 &box) {
    EXPECT_EQ(box.windowTitle(), "Version");
    EXPECT_EQ(box.pos(), offset(2000, 1000));
    EXPECT_EQ(box.Label2->text(), "QZ-K3 Memory Editor");
    EXPECT_EQ(box.Label3->text(), "Version 1_4");
    EXPECT_EQ(box.Label5->text(), "2009/08/11");
    EXPECT_EQ(box.Command1->text(), "OK");
    EXPECT_EQ(box.Image2->pixmap().size(), QSize(218, 43));
    EXPECT_FALSE(box.Image1->pixmap().isNull());
    box.close();
  });
  EXPECT_EQ(f->MenuHelp->title(), "Help(&H)");
  EXPECT_EQ(f->MenuVersion->text(), "Version Infomation(&A)");
  f->MenuVersion->trigger();
  whenModal<Form3>([](Form3 &box) { box.Command1_Click(); });
  f->MenuVersion_Click();
}

TEST_F(FontOpenTest, FontAndVersionAreInertWhileTheMainWindowTransfers) {
  f->TusinState = 232;
  EXPECT_FALSE(f->Command1_Click()); // returns at once: no modal loop ran
  f->MenuVersion_Click();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(radio.commands().empty());
  f->TusinState = 0;
  f->TusinEnd();
  EXPECT_TRUE(f->Command1->isEnabled());
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
