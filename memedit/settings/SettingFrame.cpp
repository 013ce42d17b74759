#include "memedit/settings/SettingFrame.h"

#include "memedit/settings/SetModePage.h"
#include "memedit/settings/SetModeTransfers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace memedit {

namespace {

// The settings stand in two columns of labels and boxes, so that the frame is half as high and
// the "Common Set" page fits a small screen: the upper half of the rows of `all` goes to
// `first`, the lower half to `second`.
void splitRows(QGridLayout &all, QGridLayout &first, QGridLayout &second) {
  const int rows = all.rowCount();
  const int half = (rows + 1) / 2;
  const int columns = all.columnCount();
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      QLayoutItem *item = all.itemAtPosition(r, c);
      if (item == nullptr || item->widget() == nullptr)
        continue;
      QWidget *w = item->widget();
      all.removeWidget(w);
      if (r < half)
        first.addWidget(w, r, c);
      else
        second.addWidget(w, r - half, c);
    }
  }
  second.setRowStretch(rows - half, 1); // a shorter second column keeps its rows at the top
}

} // namespace

SettingFrame::SettingFrame(Form1 &f, SetModePage &p, QWidget *parent)
    : QGroupBox(QStringLiteral("Setting"), parent), form(f), page(p) {
  setObjectName(QStringLiteral("setting"));
  auto *outer = new QVBoxLayout(this);
  auto *holder = new QWidget(this);
  // The boxes are made in one grid of the holder, then stand in two columns.
  auto *all = new QGridLayout(holder);
  page.createBoxes(Panel::SettingFrame, [all](const char *) { return all; });
  auto *first = new QGridLayout;
  auto *second = new QGridLayout;
  splitRows(*all, *first, *second);
  delete all;
  auto *columns = new QHBoxLayout(holder);
  columns->setContentsMargins(0, 0, 0, 0);
  columns->addLayout(first);
  columns->addLayout(second);
  outer->addWidget(holder);

  auto *buttons = new QHBoxLayout;
  const auto button = [&](const char *name, const char *caption, void (SettingFrame::*handler)()) {
    auto *b = new QPushButton(QString::fromLatin1(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, handler);
    buttons->addWidget(b);
    return b;
  };
  buttons->addStretch(1);
  SETTING_WRITE = button("SETTING_WRITE", "Write", &SettingFrame::SETTING_WRITE_Click);
  SETTING_READ = button("SETTING_READ", "Read", &SettingFrame::SETTING_READ_Click);
  SETTING_RESET = button("SETTING_RESET", "Reset", &SettingFrame::SETTING_RESET_Click);
  outer->addLayout(buttons);
}

void SettingFrame::SETTING_READ_Click() {
  runSetModeRead(setModeWindowOf(form), DtmfOnRead::Leave);
}

void SettingFrame::SETTING_WRITE_Click() {
  runSetModeWrite(setModeWindowOf(form));
}

void SettingFrame::SETTING_RESET_Click() {
  page.SETTING_RESET_Click();
}

} // namespace memedit
