// TextBox and RichTextBox: the key filter sees typed keys (and, in the rich text box, text an
// input method commits, one character at a time); the rich text box takes no pasted text.

#include "QtTestMain.h"
#include "platform/ui/TextBox.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

void key(QWidget *w, int qtKey, const QString &text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
  QApplication::sendEvent(w, &press);
}

void type(QWidget *w, const QString &text) {
  for (const QChar c : text)
    key(w, 0, QString(c));
}

void commit(QWidget *w, const QString &text) {
  QInputMethodEvent e;
  e.setCommitString(text);
  QApplication::sendEvent(w, &e);
}

TEST(TextBox, KeyPressDecidesEachTypedKey) {
  TextBox box;
  std::vector<int> seen;
  QObject::connect(&box, &TextBox::KeyPress, [&seen](int *k) {
    seen.push_back(*k);
    if (*k == 'x' || *k == 22)
      *k = 0;
  });
  type(&box, QStringLiteral("axb"));
  key(&box, Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
  EXPECT_EQ(box.text(), QStringLiteral("ab"));
  EXPECT_EQ(seen, (std::vector<int>{'a', 'x', 'b', 22}));
  key(&box, Qt::Key_Backspace, QStringLiteral("\b"));
  EXPECT_EQ(box.text(), QStringLiteral("a"));
  // Delete edits without asking the filter.
  box.setCursorPosition(0);
  key(&box, Qt::Key_Delete, QStringLiteral("\x7f"));
  EXPECT_EQ(box.text(), QString());
  EXPECT_EQ(seen.size(), 5u);
}

TEST(TextBox, LostFocusOnlyWhenTheFocusMovesToAnotherControl) {
  TextBox box;
  int lost = 0;
  QObject::connect(&box, &TextBox::LostFocus, [&lost] { ++lost; });
  QFocusEvent toWindow(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(&box, &toWindow);
  EXPECT_EQ(lost, 0);
  QFocusEvent toControl(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(&box, &toControl);
  EXPECT_EQ(lost, 1);
}

// Drag and drop and the middle button hand their text to insertFromMimeData.
struct DropTarget : RichTextBox {
  using RichTextBox::insertFromMimeData;
};

class RichTextBoxTest : public ::testing::Test {
protected:
  void SetUp() override {
    // At most five characters: a filter that reads the box's text, as the name filter does.
    QObject::connect(&box, &RichTextBox::KeyPress, [this](int *k) {
      seen.push_back(*k);
      if (*k != 8 && box.text().size() >= 5)
        *k = 0;
    });
  }
  DropTarget box;
  std::vector<int> seen;
};

TEST_F(RichTextBoxTest, TypedKeysAndInputMethodTextPassTheFilterCharacterByCharacter) {
  type(&box, QStringLiteral("ab"));
  commit(&box, QStringLiteral("日本語です"));
  EXPECT_EQ(box.text(), QStringLiteral("ab日本語"));
  EXPECT_EQ(seen.size(), 7u);
  key(&box, Qt::Key_Backspace, QStringLiteral("\b"));
  EXPECT_EQ(box.text(), QStringLiteral("ab日本"));
  key(&box, Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_EQ(box.text(), QStringLiteral("ab日本"));
}

TEST_F(RichTextBoxTest, RefusesEveryPastePath) {
  QApplication::clipboard()->setText(QStringLiteral("PASTED"));
  key(&box, Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
  key(&box, Qt::Key_Insert, QString(), Qt::ShiftModifier);
  box.paste(); // what the context menu's Paste does
  QMimeData dropped;
  dropped.setText(QStringLiteral("DROPPED"));
  box.insertFromMimeData(&dropped);
  EXPECT_EQ(box.text(), QString());
  EXPECT_FALSE(box.canPaste());
  EXPECT_FALSE(box.acceptDrops());
}

TEST_F(RichTextBoxTest, CaretPosition) {
  box.setText(QStringLiteral("ABCD"));
  box.setSelStart(1);
  EXPECT_EQ(box.selStart(), 1);
  box.setSelStart(99);
  EXPECT_EQ(box.selStart(), 4);
}

} // namespace

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
