// frmMain: the hidden service panel (reveal, byte sum, port pin, single steps, boot-block
// caption) and the firmware file load through the drop box or the open dialog.
#include "fwload/frmMain.h"

#include "fwload/FirmwareFile.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include <filesystem>
#include <initializer_list>
#include <limits>

namespace fwload {

namespace {

constexpr int kRevealClicks = 5;
const char *const kFirmwareFilter = "MOT & HEX|*.mot;*.hex|Mot Files (*.mot)|*.mot|Hex Files "
                                    "(*.hex)|*.hex|All Files (*.*)|*.*";

int iconFlag(MessageIcon icon) {
  switch (icon) {
  case MessageIcon::Exclamation:
    return vbExclamation;
  case MessageIcon::Critical:
    return vbCritical;
  case MessageIcon::None:
    break;
  }
  return 0;
}

} // namespace

void frmMain::Text1_DblClick() {
  if (DblClickCount < std::numeric_limits<std::int16_t>::max())
    ++DblClickCount;
  if (DblClickCount < kRevealClicks)
    return;
  for (QWidget *w : std::initializer_list<QWidget *>{Command11, Command8, Command9, Command10,
                                                     cmdCheckSum, txtCsStt, txtCsStp})
    w->setVisible(true);
}

void frmMain::txtPinNumber_Change() {
  cmdXalit->setText(
      QString::fromUtf8(BootBlockMode() ? kBootBlockStartCaption : kStartButtonCaption));
}

void frmMain::cmdCheckSum_Click() {
  BusyScope run(*this);
  if (!run)
    return;
  const std::uint64_t first = readHexAddressText(txtCsStt->text().toStdString());
  const std::uint64_t last = readHexAddressText(txtCsStp->text().toStdString());
  const std::uint32_t sum = imageByteSum(image, first, last);
  platform::MsgBox(QString::fromStdString(formatCheckSum(sum)), platform::vbOKOnly,
                   QStringLiteral("CHECK SUM"), this);
}

void frmMain::Command2_Click() {
  BusyScope run(*this);
  if (!run)
    return;
  Command2->setEnabled(false);
  const AnswerCode result = SendPortPinCmd();
  Text2->setText(QString::fromUtf8(portPinAnswerText(result)));
  Command2->setEnabled(true);
}

// One step of the service panel: the button is disabled meanwhile (or the pointer shows the
// hourglass), and the outcome comes in a box titled "OK" or "NG".
void frmMain::runStep(QPushButton *button, bool hourglass, const std::function<bool()> &step,
                      const char *okText, const char *failText) {
  BusyScope run(*this);
  if (!run)
    return;
  if (hourglass)
    setCursor(Qt::WaitCursor);
  else
    button->setEnabled(false);
  if (step())
    report(QString::fromUtf8(okText), QStringLiteral("OK"), 0);
  else
    report(QString::fromUtf8(failText), QStringLiteral("NG"), vbExclamation);
  if (hourglass)
    unsetCursor();
  else
    button->setEnabled(true);
}

void frmMain::Command1_Click() {
  runStep(
      Command1, false, [this] { return ConnectLoader(0) == Answer::OK; }, "Connected.",
      "Connect failed.");
}

void frmMain::Command4_Click() {
  runStep(
      Command4, false, [this] { return ConnectLoader(1) == Answer::OK; }, "Connected.",
      "Connect failed.");
}

void frmMain::Command11_Click() {
  runStep(
      Command11, false, [this] { return ConnectLoader(kFlashMode) == Answer::CT; }, "Connected.",
      "Connect failed.");
}

void frmMain::Command8_Click() {
  runStep(
      Command8, false, [this] { return SendBlockErase() == StepResult::answered(Answer::BE); },
      "Erased.", "Erase failed.");
}

void frmMain::Command9_Click() {
  runStep(
      Command9, true, [this] { return ProgramFlash() == kStepDone; }, "Write OK.", "Write failed.");
}

void frmMain::Command10_Click() {
  runStep(
      Command10, false, [this] { return SendFlashEnd() == StepResult::answered(Answer::ED); },
      "Disconnected.", "Disconnect failed.");
}

void frmMain::Command7_Click() {
  runStep(
      Command7, false,
      [this] { return SendTextCommand(kEraseCommand, 1, 0) == StepResult::answered(Answer::OK); },
      "Erased.", "Erase failed.");
}

void frmMain::Command6_Click() {
  runStep(
      Command6, true, [this] { return ProgramFlashText(1) == kStepDone; }, "Write completed.",
      "Write failed.");
}

void frmMain::Command5_Click() {
  runStep(
      Command5, false,
      [this] { return SendTextCommand(kEndCommand, 1, 0) == StepResult::answered(Answer::OK); },
      "Disconnected.", "Disconnect failed.");
}

// ---- firmware files ---------------------------------------------------------------------------

// The first dropped file is loaded; a drop that names no file (text, say) is ignored.
void frmMain::Text3_OLEDragDrop(const QMimeData *data) {
  BusyScope run(*this);
  if (!run || !data || !data->hasUrls())
    return;
  const QUrl first = data->urls().value(0);
  const QString name = first.isLocalFile() ? first.toLocalFile() : QString();
  if (name.isEmpty())
    return;
  Text3->setText(name);
  LoadFirmwareFile(Text3->text());
}

void frmMain::OpenFirmwareFile() {
  BusyScope run(*this);
  if (!run || !ShowOpenDialog())
    return;
  Text3->setText(CommonDialog1FileName);
  LoadFirmwareFile(Text3->text());
}

bool frmMain::ShowOpenDialog() {
  platform::FileDialogRequest request;
  request.filter = QString::fromUtf8(kFirmwareFilter);
  request.filterIndex = 1;
  request.fileMustExist = true;
  request.fileName = CommonDialog1FileName;
  const std::optional<QString> chosen = platform::dialogs().fileDialog(this, request);
  if (!chosen || chosen->isEmpty())
    return false;
  CommonDialog1FileName = *chosen;
  return true;
}

// The image changes only when the whole file was accepted; otherwise the message says why. The
// hourglass stands from the opening of the file until its message has been closed; a file that
// does not open is reported under the ordinary pointer.
void frmMain::LoadFirmwareFile(const QString &fileName) {
  setCursor(Qt::WaitCursor);
  const FirmwareLoad load = fwload::LoadFirmwareFile(
      std::filesystem::path(QFile::encodeName(fileName).toStdString()), image);
  if (!load.opened)
    unsetCursor();
  if (load.message)
    report(QString::fromStdString(load.message->text), QString::fromStdString(load.message->title),
           iconFlag(load.message->icon));
  unsetCursor();
}

} // namespace fwload
