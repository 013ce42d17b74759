#pragma once
// What the detail-editing tests share: driving the modal "Memory Setting" dialog from the test,
// typing into its boxes, and channels to put into the table.

#include "form1_test_support.h"

#include "memedit/core/MemRecordCodec.h"
#include "memedit/editor/Form2.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/TextBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <string>

namespace memedit::test {

// Runs `act` on the detail dialog as soon as it is open; the caller then blocks in its exec().
// `act` ends the dialog (OK, Cancel, close box); if it does not, the dialog is cancelled.
// Delete the returned poll when no dialog can open any more.
inline QPointer<QTimer> whenDetailDialogOpens(std::function<void(Form2 &)> act) {
  auto *poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    auto *dialog = qobject_cast<Form2 *>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    poll->stop();
    poll->deleteLater();
    act(*dialog);
    if (dialog->isVisible())
      dialog->reject();
  });
  poll->start(0);
  return poll;
}

inline void typeKeys(QWidget *w, const QString &text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
  }
}

// A channel in use as the table shows it after a read.
inline ChannelRow tableChannel(const std::string &freq, const std::string &name = "") {
  ChannelRow ch;
  ch.memUsed = 1;
  ch.stepIdx = 4;
  ch.carrierIdx = 3;
  ch.txToneIdx = 10;
  ch.rxToneIdx = 12;
  ch.dcsIdx = 20;
  ch.cells[kColFreq] = freq;
  ch.cells[kColMode] = "NFM";
  ch.cells[kColStep] = StepList[ch.stepIdx];
  ch.cells[kColCarrier] = CarrierList[ch.carrierIdx];
  ch.cells[kColToneType] = "Tone";
  ch.cells[kColTxTone] = ToneList[ch.txToneIdx];
  ch.cells[kColRxTone] = ToneList[ch.rxToneIdx];
  ch.cells[kColDcs] = DcsList[ch.dcsIdx];
  ch.cells[kColShift] = "+";
  ch.cells[kColShiftFreq] = "0.600MHz";
  ch.cells[kColSkip] = "*";
  ch.cells[kColName] = namesToTokens(name);
  ch.memName = name;
  return ch;
}

class DetailEditTest : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    f = &makeForm();
  }
  // Opens the dialog on `row` by a double-click and runs `act` in it; true when it opened.
  bool openRow(
      int row, std::function<void(Form2 &)> act = [](Form2 &d) { d.reject(); }) {
    f->MSFlexGrid1->setRow(row);
    return openCurrentRow([this] { f->MSFlexGrid1_DblClick(); }, act);
  }
  // Runs `open` (a double-click, Enter) with `act` waiting for the dialog.
  bool openCurrentRow(const std::function<void()> &open, std::function<void(Form2 &)> act) {
    bool opened = false;
    QPointer<QTimer> poll = whenDetailDialogOpens([&opened, act](Form2 &d) {
      opened = true;
      act(d);
    });
    open();
    delete poll.data();
    return opened;
  }
  void showInRow(int row, const ChannelRow &ch) { f->showChannelInRow(row, ch); }
  ChannelRow rowOf(int row) const { return f->channelOfRow(row); }

  Form1 *f = nullptr;
};

} // namespace memedit::test
