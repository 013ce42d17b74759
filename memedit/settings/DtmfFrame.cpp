#include "memedit/settings/DtmfFrame.h"

#include "memedit/settings/SetModeTransfers.h"
#include "platform/ui/PickOnlyComboBox.h"

#include <QClipboard>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

namespace memedit {

namespace {

constexpr QChar kBackspace = QChar(8);

QStringList waitItems() {
  QStringList items = {QStringLiteral("50ms")};
  for (int ms = 100; ms <= 1000; ms += 100)
    items << QStringLiteral("%1ms").arg(ms);
  return items;
}

QStringList timeItems() {
  QStringList items;
  for (int ms = 20; ms <= 200; ms += 20)
    items << QStringLiteral("%1ms").arg(ms);
  for (int ms = 300; ms <= 900; ms += 100)
    items << QStringLiteral("%1ms").arg(ms);
  for (const char *s : {"1.0s", "1.2s", "1.4s", "1.6s", "1.8s", "2.0s"})
    items << QString::fromLatin1(s);
  return items;
}

QStringList dialItems() {
  QStringList items;
  for (int ch = 1; ch <= 9; ++ch)
    items << QStringLiteral("%1Ch").arg(ch);
  return items;
}

bool isDtmfKey(QChar c) {
  return c.unicode() < 0x80 && isDtmfChar(static_cast<char>(c.unicode()));
}

QString dtmfKeysOf(const QString &text) {
  QString keys;
  for (const QChar c : text)
    if (isDtmfKey(c))
      keys += c;
  return keys;
}

// The one rule for whatever comes into a memory box: typed, pasted, dropped, committed by an
// input method, put back by an undo or set by the program. The DTMF characters are picked out
// first and only then cut to 16, so a paste of "1a2b3c..." keeps ten digits, not the digits of
// its first 16 characters. What is cut is the end of the text before the cursor, the end of
// what just went in: an insert takes the room typed keys would, and never pushes out what
// follows it. The cursor stays after what went in.
class DtmfBoxValidator : public QValidator {
public:
  using QValidator::QValidator;
  State validate(QString &text, int &cursor) const override {
    const QString after = dtmfKeysOf(text.mid(cursor)).left(kDtmfMemoryLength);
    const QString before = dtmfKeysOf(text.left(cursor)).left(kDtmfMemoryLength - after.size());
    text = before + after;
    cursor = static_cast<int>(before.size());
    return Acceptable;
  }
};

} // namespace

DtmfFrame::DtmfFrame(Form1 &f, QWidget *parent)
    : QGroupBox(QStringLiteral("DTMF"), parent), form(f) {
  setObjectName(QStringLiteral("Frame_DTMF"));
  auto *grid = new QGridLayout(this);
  const auto *validator = new DtmfBoxValidator(this);
  for (int j = 0; j < kDtmfMemoryCount; ++j) {
    auto *box = new QLineEdit(this);
    box->setObjectName(QStringLiteral("COMMON_DTMF_%1").arg(j));
    // Whatever way text comes in, a box holds no more than a memory: what the radio takes is
    // what the box and the memory file keep. No maximum length: it would cut a pasted text
    // before the validator could pick its DTMF characters out.
    box->setValidator(validator);
    box->installEventFilter(this);
    COMMON_DTMF[static_cast<std::size_t>(j)] = box;
    if (j == 0) {
      box->hide(); // memory 0 travels with every read, write and file, but is never shown
      continue;
    }
    grid->addWidget(new QLabel(QStringLiteral("Ch%1").arg(j), this), j - 1, 0);
    grid->addWidget(box, j - 1, 1);
  }
  const auto list = [&](const char *name, const char *caption, const QStringList &items, int r) {
    auto *box = new platform::PickOnlyComboBox(this);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    grid->addWidget(new QLabel(QString::fromLatin1(caption), this), r, 2);
    grid->addWidget(box, r, 3);
    return box;
  };
  COMMON_WAIT = list("COMMON_WAIT", "Wait", waitItems(), 0);
  COMMON_HEAD = list("COMMON_HEAD", "Head", timeItems(), 1);
  COMMON_BURST = list("COMMON_BURST", "Burst", timeItems(), 2);
  COMMON_PAUSE = list("COMMON_PAUSE", "Pause", timeItems(), 3);
  COMMON_DIAL_CH = list("COMMON_DIAL_CH", "Ch", dialItems(), 4);
  const auto button = [&](const char *name, const char *caption, void (DtmfFrame::*handler)(),
                          int r) {
    auto *b = new QPushButton(QString::fromLatin1(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, handler);
    grid->addWidget(b, r, 3);
    return b;
  };
  RESET_DTMF = button("RESET_DTMF", "Reset", &DtmfFrame::RESET_DTMF_Click, 6);
  READ_DTMF = button("READ_DTMF", "Read", &DtmfFrame::READ_DTMF_Click, 7);
  WRITE_DTMF = button("WRITE_DTMF", "Write", &DtmfFrame::WRITE_DTMF_Click, 8);
  setMemories(DtmfMemories{});
}

DtmfMemories DtmfFrame::memories() const {
  DtmfMemories m;
  for (int j = 0; j < kDtmfMemoryCount; ++j)
    m.memory[static_cast<std::size_t>(j)] =
        COMMON_DTMF[static_cast<std::size_t>(j)]->text().toStdString();
  m.wait = COMMON_WAIT->currentIndex();
  m.head = COMMON_HEAD->currentIndex();
  m.burst = COMMON_BURST->currentIndex();
  m.pause = COMMON_PAUSE->currentIndex();
  m.dialCh = COMMON_DIAL_CH->currentIndex();
  return m;
}

void DtmfFrame::setMemories(const DtmfMemories &m) {
  for (int j = 0; j < kDtmfMemoryCount; ++j)
    COMMON_DTMF[static_cast<std::size_t>(j)]->setText(
        QString::fromStdString(m.memory[static_cast<std::size_t>(j)]));
  COMMON_WAIT->setCurrentIndex(m.wait);
  COMMON_HEAD->setCurrentIndex(m.head);
  COMMON_PAUSE->setCurrentIndex(m.pause);
  COMMON_BURST->setCurrentIndex(m.burst);
  COMMON_DIAL_CH->setCurrentIndex(m.dialCh);
}

void DtmfFrame::RESET_DTMF_Click() {
  if (transferRunning(setModeWindowOf(form)))
    return;
  setMemories(DtmfMemories{});
}

void DtmfFrame::READ_DTMF_Click() {
  runDtmfRead(setModeWindowOf(form));
}

void DtmfFrame::WRITE_DTMF_Click() {
  runDtmfWrite(setModeWindowOf(form));
}

bool DtmfFrame::acceptsKey(const QLineEdit *box, QChar key) {
  if (key == kBackspace)
    return true;
  return box->text().size() < kDtmfMemoryLength && isDtmfKey(key);
}

// The pasted text goes in as typed: its DTMF characters, as many as the box has room for. The
// validator would come to the same text, but a text it has to change loses the box's undo;
// what goes in here is clean already, so Ctrl+Z takes the paste back.
void DtmfFrame::pasteAsTyped(QLineEdit *box) {
  const auto kept = box->text().size() - box->selectedText().size();
  box->insert(dtmfKeysOf(QGuiApplication::clipboard()->text()).left(kDtmfMemoryLength - kept));
}

bool DtmfFrame::eventFilter(QObject *watched, QEvent *event) {
  for (int j = 0; j < kDtmfMemoryCount; ++j) {
    if (watched != COMMON_DTMF[static_cast<std::size_t>(j)])
      continue;
    if (event->type() == QEvent::KeyPress) {
      if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
        pasteAsTyped(COMMON_DTMF[static_cast<std::size_t>(j)]);
        return true;
      }
      // Only keys that type a character pass the filter; moving keys keep working.
      const QString text = static_cast<QKeyEvent *>(event)->text();
      if (!text.isEmpty() && (text.at(0).isPrint() || text.at(0) == kBackspace) &&
          !acceptsKey(COMMON_DTMF[static_cast<std::size_t>(j)], text.at(0)))
        return true;
    }
  }
  return QGroupBox::eventFilter(watched, event);
}

} // namespace memedit
