#pragma once
// Form5: the group dialog "BANK-LINK Setting". One row per group (Group0..Group9, GroupB), one
// column per bank; a click toggles a membership of GroupMatrix, columns of empty banks are grey.
// "Read" and "Write" move the groups to and from the radio on the dialog's own port and 200 ms
// timer (GroupTransfer.cpp).
//
// A fresh dialog is made by BankPage::GROUP_SET_Click for every "Bank_Link" and destroyed there
// after exec() has returned, so never while one of its handlers is still running: a handler
// that waits runs inside Form_Load or inside exec(). Closing the dialog during a transfer ends
// the transfer at once (timer off, port closed, COM_TYPE 0, no message); so does the main
// window's close. Whenever the dialog closes, its port is closed before the close returns.

#include "memedit/core/CloneFrames.h"
#include "memedit/core/ValueTables.h"
#include "platform/serial/Tries.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace platform {
class CommPort;
class FlexGrid;
class IntervalTimer;
class Link;
struct ExchangeResult;
enum class Verdict;
} // namespace platform

namespace memedit {

class Form1;

inline constexpr int kGroupReplyTimeoutMs = 200;

class Form5 : public QDialog {
  Q_OBJECT
public:
  // Builds the controls; Form_Load is the caller's to run.
  explicit Form5(Form1 &mainWindow);
  ~Form5() override;

  // ---- Controls ---------------------------------------------------------------------------
  platform::FlexGrid *MSFlexGrid1 = nullptr;       // 12 x 55, one fixed row and column
  std::array<QLabel *, 5> Label1{};                // "BANK0～9" .. "BANK40～49"
  QPushButton *GROUP_WRITE = nullptr;              // "Write"
  QPushButton *GROUP_READ = nullptr;               // "Read"
  QPushButton *Command1 = nullptr;                 // "Clear"
  QPushButton *Command2 = nullptr;                 // "OK"
  platform::CommPort *MSComm1 = nullptr;           // the dialog's own port object
  platform::IntervalTimer *SIRIAL_TIMER = nullptr; // 200 ms reply time-out

  // ---- Dialog state -----------------------------------------------------------------------
  int COM_TYPE = 0; // 0 idle, 4 reading, 1 writing
  Bytes IdCommand;
  Bytes RxBuf; // the last reply; empty after a time-out

  // ---- The dialog (Form5.cpp) -------------------------------------------------------------
  void Form_Load();
  void MSFlexGrid1_Click();
  void Command1_Click(); // "Clear"
  void Command2_Click(); // "OK"
  void RepaintGroupGrid();
  // Steps of GROUP_SET_Click that make the dialog ready to be shown: the grid's sizes and
  // headings, the place beside the main window, and the grey columns of empty banks (their
  // memberships are cleared).
  void layOutGrid();
  void placeBesideMainWindow();
  void showBankColumns(const BankMapArray &bankList);

  // True once the dialog has closed itself or been closed (also before it was ever shown).
  bool hasClosed() const { return closed; }
  // True when a read that read-all drove (AllSeq set) completed.
  bool allReadCompleted() const { return readForAll; }
  // The last transfer ended because the radio has stopped answering.
  bool radioStopped() const { return lastEnd == platform::TryEnd::Stopped; }

  // ---- The transfer (GroupTransfer.cpp) ---------------------------------------------------
  void GROUP_READ_Click();
  void GROUP_WRITE_Click();
  void SendGroupReadCmd(int block);
  void SendGroupWriteCmd(int block);
  // Waits for a reply of exactly n bytes on the dialog's port, the 200 ms time-out or the close
  // of either window; takes an accepted reply into RxBuf and closes the port. Aborted also when
  // a close came while the reply was taken: the transfer then stops without a message. After a
  // time-out the link takes what the radio still owes when `retryFollows`.
  platform::ExchangeResult WaitGroupReply(int n, bool retryFollows);
  void SIRIAL_TIMER_Timer();

public slots:
  // Every close comes here (reject() and accept() too): see Form5.cpp.
  void done(int result) override;

private:
  void paintCell(int group, int bank, int state);
  void enableButtons(bool on);
  bool stopping() const;
  // One command through the retry layer on the dialog's link: up to three tries; after a try
  // that failed on the line, the retry waits until the line is in step again (an owed answer
  // taken, a garbled line quiet for the settle time).
  platform::TryEnd exchangeWithTries(const std::function<void()> &send, int replyLength,
                                     const std::function<platform::Verdict(const Bytes &)> &judge);
  platform::TryEnd identifyRadio();
  void sendFrame(const Bytes &frame);
  void endFailed();
  void endStopped();
  void endPortError();
  void closePort();

  Form1 &form;
  std::unique_ptr<platform::Link> link;
  bool closing = false; // the dialog was closed while a transfer ran
  bool closed = false;
  bool readForAll = false;
  platform::TryEnd lastEnd = platform::TryEnd::Accepted; // of the last command
};

} // namespace memedit
