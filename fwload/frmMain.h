#pragma once
// frmMain: the firmware writer's one window. The COM menu picks the port and Start identifies
// the radio, switches its boot loader into flash mode, erases, programs every block of the
// flash image that holds data and ends the flash exchange. The service panel, the baud options,
// the file drop box and the older text-mode buttons are part of the window but hidden.
//
// The handlers are thin: they read the controls, call the boot-loader logic (BootFrame.h,
// TextRecord.h), exchange bytes through MSComm1 and write the outcome back. One exchange runs at
// a time: while a command runs, every other command handler and the COM menu return at once.
// Waiting serves the window's events in a local event loop woken by the port, Timer1 and the
// window's close, so a transfer costs almost no CPU between replies.

#include "fwload/BootFrame.h"
#include "fwload/FlashImage.h"
#include "fwload/TextRecord.h"
#include "platform/serial/CommPort.h"
#include "platform/serial/Exchange.h"
#include "platform/serial/Tries.h"
#include "platform/ui/Timer.h"

#include "platform/ui/Dialogs.h"

#include <QMainWindow>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTextEdit;

namespace fwload {

// What a flash or text-mode command came to: the answer that ended its tries (the frame and
// text commands), done (the writes, which end on no single answer), failed after every try, or
// stopped by a run-time error (the port's, or a line that a text record cannot carry). Kept
// apart from the radio's answer codes: a failure is no answer.
enum class StepOutcome { Answered, Done, Failed, RunTimeError };

struct StepResult {
  StepOutcome outcome = StepOutcome::Failed;
  AnswerCode answer = Answer::Other; // Answered only
  bool operator==(const StepResult &) const = default;
  static constexpr StepResult answered(AnswerCode code) { return {StepOutcome::Answered, code}; }
};
inline constexpr StepResult kStepDone{StepOutcome::Done};
inline constexpr StepResult kStepFailed{StepOutcome::Failed};
inline constexpr StepResult kStepRunTimeError{StepOutcome::RunTimeError};

// The commands SendTextCommand knows.
inline constexpr const char *kEraseCommand = "ERASE";
inline constexpr const char *kEndCommand = "END";

// Message box icons, as the window passes them to MsgBox.
using platform::vbCritical;
using platform::vbExclamation;

// The port's line settings of the three baud options; the port starts with 38,400 baud.
inline constexpr const char *kSettings9600 = "9600,n,8,1";
inline constexpr const char *kSettings38400 = "38400,n,8,1";
inline constexpr const char *kSettings57600 = "57600,n,8,1";
// The port's buffers: a 1,024-byte input buffer, and an output buffer that holds the larger
// piece of a frame.
inline constexpr int kInBufferBytes = 1024;
inline constexpr int kOutBufferBytes = static_cast<int>(kFrameSecondPiece); // 520

// What closing the window during a run asks.
inline constexpr const char *kStopRunQuestion =
    "Firmware writing is not finished. Stop it? The radio stays in its boot loader until it is "
    "written again.";

// The Start button's caption, and the one it shows while the pin box holds the access code.
inline constexpr const char *kStartButtonCaption = "Start";
inline constexpr const char *kBootBlockStartCaption = "乙π";

class frmMain : public QMainWindow {
  Q_OBJECT
public:
  explicit frmMain(QWidget *parent = nullptr);
  ~frmMain() override;

  // ---- what the user sees ------------------------------------------------------------------
  QFrame *Line1 = nullptr;
  QLabel *Label1 = nullptr;
  QPushButton *cmdXalit = nullptr;
  QProgressBar *bar = nullptr;
  QMenu *mnuSetting = nullptr;
  QMenu *mnuPort = nullptr;
  std::array<QAction *, 17> mnuCom{}; // 1..16; [0] unused

  // ---- hidden controls ---------------------------------------------------------------------
  QGroupBox *Frame1 = nullptr;
  std::array<QRadioButton *, 3> optBPS{};
  std::array<QPushButton *, 3> cmdMacro{};
  QPushButton *Command11 = nullptr, *Command8 = nullptr, *Command9 = nullptr, *Command10 = nullptr;
  QPushButton *cmdCheckSum = nullptr;
  QLineEdit *txtCsStt = nullptr, *txtCsStp = nullptr;
  QPushButton *Command1 = nullptr, *Command4 = nullptr, *Command7 = nullptr, *Command6 = nullptr,
              *Command5 = nullptr;
  QGroupBox *Frame2 = nullptr;
  std::array<QRadioButton *, 4> port{};
  QLineEdit *txtPinNumber = nullptr;
  QPushButton *Command2 = nullptr;
  QLineEdit *Text1 = nullptr, *Text2 = nullptr, *Text3 = nullptr;
  QPushButton *cmbErase = nullptr, *cmbWrite = nullptr, *cmbEnd = nullptr;
  QTextEdit *txtMemory = nullptr;
  QLineEdit *txtCFG0 = nullptr, *txtCFG1 = nullptr;
  QLabel *Label4 = nullptr;

  platform::CommPort MSComm1;
  platform::IntervalTimer Timer1;

  // ---- public operations -------------------------------------------------------------------
  // Index (1..16) of the first checked COM item, 17 when none is checked.
  int GetCOM() const;
  // True while the pin box holds the access code.
  bool BootBlockMode() const;
  const FlashImage &flashImage() const { return image; }
  bool busy() const { return running; }
  // The exchange over MSComm1 and Timer1 that every command goes through.
  platform::Link &link() { return wire; }

  // ---- event procedures --------------------------------------------------------------------
  void Form_Load();
  void mnuCom_Click(int index);
  void cmdXalit_Click();
  void cmdMacro_Click(int index);
  void Timer1_Timer();

  void Text1_DblClick();
  void txtPinNumber_Change();
  void cmdCheckSum_Click();
  void Command2_Click();
  void Command1_Click();
  void Command4_Click();
  void Command11_Click();
  void Command8_Click();
  void Command9_Click();
  void Command10_Click();
  void Command7_Click();
  void Command6_Click();
  void Command5_Click();

  void cmbErase_Click();
  void cmbWrite_Click();
  void cmbEnd_Click();

  void Text3_OLEDragDrop(const QMimeData *data);
  void OpenFirmwareFile();

protected:
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  // The one guard of the window: a command handler runs only while no other one does. It takes
  // the boot-block choice once for the whole run, and closes the window when a close arrived
  // while the run was on the stack.
  class BusyScope {
  public:
    explicit BusyScope(frmMain &window) : w(window), acquired(!window.running) {
      if (!acquired)
        return;
      w.running = true;
      w.AbortFlag = false;
      w.runBootBlockMode = w.BootBlockMode();
    }
    ~BusyScope() {
      if (!acquired)
        return;
      w.running = false;
      if (w.AbortFlag)
        w.close();
    }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;
    explicit operator bool() const { return acquired; }

  private:
    frmMain &w;
    bool acquired;
  };
  enum class LineSettings { AllOptions, LowOptionsOnly };

  void buildLayout();
  void buildMenu();
  void buildServicePanel(QWidget *client);
  void buildHiddenControls(QWidget *client);

  // ---- sequences ---------------------------------------------------------------------------
  void runMacro(int index);
  void runFrameSequence();
  void runTextSequence(int mode);
  bool stepSucceeded(bool succeeded, const char *failText);
  void runStep(QPushButton *button, bool hourglass, const std::function<bool()> &step,
               const char *okText, const char *failText);
  void report(const QString &text, const QString &title, int icon);
  // Asks whether a close during a run stops it; true for "Yes".
  bool confirmStop();

  // ---- link ----------------------------------------------------------------------------------
  using Bytes = std::vector<std::uint8_t>;
  std::string lineSettings(LineSettings which) const;
  void applyLineSettings(LineSettings which);
  // Runs `body` with the port open and closes it again; false when the port failed, which
  // leaves the command's result at its failure value.
  bool LinkEnvelope(LineSettings which, const std::function<void()> &body);
  // Runs one command through the retry layer on `wire` (aborted by the window's close).
  platform::TryEnd exchangeWithTries(const platform::Command &command,
                                     const platform::Budget &budget);
  // A text command with one try; the answer `decode` reads from its reply, 8 when none came.
  AnswerCode exchangeText(std::string_view command, std::size_t replyLength,
                          const std::function<AnswerCode(const Bytes &)> &decode);
  // A binary frame (mode 2) or text record (modes 0, 1) as a command of the retry layer:
  // `build` fills TxFrame or txRecord before every try, `judge` weighs a reply that came whole.
  platform::Command frameCommand(int mode, std::function<void()> build,
                                 std::function<platform::Verdict(const Bytes &)> judge);
  void sendFrame(int mode);
  platform::ExchangeResult awaitFrame(int mode, bool retryFollows);
  platform::ExchangeResult awaitText(std::size_t replyLength, bool retryFollows);
  void GatherReply(std::size_t threshold, std::size_t target);
  platform::WaitEnd WaitForInput(std::size_t count);
  platform::ExchangeResult concludeExchange(std::size_t replyLength, bool retryFollows);
  void startExchange(const std::uint8_t *bytes, std::size_t n);

  // ---- boot-loader commands ----------------------------------------------------------------
  // The status and connect commands give the radio's answer code (8 when none came).
  AnswerCode IdentifyRadio();
  AnswerCode ConnectLoader(int mode);
  StepResult SendBlockErase();
  StepResult ProgramFlash();
  StepResult SendFlashEnd();
  StepResult sendFrameCommand(int tries, bool (*ends)(AnswerCode));
  AnswerCode SendPortPinCmd();

  // ---- text mode -----------------------------------------------------------------------------
  StepResult SendTextCommand(const std::string &command, int mode, int block);
  StepResult ProgramFlashText(int mode);
  platform::TryEnd programTextLine(int mode, std::uint32_t line);

  // ---- files ---------------------------------------------------------------------------------
  void LoadFirmwareFile(const QString &fileName);
  bool ShowOpenDialog();

  FlashImage image;
  BootFrame TxFrame{};
  TextRecord txRecord{};
  std::vector<std::uint8_t> LoaderReply;
  std::int16_t DblClickCount = 0;
  int comMark = 0; // the COM item the user last picked
  QString CommonDialog1FileName;

  // Run state: one command or sequence at a time, the boot-block choice taken when it began,
  // and the close that arrived while it ran.
  bool running = false;
  bool runBootBlockMode = false;
  bool AbortFlag = false;
  bool closeAsked = false; // the stop question is open
  // The link's one wait, over MSComm1 and Timer1, aborted by a close. Before the next command
  // goes out, an answer still owed is taken (given up after ten of Timer1's 5,000 ms), and a
  // garbled line must stay quiet for Timer1's interval.
  platform::Link wire{MSComm1, Timer1, platform::AbortCondition([this] { return AbortFlag; })};
};

} // namespace fwload
