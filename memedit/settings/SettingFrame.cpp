#include "memedit/settings/SettingFrame.h"

#include "memedit/settings/SetModePage.h"
#include "memedit/settings/SetModeTransfers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace memedit {

SettingFrame::SettingFrame(Form1 &f, SetModePage &p, QWidget *parent)
    : QGroupBox(QStringLiteral("Setting"), parent), form(f), page(p) {
  setObjectName(QStringLiteral("setting"));
  auto *outer = new QVBoxLayout(this);
  auto *holder = new QWidget(this);
  auto *grid = new QGridLayout(holder);
  outer->addWidget(holder);
  page.createBoxes(Panel::SettingFrame, [grid](const char *) { return grid; });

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
  runSetModeRead(form, DtmfOnRead::Leave);
}

void SettingFrame::SETTING_WRITE_Click() {
  runSetModeWrite(form);
}

void SettingFrame::SETTING_RESET_Click() {
  page.SETTING_RESET_Click();
}

} // namespace memedit
