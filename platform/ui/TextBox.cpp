#include "platform/ui/TextBox.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace platform {

namespace {

constexpr int kCtrlV = 22;
constexpr int kBackspace = 8;
constexpr int kBoxMargin = 8;

// Focus that leaves with the window (another window activated, a menu opened) comes back to
// the same control: that is no LostFocus.
bool leavesControl(Qt::FocusReason reason) {
  return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// Keys with a character code reach KeyPress; Tab and Escape move on or close the window, and
// Delete edits, as they do without any filter.
bool raisesKeyPress(QChar ch) {
  return ch != QLatin1Char('\t') && ch != QLatin1Char('\x1b') && ch != QLatin1Char('\x7f');
}

} // namespace

// ---- TextBox ----------------------------------------------------------------------------------

TextBox::TextBox(QWidget *parent) : QLineEdit(parent) {}

void TextBox::keyPressEvent(QKeyEvent *e) {
  const QString typed = e->text();
  if (typed.size() != 1 || !raisesKeyPress(typed.at(0))) {
    QLineEdit::keyPressEvent(e);
    return;
  }
  int code = typed.at(0).unicode();
  QPointer<TextBox> self(this);
  emit KeyPress(&code);
  if (!self)
    return;
  if (code == 0) {
    e->accept();
    return;
  }
  QLineEdit::keyPressEvent(e);
}

void TextBox::focusOutEvent(QFocusEvent *e) {
  QLineEdit::focusOutEvent(e);
  if (leavesControl(e->reason()))
    emit LostFocus();
}

// ---- RichTextBox ------------------------------------------------------------------------------

RichTextBox::RichTextBox(QWidget *parent) : QTextEdit(parent) {
  setAcceptRichText(false);
  setAcceptDrops(false);
  setTabChangesFocus(true);
  setLineWrapMode(QTextEdit::NoWrap);
  setWordWrapMode(QTextOption::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  document()->setDocumentMargin(2);
  setFixedHeight(sizeHint().height());
}

QString RichTextBox::text() const {
  return toPlainText();
}

void RichTextBox::setText(const QString &s) {
  // One line: a line break from elsewhere becomes a blank.
  QString line = s;
  line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
  setPlainText(line);
}

int RichTextBox::selStart() const {
  return textCursor().position();
}

void RichTextBox::setSelStart(int position) {
  QTextCursor cursor = textCursor();
  cursor.setPosition(std::clamp(position, 0, static_cast<int>(document()->characterCount()) - 1));
  setTextCursor(cursor);
}

QSize RichTextBox::sizeHint() const {
  const QFontMetrics fm(font());
  return {fm.horizontalAdvance(QLatin1Char('M')) * 16 + kBoxMargin, fm.height() + kBoxMargin};
}

QSize RichTextBox::minimumSizeHint() const {
  return sizeHint();
}

bool RichTextBox::accepts(char32_t ch) {
  int code = static_cast<int>(ch);
  emit KeyPress(&code);
  return code != 0;
}

void RichTextBox::keyPressEvent(QKeyEvent *e) {
  e->accept();
  // Pasting is refused whichever shortcut asks for it.
  if (e->matches(QKeySequence::Paste))
    return;
  // One line only.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
    return;
  const QString typed = e->text();
  const std::u32string chars = typed.toStdU32String();
  const bool inserts = !chars.empty() && std::all_of(chars.begin(), chars.end(), [](char32_t c) {
    return c == kBackspace || c == kCtrlV || QChar::isPrint(c);
  });
  if (!inserts) {
    // The text control types a tab for any key that brings one (Ctrl+I does), past the filter.
    if (typed != QLatin1String("\t") || e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab)
      QTextEdit::keyPressEvent(e);
    return;
  }
  QPointer<RichTextBox> self(this);
  if (chars.size() == 1) {
    if (accepts(chars[0]) && self)
      QTextEdit::keyPressEvent(e);
    return;
  }
  // Several characters in one key (a compose sequence): each passes the filter on its own.
  for (const char32_t c : chars) {
    if (!self || c == kBackspace || c == kCtrlV)
      return;
    if (accepts(c) && self)
      textCursor().insertText(QString::fromUcs4(&c, 1));
  }
}

// Text committed by an input method goes in one character at a time, each through the filter
// as if typed; the composition still being edited is shown as it comes.
void RichTextBox::inputMethodEvent(QInputMethodEvent *e) {
  const std::u32string committed = e->commitString().toStdU32String();
  if (committed.empty() && e->replacementLength() == 0) {
    QTextEdit::inputMethodEvent(e);
    return;
  }
  QPointer<RichTextBox> self(this);
  for (const char32_t c : committed) {
    if (!self)
      return;
    // A line break or another control character is no character of a one-line text.
    if (!QChar::isPrint(c) || !accepts(c) || !self)
      continue;
    QInputMethodEvent one;
    one.setCommitString(QString::fromUcs4(&c, 1));
    QTextEdit::inputMethodEvent(&one);
  }
  if (!self)
    return;
  QInputMethodEvent rest(e->preeditString(), e->attributes());
  QTextEdit::inputMethodEvent(&rest);
  e->accept();
}

bool RichTextBox::canInsertFromMimeData(const QMimeData *) const {
  return false;
}

void RichTextBox::insertFromMimeData(const QMimeData *) {}

} // namespace platform
