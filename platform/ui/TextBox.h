#pragma once
// TextBox and RichTextBox: the one-line text boxes the windows were designed around.
//
// Both raise KeyPress for every character that is about to go into the box, with its code
// (Unicode; Backspace 8, Ctrl+V 22); a handler that sets the code to 0 refuses the character.
// TextBox raises it for every key with a character code, control keys included, as the number
// boxes expect; its LostFocus follows the focus moving to another control of the window.
// RichTextBox sees each character of text committed by an input method too, and takes no
// pasted or dropped text by any path (shortcut, context menu, middle button, drag and drop),
// nor a control character (a tab from Ctrl+I, a line break from an input method).

#include <QLineEdit>
#include <QTextEdit>

namespace platform {

class TextBox : public QLineEdit {
  Q_OBJECT
public:
  explicit TextBox(QWidget *parent = nullptr);

signals:
  void KeyPress(int *keyAscii);
  void LostFocus();

protected:
  void keyPressEvent(QKeyEvent *e) override;
  void focusOutEvent(QFocusEvent *e) override;
};

class RichTextBox : public QTextEdit {
  Q_OBJECT
public:
  explicit RichTextBox(QWidget *parent = nullptr);

  QString text() const;
  void setText(const QString &s);
  // Caret position in characters; the caret moves to the end when s is beyond it.
  int selStart() const;
  void setSelStart(int position);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

signals:
  void KeyPress(int *keyAscii);

protected:
  void keyPressEvent(QKeyEvent *e) override;
  void inputMethodEvent(QInputMethodEvent *e) override;
  bool canInsertFromMimeData(const QMimeData *source) const override;
  void insertFromMimeData(const QMimeData *source) override;

private:
  // True when the handlers let the character in.
  bool accepts(char32_t ch);
};

} // namespace platform
