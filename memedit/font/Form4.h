#pragma once
// Form4: the font editor, a modal window of memedit. It shows one of the eight user glyphs of
// shared().FontDots on a 16 x 16 grid, edits its dots, keeps the glyphs in ".FK3" files and moves
// them to and from the radio over a port and a timer of its own.
//
// The window is split over files by topic:
//   Form4.cpp          controls and layout, Form_Load, glyph choice and the editing actions
//   Form4Transfer.cpp  the transfer: its starts, the port's events, the time-out, the codec
//   Form4File.cpp      the font file menu
//
// The transfer has no waiting loop of its own: each step runs from the port's communication
// event or a tick of the 200 ms timer, and COM_TYPE tells the handler what the step is. The
// replies pass the shared link's checks and are logged by it; a try that failed on the line
// has the link take the answer still owed at its time-out, or settle a garbled line before the
// frame goes again (the only waits of the transfer). Closing the window ends a running
// transfer: the timer stops, the port closes, such a wait ends, nothing more is sent. The opener
// destroys the window once its modal loop has returned, never from a handler.

#include "memedit/core/CloneFrames.h"
#include "memedit/font/FontTransfer.h"
#include "platform/serial/Exchange.h"
#include "platform/serial/Tries.h"

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class QAction;
class QComboBox;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;

namespace platform {
class ArrivalWatch;
class CommPort;
class FlexGrid;
class IntervalTimer;
} // namespace platform

namespace memedit {

inline constexpr int kFontTimerMs = 200;
inline constexpr int kFontRetryLimit = 20; // the 21st failed try ends the transfer
inline constexpr int kFontCellTwips = 400;
inline constexpr int kFontEditorHeightTwips = 9435;

class Form4 : public QDialog {
  Q_OBJECT
public:
  explicit Form4(QWidget *parent = nullptr); // builds the controls and runs Form_Load
  ~Form4() override;

  // ---- Controls ---------------------------------------------------------------------------
  platform::FlexGrid *MSFlexGrid1 = nullptr;
  QPushButton *FONT_WRITE = nullptr; // "Write"
  QPushButton *R_FONT = nullptr;     // "Read"
  QPushButton *FONT_CLEAR = nullptr; // "Clear"
  QComboBox *FONT_LIST = nullptr;    // "1" .. "8"
  QPushButton *IKKATU_ON = nullptr;  // "Select Setting"
  QPushButton *IKKATU_OFF = nullptr; // "Select Delete"
  QProgressBar *ProgressBar1 = nullptr;
  QPushButton *WRITE_ALL = nullptr; // "Write ALL"
  QPushButton *READ_ALL = nullptr;  // "Read ALL"
  QPushButton *FONT_NEXT = nullptr; // "NEXT"
  QPushButton *FONT_BACK = nullptr; // "BACK"
  QPushButton *ALL_CLEAR = nullptr; // "All Clear"
  QPushButton *Command1 = nullptr;  // "OK"
  QMenuBar *menuBar = nullptr;
  QMenu *FONT_FILE = nullptr;   // "File(&F)"
  QAction *FONT_READ = nullptr; // "Font File Open(&O)"
  QAction *FONT_SAVE = nullptr; // "Font File Save(&S)"
  platform::CommPort *MSComm1 = nullptr;
  platform::IntervalTimer *SIRIAL_TIMER = nullptr;

  // ---- Window state -----------------------------------------------------------------------
  int COM_TYPE = kFontIdle; // transfer state (FontState, see FontTransfer.h)
  int FontWriteNo = 0;      // Write ALL: glyph frames sent so far
  int FontReadNo = 0;       // Read ALL: glyph frames sent so far
  int RetryCount = 0;       // failed tries counted (time-outs, replies that fail the checks)
  int MsgResult = 0;        // answer of the last message box
  std::array<std::uint8_t, kFontIdentFrameLength> CmdBuf{}; // identification / read frame
  Bytes FontCmd;                                            // the glyph write frame
  Bytes RxBuf;                                              // the last reply
  QString FontFileName;                                     // the save dialog's choice

  // True once the Read ALL that Form_Load started for read-all has read all eight glyphs; the
  // opener asks before it destroys the window.
  bool allReadCompleted() const { return autoReadDone; }
  // The last transfer ended because the radio has stopped answering.
  bool radioStopped() const { return stoppedAnswering; }

  // ---- Editing (Form4.cpp) ----------------------------------------------------------------
  void Form_Load();
  void FONT_LIST_Click();
  void FONT_LIST_KeyPress(int *keyAscii);
  void FONT_BACK_Click();
  void FONT_NEXT_Click();
  void MSFlexGrid1_Click();
  void IKKATU_ON_Click();
  void IKKATU_OFF_Click();
  void FONT_CLEAR_Click();
  void ALL_CLEAR_Click();
  void Command1_Click();

  // ---- Transfer (Form4Transfer.cpp) -------------------------------------------------------
  void FONT_WRITE_Click();
  void R_FONT_Click();
  void WRITE_ALL_Click();
  void READ_ALL_Click();
  void MSComm1_OnComm(int commEvent);
  void SIRIAL_TIMER_Timer();
  void onLineLost();
  void SendFontIdentCmd();
  void SendFontWriteCmd(int glyph);
  void SendSelectedFontWriteCmd();
  void SendFontReadCmd(int glyph);
  void SendSelectedFontReadCmd();
  // Decode RxBuf into the glyph and paint it; false (nothing changed) when the reply's glyph
  // digits are not all upper-case hex digits.
  bool DecodeFontReply(int glyph);
  bool DecodeSelectedFontReply();

  // ---- Font file (Form4File.cpp) ----------------------------------------------------------
  void FONT_SAVE_Click();
  void FONT_READ_Click();
  bool WriteFontFile(); // false when the file could not be written (the old one is intact)
  void ReadFontFile();

  // The file dialog's memory within this window: what the open dialog shows again.
  struct CommonDialogState {
    QString fileName;
    QString initDir;
    int filterIndex = 1;
  } CommonDialog1;

  // ---- Painting (Form4.cpp) ---------------------------------------------------------------
  // Gives the current cell the dot colours of `value` (set only when exactly 1).
  void paintCurrentCell(std::int16_t value);
  // Paints glyph g into all 256 cells, row by row; leaves the current cell at (15, 15).
  void paintGlyph(int glyph);
  void paintAllClear(); // all 256 cells clear, row by row; the current cell ends at (15, 15)
  void setLockedSetEnabled(bool on);

  void done(int result) override;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void createControls();
  void setSelection(std::int16_t value);
  int selectedGlyph() const;

  // Transfer internals (Form4Transfer.cpp).
  void startTransfer(FontTransferKind kind);
  void sendFrame(const std::uint8_t *bytes, std::size_t length);
  void sendByTable(FontFrame frame);
  void onSendEvent();
  bool onReceiveEvent();
  void handleSingleReply();
  void handleBulkReply();
  void failedTry(const FontTransferStep *step);
  bool settleLine();
  platform::Link &radioLink();
  // The retry layer of the transfer under way (a fresh one for every transfer).
  platform::Tries &retryLayer();
  // Whether a try may follow the one now awaited, should it fail.
  bool retryFollows();
  void endComError();
  void endPortFailure();
  void closePort();
  void timerOn();
  void showFontMessage(const QString &text, const QString &title);

  bool closing = false;
  bool autoReadDone = false;
  // Raises the receive event once the awaited reply is all in, without waking the window for
  // every byte that trickles in.
  platform::ArrivalWatch *replyWatch = nullptr;
  // The shared link over MSComm1 and SIRIAL_TIMER: the checks of a reply, the settle, the log.
  std::unique_ptr<platform::Link> link;
  std::unique_ptr<platform::Tries> tries;
  bool stoppedAnswering = false;
  bool settling = false; // the link is settling the line: no port or timer event is handled
};

} // namespace memedit
