// The title box on the "Common Set" page holds one kind of text whatever way it came: typed keys
// and composed text pass the typing filter, pasted and dropped text is refused by every path, and
// a text put in by a file or the radio keeps the characters the radio shows, at most 16 of them.
// What the box shows is what the radio gets and what a saved file gives back. The DTMF memory
// boxes take the middle button's text through their one rule as well.

#include "transfers_support.h"

#include "memedit/files/CommonSetPage.h"
#include "memedit/files/TitleCodec.h"
#include "memedit/settings/DtmfFrame.h"
#include "memedit/settings/SetModePage.h"
#include "tests/sim/KeyTitleRegions.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace memedit::test {
namespace {

const std::string kKana19 = "あいうえおかきくけこさしすせそたちつて";
const std::string kAscii17 = "ABCDEFGHIJKLMNOPQ";

std::string repeated(const std::string &text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i)
    out += text;
  return out;
}

// The first `count` characters of a UTF-8 text of three-byte characters.
std::string kana(int count) {
  return kKana19.substr(0, static_cast<std::size_t>(count) * 3);
}

// The middle button and a drop hand their text to insertFromMimeData; a test reaches the
// protected member through a pointer to it, which keeps the call virtual.
struct MimeAccess : platform::RichTextBox {
  static void insert(platform::RichTextBox *box, const QMimeData *data) {
    const auto member = &MimeAccess::insertFromMimeData;
    (box->*member)(data);
  }
};

void sendKey(QWidget *w, int key, Qt::KeyboardModifiers modifiers, const QString &text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QCoreApplication::sendEvent(w, &press);
}

// Every way a text reaches the box from the user.
struct Way {
  const char *what;
  std::function<void(platform::RichTextBox *, const QString &)> put;
};

const std::vector<Way> &typingWays() {
  static const std::vector<Way> ways = {
      {"typing",
       [](platform::RichTextBox *box, const QString &text) {
         for (const char32_t c : text.toStdU32String())
           sendKey(box, 0, Qt::NoModifier, QString::fromUcs4(&c, 1));
       }},
      {"an input method, a character at a time",
       [](platform::RichTextBox *box, const QString &text) {
         for (const char32_t c : text.toStdU32String()) {
           QInputMethodEvent commit;
           commit.setCommitString(QString::fromUcs4(&c, 1));
           QCoreApplication::sendEvent(box, &commit);
         }
       }},
  };
  return ways;
}

const std::vector<Way> &pasteWays() {
  static const std::vector<Way> ways = {
      {"Ctrl+V",
       [](platform::RichTextBox *box, const QString &text) {
         QGuiApplication::clipboard()->setText(text);
         sendKey(box, Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
       }},
      {"Shift+Insert",
       [](platform::RichTextBox *box, const QString &text) {
         QGuiApplication::clipboard()->setText(text);
         sendKey(box, Qt::Key_Insert, Qt::ShiftModifier);
       }},
      {"the box's menu",
       [](platform::RichTextBox *box, const QString &text) {
         QGuiApplication::clipboard()->setText(text);
         const std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
         for (QAction *action : menu->actions())
           if (action->text().startsWith(QStringLiteral("&Paste")))
             return action->trigger();
         ADD_FAILURE() << "no Paste in the box's menu";
       }},
      {"the middle button",
       [](platform::RichTextBox *box, const QString &text) {
         // Where the platform has a selection (X11), the click hands it to insertFromMimeData;
         // the offscreen platform has none, so the hand-over is made here as well.
         if (QGuiApplication::clipboard()->supportsSelection())
           QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
         const QPointF at(4, 4);
         QMouseEvent press(QEvent::MouseButtonPress, at, box->viewport()->mapToGlobal(at),
                           Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
         QCoreApplication::sendEvent(box->viewport(), &press);
         QMouseEvent release(QEvent::MouseButtonRelease, at, box->viewport()->mapToGlobal(at),
                             Qt::MiddleButton, Qt::NoButton, Qt::NoModifier);
         QCoreApplication::sendEvent(box->viewport(), &release);
         QMimeData selection;
         selection.setText(text);
         MimeAccess::insert(box, &selection);
       }},
      {"a drop",
       [](platform::RichTextBox *box, const QString &text) {
         QMimeData data;
         data.setText(text);
         const QPoint at(4, 4);
         QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QCoreApplication::sendEvent(box->viewport(), &enter);
         QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QCoreApplication::sendEvent(box->viewport(), &drop);
       }},
  };
  return ways;
}

struct Case {
  std::string input;
  std::string typed; // what keys give: the typing filter stops at a counted length of 16
  std::string put;   // what a file or the radio gives: table characters, at most 16
};

std::vector<Case> cases() {
  return {
      {kKana19, kana(8), kana(16)},
      {kAscii17, kAscii17.substr(0, 16), kAscii17.substr(0, 16)},
      {"亜A", "A", "A"}, // 亜 is not in the character table
      {repeated(":1~", 17), repeated(":1~", 7) + ":1", repeated(":1~", 16)},
      {"A\tB\nC", "ABC", "A B C"},  // control characters: never typed, blanks from a file
      {"ＡＢ😀ｱ", "ＡＢｱ", "ＡＢｱ"}, // a character without a Shift-JIS code
  };
}

class TitleBoxTest : public TransferTest {
protected:
  CommonSetPage &page() { return *f->commonSetPage; }
  platform::RichTextBox *box() { return page().TITLE_TEXT; }
  void saveAs(const QString &path) {
    dialogs->fileAnswers.push_back(path);
    f->TEST_CLICK_Click();
  }
  void open(const QString &path) {
    dialogs->fileAnswers.push_back(path);
    f->ReadFile_Click();
  }
  void freshForm() {
    delete form.data();
    runDeferredDeletes();
    shared() = SharedState{};
    f = &makeForm();
    shared().ComPortNo = kRadioPort;
  }
};

TEST_F(TitleBoxTest, EveryWayInHoldsTheBoxToOneRule) {
  for (const Case &c : cases()) {
    const QString input = QString::fromStdString(c.input);
    for (const Way &way : typingWays()) {
      SCOPED_TRACE(std::string(way.what) + " of \"" + c.input + "\"");
      page().setTitleText("");
      way.put(box(), input);
      EXPECT_EQ(page().titleText(), c.typed);
    }
    for (const Way &way : pasteWays()) {
      SCOPED_TRACE(std::string(way.what) + " of \"" + c.input + "\"");
      page().setTitleText("QZ");
      way.put(box(), input);
      EXPECT_EQ(page().titleText(), "QZ") << "no text gets past the typing filter";
    }
    SCOPED_TRACE("setTitleText of \"" + c.input + "\"");
    page().setTitleText(c.input);
    EXPECT_EQ(page().titleText(), c.put);
    EXPECT_EQ(limitTitleText(page().titleText()), page().titleText());
  }
}

// The box at its limit still types on at the end, and the token buttons keep to it.
TEST_F(TitleBoxTest, ATextPutInLeavesTheCaretAtItsEndAndTheTokensToTheFilter) {
  page().setTitleText(kAscii17.substr(0, 14));
  typingWays()[0].put(box(), QStringLiteral("xy"));
  EXPECT_EQ(page().titleText(), kAscii17.substr(0, 14) + "xy");
  page().setTitleText(kAscii17.substr(0, 15));
  box()->setSelStart(3);
  page().Command2_Click(4);
  EXPECT_EQ(page().titleText(), kAscii17.substr(0, 15) + ":5~");
  EXPECT_EQ(box()->selStart(), 3) << "the token button leaves the caret alone";
  page().Command2_Click(5);
  EXPECT_EQ(page().titleText(), kAscii17.substr(0, 15) + ":5~");
}

// What the box shows after a file or the radio put a title in is what Title Write sends, what
// Title Read gives back, and what a saved file opens as in a fresh program run.
TEST_F(TitleBoxTest, WhatTheBoxShowsIsWhatIsSentAndSaved) {
  const QString path = programFile(QStringLiteral("title.K3"));
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.input);
    page().setTitleText(c.input);
    const std::string shown = page().titleText();
    dialogs->boxes.clear();
    sim::putTitle(radio, sim::RadioTitle{});
    f->TITLE_WRITE_Click();
    expectOneBox("Success", " Finish");
    EXPECT_EQ(page().titleText(), shown);
    page().TITLE_CLEAR_Click();
    dialogs->boxes.clear();
    f->TITLE_READ_Click();
    expectOneBox("Success", " Finish");
    EXPECT_EQ(page().titleText(), shown);

    dialogs->boxes.clear();
    saveAs(path);
    expectOneBox("Save File", "Finish");
    freshForm();
    dialogs->boxes.clear();
    open(path);
    expectOneBox("Read File", "Finish");
    EXPECT_EQ(page().titleText(), shown);
  }
  // 16 kana fill the radio's 16 codes.
  page().setTitleText(kKana19);
  f->TITLE_WRITE_Click();
  const sim::RadioTitle sent = sim::titleIn(radio);
  EXPECT_EQ(sent.codes[0], 0x82A0);  // あ
  EXPECT_EQ(sent.codes[15], 0x82BD); // た
}

// The middle button hands a DTMF memory box its selection through QLineEdit::insert, the same
// path as a paste: the box's rule keeps the DTMF characters and cuts them to 16.
TEST_F(TitleBoxTest, DtmfBoxesTakeTheMiddleButtonsTextThroughTheirRule) {
  QLineEdit *memory = f->setModePage->dtmfFrame()->COMMON_DTMF[3];
  memory->setText(QStringLiteral("00"));
  memory->insert(QStringLiteral("1a2b3c4d5e6f7g8h9i0j1k2l3m4n"));
  EXPECT_EQ(memory->text(), QStringLiteral("0012345678901234"));
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
