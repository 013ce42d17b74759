// frmMain: layout, COM menu, start-up, the run guard and the Start sequence.
#include "fwload/frmMain.h"

#include "fwload/BuiltInImage.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include <initializer_list>

namespace fwload {

namespace {

// Client area in twips, the same unit as every position that place() receives below.
constexpr int kClientWidth = 2400; // twips
constexpr int kClientHeight = 1665;
constexpr int kComPorts = 16;
// Returned by GetCOM when no item is checked: one past the last menu index, 17.
constexpr int kNoComPort = kComPorts + 1;
constexpr int kDefaultBaudOption = 2; // "57600"
const char *const kCaption = "QZ-K3 ver E4.11";
const char *const kUiFont = "ＭＳ Ｐゴシック";

// Left, top, width and height in twips from the parent's top left corner.
void place(QWidget *w, int left, int top, int width, int height) {
  // Each of the four values is converted on its own, so width and height are rounded apart from
  // the position.
  w->setGeometry(platform::twipsToPixelsX(left), platform::twipsToPixelsY(top),
                 platform::twipsToPixelsX(width), platform::twipsToPixelsY(height));
}

// Each helper creates the widget with a parent, which owns and deletes it, and then places it in
// twips.
QPushButton *button(QWidget *parent, const char *caption, int left, int top, int width,
                    int height) {
  auto *b = new QPushButton(QString::fromUtf8(caption), parent);
  place(b, left, top, width, height);
  return b;
}

QLineEdit *textBox(QWidget *parent, const char *text, int left, int top, int width, int height) {
  auto *t = new QLineEdit(QString::fromUtf8(text), parent);
  place(t, left, top, width, height);
  return t;
}

QRadioButton *option(QWidget *parent, const char *caption, int left, int top, int width,
                     int height) {
  auto *o = new QRadioButton(QString::fromUtf8(caption), parent);
  place(o, left, top, width, height);
  return o;
}

QFont uiFont(double points) {
  QFont f(QString::fromUtf8(kUiFont));
  f.setPointSizeF(points);
  return f;
}

} // namespace

frmMain::frmMain(QWidget *parent) : QMainWindow(parent) {
  // The menu must exist before Form_Load, whose mnuCom_Click(1) sets the marks of all sixteen
  // items. The port starts at 38,400 baud with both thresholds 0, and Timer1 is created disabled
  // with the exchange timeout as its interval and connected before Form_Load runs.
  buildLayout();
  buildMenu();
  MSComm1.setSettings(kSettings38400);
  MSComm1.setInBufferSize(kInBufferBytes);
  MSComm1.setOutBufferSize(kOutBufferBytes);
  MSComm1.setRThreshold(0);
  MSComm1.setSThreshold(0);
  Timer1.setInterval(kExchangeTimeoutMs);
  Timer1.setEnabled(false);
  connect(&Timer1, &platform::IntervalTimer::timer, this, &frmMain::Timer1_Timer);
  Form_Load();
}

frmMain::~frmMain() = default;

void frmMain::buildLayout() {
  setWindowTitle(QString::fromUtf8(kCaption));
  // Fixed single border, no minimize or maximize box.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

  auto *client = new QWidget(this);
  client->setFixedSize(platform::twipsToPixelsX(kClientWidth),
                       platform::twipsToPixelsY(kClientHeight));
  setCentralWidget(client);
  // With the fixed-size client as central widget, this keeps the window from being resized, on top
  // of the fixed-size hint.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  Line1 = new QFrame(client);
  Line1->setFrameShape(QFrame::HLine);
  const int lineLeft = platform::twipsToPixelsX(120);
  // Given in pixels: one pixel high, running from 120 to 2280 twips across.
  Line1->setGeometry(lineLeft, 0, platform::twipsToPixelsX(2280) - lineLeft, 1);

  Label1 = new QLabel(QStringLiteral("Ver E4.11"), client);
  place(Label1, 600, 240, 1455, 375);
  Label1->setFont(uiFont(14.25));

  cmdXalit = button(client, kStartButtonCaption, 480, 720, 1455, 495);
  cmdXalit->setFont(uiFont(21.75));
  connect(cmdXalit, &QPushButton::clicked, this, [this] { cmdXalit_Click(); });

  bar = new QProgressBar(client);
  place(bar, 120, 1320, 2175, 255);
  // The bar counts flash lines, so progress is set with a line number between kFirstLine and
  // kLastLine.
  bar->setRange(static_cast<int>(kFirstLine), static_cast<int>(kLastLine));
  bar->setValue(static_cast<int>(kFirstLine));
  bar->setTextVisible(false);
  bar->setVisible(false);

  buildServicePanel(client);
  buildHiddenControls(client);
}

void frmMain::buildMenu() {
  mnuSetting = menuBar()->addMenu(QStringLiteral("COM"));
  mnuPort = mnuSetting->addMenu(QStringLiteral("COM port"));
  // Items 1..16 sit at the same index in mnuCom, leaving [0] empty; each lambda carries its own
  // index to mnuCom_Click.
  for (int i = 1; i <= kComPorts; ++i) {
    mnuCom[i] = mnuPort->addAction(QStringLiteral("COM%1").arg(i));
    mnuCom[i]->setCheckable(true);
    connect(mnuCom[i], &QAction::triggered, this, [this, i] { mnuCom_Click(i); });
  }
}

void frmMain::buildServicePanel(QWidget *client) {
  Text1 = textBox(client, "", 1560, 2640, 1095, 270);
  Text1->installEventFilter(this);

  Command11 = button(client, "Connect", 240, 1440, 1095, 375);
  Command8 = button(client, "Erase", 240, 1800, 1095, 375);
  Command9 = button(client, "Write", 240, 2160, 1095, 375);
  Command10 = button(client, "Disconnect", 240, 2520, 1095, 375);
  cmdCheckSum = button(client, "CS", 3600, 120, 495, 495);
  txtCsStt = textBox(client, "E0000", 4200, 120, 615, 495);
  txtCsStp = textBox(client, "FFFFF", 4920, 120, 615, 495);
  Command1 = button(client, "接続", 6720, 120, 975, 375);
  Command4 = button(client, "接続", 6720, 1680, 975, 375);
  Command7 = button(client, "消去", 6720, 2040, 975, 375);
  Command6 = button(client, "書き込み", 6720, 2400, 975, 375);
  Command5 = button(client, "切断", 6720, 2760, 975, 375);

  Frame2 = new QGroupBox(QString::fromUtf8("ポートの制御"), client);
  place(Frame2, 3600, 960, 2535, 1335);
  const char *const pinModes[] = {"L出力", "H出力", "入力", "読む"};
  for (int i = 0; i < 4; ++i)
    port[i] = option(Frame2, pinModes[i], 240, 240 + 240 * i, 855, 255);
  // The read option is the default pin mode.
  port[3]->setChecked(true);
  txtPinNumber = textBox(Frame2, "", 1200, 240, 1095, 375);
  Command2 = button(Frame2, "GO", 1200, 720, 1095, 495);
  Text2 = textBox(client, "Text2", 2640, 2640, 2775, 270);

  connect(txtPinNumber, &QLineEdit::textChanged, this, [this] { txtPinNumber_Change(); });
  connect(cmdCheckSum, &QPushButton::clicked, this, [this] { cmdCheckSum_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  // Nine buttons are bound through one table of member-function pointers; each click calls its
  // handler on this window.
  const std::pair<QPushButton *, void (frmMain::*)()> steps[] = {
      {Command1, &frmMain::Command1_Click},   {Command4, &frmMain::Command4_Click},
      {Command11, &frmMain::Command11_Click}, {Command8, &frmMain::Command8_Click},
      {Command9, &frmMain::Command9_Click},   {Command10, &frmMain::Command10_Click},
      {Command7, &frmMain::Command7_Click},   {Command6, &frmMain::Command6_Click},
      {Command5, &frmMain::Command5_Click}};
  for (const auto &[b, handler] : steps)
    connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });

  // The whole service panel is hidden right after it is built.
  for (QWidget *w : std::initializer_list<QWidget *>{
           Text1, Command11, Command8, Command9, Command10, cmdCheckSum, txtCsStt, txtCsStp,
           Command1, Command4, Command7, Command6, Command5, Frame2, Text2})
    w->setVisible(false);
}

void frmMain::buildHiddenControls(QWidget *client) {
  Frame1 = new QGroupBox(QStringLiteral("baud rate"), client);
  place(Frame1, 3600, 2400, 1455, 1095);
  const char *const rates[] = {"9600", "38400", "57600"};
  for (int i = 0; i < 3; ++i)
    optBPS[i] = option(Frame1, rates[i], 120, 240 + 240 * i, 1095, 255);
  // Index 2, the 57,600 option, starts checked, while the constructor sets the port itself to
  // 38,400.
  optBPS[kDefaultBaudOption]->setChecked(true);

  for (int i = 0; i < 3; ++i) {
    // Three buttons stacked every 360 twips; each passes its index 0..2 to cmdMacro_Click, and
    // runMacro uses that index as the mode.
    cmdMacro[i] = button(client, "マ", 7800, 480 + 360 * i, 375, 375);
    connect(cmdMacro[i], &QPushButton::clicked, this, [this, i] { cmdMacro_Click(i); });
  }

  Text3 = textBox(client, "", 240, 3000, 2175, 270);
  // Drops reach Text3 only through eventFilter, which also decides whether a drag is accepted.
  Text3->setAcceptDrops(true);
  Text3->installEventFilter(this);

  cmbErase = button(client, "消去", 6720, 480, 975, 375);
  cmbWrite = button(client, "書き込み", 6728, 840, 975, 375);
  cmbEnd = button(client, "切断", 6720, 1200, 975, 375);
  connect(cmbErase, &QPushButton::clicked, this, [this] { cmbErase_Click(); });
  connect(cmbWrite, &QPushButton::clicked, this, [this] { cmbWrite_Click(); });
  connect(cmbEnd, &QPushButton::clicked, this, [this] { cmbEnd_Click(); });

  txtMemory = new QTextEdit(client);
  place(txtMemory, 240, 3360, 5175, 1935);
  txtMemory->setFont(QFont(QStringLiteral("Courier")));
  txtCFG0 = textBox(client, "Text3", 5640, 3000, 975, 270);
  txtCFG1 = textBox(client, "Text3", 5640, 3360, 975, 270);
  Label4 = new QLabel(QStringLiteral("38400 / 1KB"), client);
  place(Label4, 5640, 3720, 1455, 255);

  for (QWidget *w : std::initializer_list<QWidget *>{Frame1, cmdMacro[0], cmdMacro[1], cmdMacro[2],
                                                     Text3, cmbErase, cmbWrite, cmbEnd, txtMemory,
                                                     txtCFG0, txtCFG1, Label4})
    w->setVisible(false);
}

void frmMain::Form_Load() {
  // Runs while running is still false, so COM1 becomes the mark; the image is filled with the
  // built-in one before any command can run.
  mnuCom_Click(1);
  DblClickCount = 0;
  loadBuiltInImage(image);
}

int frmMain::GetCOM() const {
  // The first checked item wins; mnuCom_Click leaves a single mark, so after Form_Load this is
  // comMark.
  for (int i = 1; i <= kComPorts; ++i)
    if (mnuCom[i]->isChecked())
      return i;
  return kNoComPort;
}

bool frmMain::BootBlockMode() const {
  return isBootBlockCode(txtPinNumber->text().toStdString());
}

// While a command runs the pick is refused: the triggered item has already toggled its own mark,
// so the marks are put back as they were.
void frmMain::mnuCom_Click(int index) {
  if (!running)
    comMark = index;
  // For example, with comMark 3 and a pick of COM5 during a run, item 5 is unchecked again and
  // COM3 stays marked.
  for (int i = 1; i <= kComPorts; ++i)
    mnuCom[i]->setChecked(i == comMark);
}

void frmMain::Timer1_Timer() {
  // Turning the timer off at its first tick makes each enable a single timeout instead of a
  // repeating one.
  Timer1.setEnabled(false);
}

void frmMain::cmdXalit_Click() {
  // BusyScope refuses while another command runs; otherwise it takes the boot-block choice that
  // holdsLineToProgram and the whole run use.
  BusyScope run(*this);
  if (!run)
    return;
  // Erasing is the first thing the loader does: an image with nothing to write in this run's
  // range would leave the radio with empty flash, so nothing is sent at all.
  if (!holdsLineToProgram(image, runBootBlockMode)) {
    report(QStringLiteral("Write failed."), QStringLiteral("NG"), vbExclamation);
    return;
  }
  // The button stays disabled and the bar visible until the sequence returns, whether it
  // succeeded, failed or was stopped by a close.
  cmdXalit->setEnabled(false);
  bar->setValue(bar->minimum());
  bar->setVisible(true);
  // Only an OK answer with no close pending goes on to the flash sequence. RE gets its own message
  // and any other answer the general one, and after a close report shows neither.
  const AnswerCode result = IdentifyRadio();
  if (result == Answer::OK && !AbortFlag)
    runMacro(kFlashMode);
  else
    report(result == Answer::RE ? QStringLiteral("Region error") : QStringLiteral("Error"),
           QStringLiteral("NG"), vbExclamation);
  bar->setVisible(false);
  cmdXalit->setEnabled(true);
}

void frmMain::cmdMacro_Click(int index) {
  BusyScope run(*this);
  if (run)
    runMacro(index);
}

void frmMain::runMacro(int index) {
  // An index outside 0..kFlashMode does nothing; kFlashMode runs binary frames, and lower indexes
  // run text records in that mode.
  if (index < 0 || index > kFlashMode)
    return;
  cmdMacro[index]->setEnabled(false);
  if (index == kFlashMode)
    runFrameSequence();
  else
    runTextSequence(index);
  cmdMacro[index]->setEnabled(true);
}

void frmMain::runFrameSequence() {
  // The || chain stops at the first failed step, so nothing after it is sent: a failed erase, for
  // example, leaves ProgramFlash and SendFlashEnd unrun and shows only "Erase failed.". Connect
  // must answer CT, erase BE and end ED.
  if (!stepSucceeded(ConnectLoader(kFlashMode) == Answer::CT, "Connect failed.") ||
      !stepSucceeded(SendBlockErase() == StepResult::answered(Answer::BE), "Erase failed.") ||
      !stepSucceeded(ProgramFlash() == kStepDone, "Write failed.") ||
      !stepSucceeded(SendFlashEnd() == StepResult::answered(Answer::ED), "Disconnect failed."))
    return;
  report(QStringLiteral("Completed."), QStringLiteral("OK"), 0);
  Text1->setText(QStringLiteral("Completed."));
}

// A step of a sequence: true when it succeeded; otherwise its failure message and the sequence
// stops. A close of the window during the step stops the sequence silently.
bool frmMain::stepSucceeded(bool succeeded, const char *failText) {
  // Checked before the step's own result, so after a close even a successful step ends the
  // sequence.
  if (AbortFlag)
    return false;
  if (succeeded)
    return true;
  report(QString::fromUtf8(failText), QStringLiteral("NG"), vbExclamation);
  return false;
}

// The outcome of a step, unless the user closed the window meanwhile: then nobody waits for it.
void frmMain::report(const QString &text, const QString &title, int icon) {
  if (AbortFlag)
    return;
  // The caller's icon is combined with the single OK button.
  platform::MsgBox(text, platform::vbOKOnly | icon, title, this);
}

void frmMain::closeEvent(QCloseEvent *event) {
  if (running) {
    // Stopping a run leaves the radio in its boot loader, half written: the user decides. While
    // the question is open the run waits on; a second close meanwhile asks nothing more.
    if (AbortFlag || closeAsked || !confirmStop()) {
      event->ignore();
      return;
    }
    // The running handler is still on the stack: end its wait, let it unwind and close the
    // port, and close the window when it has returned.
    AbortFlag = true;
    Timer1.setEnabled(false);
    // wakeUp ends the wait the running handler is blocked in. When that handler returns,
    // BusyScope's destructor sees AbortFlag and calls close() again, and that close finds running
    // false and is accepted below.
    wire.wakeUp();
    event->ignore();
    return;
  }
  event->accept();
}

bool frmMain::confirmStop() {
  // closeAsked is set only while the modal question is open, so a close that arrives meanwhile is
  // ignored instead of asking twice.
  closeAsked = true;
  const int answer =
      platform::MsgBox(QString::fromUtf8(kStopRunQuestion),
                       platform::vbYesNo | platform::vbQuestion, QString::fromUtf8(kCaption), this);
  closeAsked = false;
  return answer == platform::vbYes;
}

bool frmMain::eventFilter(QObject *watched, QEvent *event) {
  // A double-click on Text1 is handled here and not passed on to the line edit.
  if (watched == Text1 && event->type() == QEvent::MouseButtonDblClick) {
    Text1_DblClick();
    return true;
  }
  if (watched == Text3) {
    // Drag events on Text3 are always consumed but accepted only when they carry URLs, so a drag
    // without URLs is refused.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto *drag = static_cast<QDropEvent *>(event);
      if (drag->mimeData()->hasUrls())
        drag->acceptProposedAction();
      return true;
    }
    // The drop goes to Text3_OLEDragDrop with its mime data and is accepted whatever that handler
    // does with it.
    if (event->type() == QEvent::Drop) {
      auto *drop = static_cast<QDropEvent *>(event);
      Text3_OLEDragDrop(drop->mimeData());
      drop->acceptProposedAction();
      return true;
    }
  }
  // Every other event keeps its normal handling.
  return QMainWindow::eventFilter(watched, event);
}

} // namespace fwload
