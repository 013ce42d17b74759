#pragma once
// Form1: memedit's main window, the hub of the program. It owns the channel table, the serial
// port of all its transfers with their reply timer, the busy lock and the pages of the window.
//
// The class is split over several files by topic:
//   Form1.cpp          controls, Form_Load, COM-port menu, closing
//   Form1Link.cpp      the clone link: WaitReply, the time-out, TusinEnd, identification
//   Form1Codec.cpp     the channel record on the grid's current row
//   Form1Transfers.cpp the channel transfers (buttons of the memory page)
//   editor/Form1DetailEdit.cpp  the table's keys, the detail dialog's hand-off and write-back
//   editor/Form1Clearing.cpp    emptying channels, "Up" / "Down", Fn_VisibleRows
//   files/Form1Files.cpp        memory file, state file and CSV commands
//   files/Form1CommonSet.cpp    one-touch keys and title transfers
//   font/Form1Font.cpp          "FONT" and the version box
//   mainwindow/Form1Pages.cpp   what the pages contribute to set-up and TusinEnd
//   mainwindow/Form1AllData.cpp read-all and write-all (menu "Communication(&T)")
// The parts that join the pages of several subsystems live above them, in mainwindow/.
//
// Handlers that talk to the radio catch platform::CommPortError (a port that cannot be opened,
// or one that went away) and end on portErrorPath(). Anything else thrown is a programming
// error and is left to escape.
//
// Form1 deletes itself when it is unloaded (closed by the user, or after a transfer saw the
// abort flag), so create it with new. It is never deleted while one of its handlers is still
// running: the deletion waits until the outermost handler has returned.

#include "memedit/core/ChannelLayout.h"
#include "memedit/core/CloneFrames.h"
#include "memedit/core/PassTable.h"
#include "memedit/core/RadioMemMap.h"
#include "memedit/core/ValueTables.h"
#include "platform/serial/Tries.h"
#include "platform/ui/Dialogs.h"

#include <QMainWindow>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QBoxLayout;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabBar;

namespace platform {
class CommPort;
class FlexGrid;
class IntervalTimer;
class Link;
} // namespace platform

namespace memedit {

namespace memfile {
struct MemoryFileContent;
}
struct OneTouchKeyBytes;

class BankPage;
class OneTouchLists;
class SetModePage;
class SettingFrame;

inline constexpr const char *kCloneSettings = "57600,n,8,1";
inline constexpr int kReplyTimeoutMs = 1000;
inline constexpr int kInBufferSize = 1024;
inline constexpr int kOutBufferSize = 512;
inline constexpr int kLanguageJapanese = 0;
inline constexpr int kLanguageEnglish = 1;
inline constexpr int kNoFocusBank = 100;

class CommonSetPage;

class Form1 : public QMainWindow {
  Q_OBJECT
public:
  explicit Form1(QWidget *parent = nullptr); // builds the controls and runs Form_Load
  ~Form1() override;

  // ---- Controls ---------------------------------------------------------------------------
  platform::FlexGrid *MSFlexGrid1 = nullptr; // the channel table
  platform::CommPort *MSComm1 = nullptr;
  platform::IntervalTimer *SIRIAL_TIMER = nullptr; // reply time-out, 1,000 ms
  QLineEdit *Progress = nullptr;                   // percentage of a transfer
  QProgressBar *ProgressBar1 = nullptr;
  QTabBar *TabStrip1 = nullptr;
  std::array<QWidget *, 4> A_FRAME{};     // page frames: memory, bank, common set, set mode
  BankPage *bankPage = nullptr;           // A_FRAME 1: the bank sizes
  OneTouchLists *oneTouchLists = nullptr; // the one-touch keys' lists on the common-set page
  SetModePage *setModePage = nullptr;     // A_FRAME 3: the set-mode boxes and DTMF memories
  SettingFrame *settingFrame = nullptr;   // the "Setting" frame of the common-set page
  CommonSetPage *commonSetPage = nullptr; // A_FRAME 2: one-touch keys, title, setting frame
  QMenu *MenuFile = nullptr;              // "File(&F)": Open, Save, Import, Export
  QAction *ReadFile = nullptr;
  QAction *TEST_CLICK = nullptr;
  QAction *FILE_INPORT = nullptr;
  QAction *FILE_EXPORT = nullptr;
  QMenu *MenuComPort = nullptr;
  std::array<QAction *, 17> MenuSetCom{}; // items 1..16 ("COM1".."COM16"); [0] unused
  QMenu *Tusin_Botton = nullptr;          // "Communication(&T)"
  QAction *ALL_READ = nullptr;            // "Read All Data(&B)"
  QAction *ALL_WRITE = nullptr;           // "Write All Data(&A)"
  QPushButton *READ_Botton = nullptr;     // "Memory Read"
  QPushButton *WRITE_Botton = nullptr;    // "Memory Write"
  QPushButton *MEM_ONE_READ = nullptr;    // "One Memory Read"
  QPushButton *MEM_ONE_WRITE = nullptr;   // "One Memory Write"
  QPushButton *Command1 = nullptr;        // "FONT": the font editor
  QMenu *MenuHelp = nullptr;              // "Help(&H)"
  QAction *MenuVersion = nullptr;         // "Version Infomation(&A)"

  // ---- Window state -----------------------------------------------------------------------
  Bytes IdCommand;             // "QX~QZ-K3E" CR
  std::int16_t TusinState = 0; // busy code of the running transfer, 0 when idle
  std::uint8_t RetryCount = 0; // tries, then failed exchanges of the running phase
  Bytes RxBuf;                 // the last reply; empty after a time-out
  int RxUBound = -1;           // last position of RxBuf, -1 when nothing was taken
  std::uint8_t AbortFlag = 0;  // 1 once the window has begun to close; never set back
  std::uint8_t AllMode = 0;    // 1 inside read-all/write-all, 2 after a failure, 0 after success
  int MsgResult = 0;           // answer of the last message box
  QString SaveFileName;        // the next file WriteMemoryFile writes
  // The one file dialog of Open, Save, Import and Export: what a command leaves unset carries
  // over from the last use.
  platform::FileDialogRequest CommonDialog1;
  std::int16_t FocusBank = kNoFocusBank;
  std::int16_t CurLanguage = kLanguageEnglish; // language of the captions now shown
  std::uint8_t ScanTimerOn = 0;
  std::uint8_t CurTab = 0; // page shown (1..4); 0 until the first tab click
  BankMapArray BankMap{};  // one-touch bank list position -> bank

  // Work data of the selected-row transfers and the pass table.
  int SelFirst = 0;
  int SelLast = 0;
  int SelCount = 0;
  int SelDone = 0;
  int PassFrame = 0;
  PassTable passWork; // PassOrder and PassTable of the last SendPassListFirst

  // ---- Set-up (Form1.cpp) -----------------------------------------------------------------
  void Form_Load();
  int LoadComPort(); // 1 when the state file was read, 0 when reading failed
  void MenuSetCom_Click(int index);

  // ---- Clone link (Form1Link.cpp) ---------------------------------------------------------
  // Waits until `length` reply bytes have arrived or the reply timer has run out, takes the
  // reply into RxBuf (RxUBound = its last position) and closes the port; after a time-out the
  // link first takes what the radio still owes of the answer when `retryFollows` (another try
  // is to go out). Returns early, port open, when the window is closing (AbortFlag). The caller
  // then tests AbortFlag first.
  // A reply that does not begin with the echo of the command is rejected like a wrong one
  // (RxBuf empty): it belongs to another command. Returns the Link's judgement of the reply.
  platform::ExchangeResult WaitReply(int length, bool retryFollows);
  // The window's exchange primitive over MSComm1, SIRIAL_TIMER and AbortFlag.
  platform::Link &link();
  // Writes a command to the open port after discarding what waits there (late bytes of a
  // reply that timed out). Throws platform::CommPortError.
  void sendCommand(const Bytes &frame);
  void SIRIAL_TIMER_Timer();
  void TusinEnd();
  void Form_Unload();

  // One command of the clone link with its tries: `send` sends the frame (it is called again
  // for every try), WaitReply(replyLength) takes the reply into RxBuf, `judge` decides on a
  // reply that came whole after its own echo. The failed tries are counted in `budget`;
  // before a try on a line out of step the link puts it in step again. Aborted: AbortFlag was
  // found set; the caller unloads and ends. Stopped: the radio has stopped answering (a failure
  // that also ends read-all and write-all). Port failures throw platform::CommPortError.
  platform::TryEnd exchangeWithTries(const std::function<void()> &send, int replyLength,
                                     const std::function<platform::Verdict(const Bytes &)> &judge,
                                     const platform::Budget &budget,
                                     const std::function<void(platform::TryEnd)> &afterTry = {});

  using LinkResult = platform::TryEnd;
  // How the last command of a transfer ended: the window's own (exchangeWithTries), or the one
  // the font editor or the group dialog ended their transfer on. Read-all and write-all end at a
  // step whose radio stopped answering (Stopped).
  platform::TryEnd lastCommandEnd = platform::TryEnd::Accepted;
  // The identification: up to maxTries times open the port, send IdCommand and wait for the
  // 16-byte reply with "OK" at bytes 12 and 13. RetryCount counts the failed tries (it starts
  // at 0 here). Aborted: AbortFlag was found set after a wait; the caller unloads and ends.
  // Port failures throw platform::CommPortError for the handler's error path.
  LinkResult identifyRadio(int maxTries = 3, bool yieldBeforeTry = false);
  // Port settings and number of a transfer ("57600,n,8,1", ComPortNo); the port is closed.
  void preparePort();
  void openPort();  // opens the port when it is closed
  void closePort(); // closes the port when it is open
  // The error path of a transfer handler for a run-time error: "Port Error" titled " Error".
  void portErrorPath();
  // After AbortFlag was found set: hide the window and delete it once no handler runs.
  void unloadMainWindow();

  // Keeps the window alive while a handler runs; every handler that waits or yields holds one.
  class HandlerScope {
  public:
    explicit HandlerScope(Form1 &form);
    ~HandlerScope();
    HandlerScope(const HandlerScope &) = delete;
    HandlerScope &operator=(const HandlerScope &) = delete;

  private:
    Form1 &form;
  };

  // ---- Channel record on the grid's current row (Form1Codec.cpp) --------------------------
  // The read of the row's record: the port closed and readied afresh, timer on, frame out.
  void SendMemReadCmd();
  void DecodeMemRecord(); // from RxBuf, which must hold an accepted read reply
  // The write of the row's record; the reply timer is WaitReply's to start.
  void SendMemWriteCmd();
  // One row as the table and the per-channel arrays hold it, and back.
  ChannelRow channelOfRow(int row) const;
  void showChannelInRow(int row, const ChannelRow &channel);

  // ---- Channel transfers (Form1Transfers.cpp) ---------------------------------------------
  // AllMode: a transfer on its own (not kAllModeStep) reports its success; after it, 0.
  static constexpr std::uint8_t kAllModeDone = 0;
  static constexpr std::uint8_t kAllModeStep = 1; // a step of read-all or write-all
  static constexpr std::uint8_t kAllModeFailed = 2;

  void READ_Botton_Click();
  void WRITE_Botton_Click();
  void MEM_ONE_READ_Click();
  void MEM_ONE_WRITE_Click();
  void ClearUnusedRows();
  // Rebuilds passWork from the PASS rows and sends frame 1 of the pass table; then frame k
  // (2..12) of that same table. Frame 12 sets the busy code 201.
  void SendPassListFirst();
  void SendPassListBlock(int k);

  // ---- Region commands (Form1Regions.cpp) -------------------------------------------------
  // The one port preparation of every sender of the window (platform::readyPort): settings
  // "57600,n,8,1", the receive buffer where given, port ComPortNo while closed, open.
  void readyClonePort(int receiveBufferSize = 0);
  // Each sender builds its frame and sends it; the caller waits for the reply. Sending: the
  // port readied, reply timer on, the whole frame out. A port failure throws for the handler's
  // error path.
  void sendRegionFrame(const Bytes &frame, int receiveBufferSize = 0);
  void SendBankReadCmd(int block);  // block 0 sets the busy code 6, any other 7
  void SendBankWriteCmd(int block); // the sizes of bankSizes()
  void SendOneTouchReadCmd();
  void SendOneTouchWriteCmd(const OneTouchKeys &keys); // the keys as the one-touch page holds them
  void SendTitleReadCmd();                             // busy code 105
  void SendSetModeReadCmd(int block);
  void SendDtmfReadCmd();           // the frame shared().DtmfBlockNo
  void SendWriteProtectReadCmd();   // busy code 600, receive buffer 180
  void SendFontWriteCmd(int glyph); // glyph 0..7 of shared().FontDots, receive buffer 180
  // Block 0 or (any other value) 1 of GroupMatrix, receive buffer 120; write-all's sender.
  void SendGroupWriteCmd(int block);

  // ---- Read-all and write-all (Form1AllData.cpp) -----------------------------------------
  // Every region of the radio in one run, each region by its own transfer as a step. While a
  // run lasts, clicks on the window's buttons and menu items reach no handler.
  void ALL_READ_Click();
  void ALL_WRITE_Click();
  bool allDataRunning() const { return allDataRun; }

  // ---- Files (Form1Files.cpp) -------------------------------------------------------------
  void ReadFile_Click();    // "Open(&O)"
  void TEST_CLICK_Click();  // "Save(&S)"
  void FILE_INPORT_Click(); // "Import(&I)"
  void FILE_EXPORT_Click(); // "Export(&E)"
  // The complete memory file to SaveFileName; false (the old file intact) when it fails.
  bool WriteMemoryFile();
  // What the window's memory file holds, and a checked file's content put into the window.
  memfile::MemoryFileContent memoryFileContent() const;
  void applyMemoryFile(const memfile::MemoryFileContent &content);
  void applyKeyBanks(const std::array<int, kOneTouchKeyCount> &banks); // memfile::KeyFields
  // MemName of every channel in use from its Name cell (tokens as circled digits).
  void BuildNameTable();

  // ---- One-touch keys and title (Form1CommonSet.cpp) --------------------------------------
  void COMMON_ONE_TOUCH_RESET_Click();
  void READ_ONE_TOUCH_Click();
  void WRITE_ONE_TOUCH_Click();
  void TITLE_READ_Click();
  void TITLE_WRITE_Click();
  void SendTitleWriteCmd(); // busy code 103
  // The keys as the page shows them for the radio; none when a key's listed bank has no
  // channel chosen.
  std::optional<OneTouchKeys> oneTouchKeys() const;
  void ShowOneTouchBlock(const std::array<OneTouchKeyBytes, kOneTouchKeyCount> &keys);

  // ---- Font editor and version box (memedit/font/Form1Font.cpp) --------------------------
  // Opens the font editor modally (not while a transfer runs, unless read-all drives it).
  // True when the Read ALL it starts for read-all (AllSeq 1) read every glyph and closed it.
  bool Command1_Click();
  void MenuVersion_Click();

  // ---- Pages (Form1Pages.cpp; the tab handler in editor/MainTabs.cpp) ---------------------
  void TabStrip1_Click();
  void ApplyLanguage(int code);
  // Bank sizes as the bank page holds them, and the value of its total box.
  BankSizes bankSizes() const;
  int totalMemValue() const;
  // Writes the row labels from the bank sizes (bank labels end where the sizes do, never past
  // row 1,000); keeps the current row and selection and ends with the selection on columns 12
  // back to 1.
  void writeRowLabels();

  // ---- Channel editing (editor/Form1DetailEdit.cpp, editor/Form1Clearing.cpp) ------------
  QPushButton *ALL_Reset = nullptr;        // "All Clear"
  QPushButton *Clear_Botton = nullptr;     // "Clear"
  std::array<QPushButton *, 2> LIST_SET{}; // "Up", "Down"
  std::uint8_t PassOverlap = 0;            // 1 when CheckPassOverlap found an overlap
  void MSFlexGrid1_DblClick();
  void MSFlexGrid1_KeyDown(int KeyCode, int Shift); // 13 Enter, 46 Delete
  void WriteDetailToGrid();
  void CheckPassOverlap();
  void ALL_Reset_Click();
  void Clear_Botton_Click();
  void LIST_SET_Click(int Index);
  // Rows that fit into the grid's height less one, its row count when all fit; none without
  // rows.
  std::optional<int> Fn_VisibleRows(const platform::FlexGrid &grdName) const;
  // Empties one row: cells 1 to 12, the five list arrays, MemUsed and MemName.
  void emptyRow(int row);

  // ---- The grid ---------------------------------------------------------------------------
  // Makes `row` the current row with the selection on columns 12 back to 1 of that row alone.
  void selectRowAcross(int row);

signals:
  // Raised when the window begins to close, so a waiting transfer wakes up at once.
  void unloading();

protected:
  void closeEvent(QCloseEvent *event) override;

private:
  void createControls();
  void createMemoryPage();
  void createComPortMenu();
  void createTransferMenu(); // "Communication(&T)" (Form1AllData.cpp)
  void createFileMenu();
  void connectCommonSetPage();
  void createFontControls(QBoxLayout *row); // the "FONT" button and the Help menu
  void writeHeadings();
  void setColumnWidths();
  void writeDefaultRows();
  void showComPortCheck(int checkedItem);
  void ensureReceiveBufferFor(int length);
  void enableTransferControls();
  void createEditingControls(QWidget *frame, QBoxLayout *buttons);
  void enableEditingButtons();
  void deleteSelectedRows();

  // Page presets of Form_Load, in the order of the set-up (Form1Pages.cpp).
  void createPages();
  void resizeToStartSize();
  void presetOneTouchBoxes();
  void presetDtmfBoxes();
  void presetBankSliderTabOrder();
  void presetSetModeBoxes();
  void selectEnglishInLanguageBox();
  void enablePageControls();

  std::shared_ptr<platform::Link> cloneLink; // made by link() on first use
  // In-use flag and name of the edited row before the dialog's OK changed them, put back when
  // the write-back refuses the entry.
  std::uint8_t editedMemUsed = 0;
  std::string editedMemName;
  int handlerDepth = 0;
  bool allDataRun = false; // read-all or write-all is running
  bool unloadRequested = false;
  bool unloadStarted = false;
};

} // namespace memedit
