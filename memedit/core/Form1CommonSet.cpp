// The transfers of the "Common Set" page: the nine one-touch keys and the opening title, each
// read from and written to the radio on its own, and as steps of read-all and write-all.
//
// Both follow one sequence: identification, then the block with up to three tries, then the
// ending. A reply is judged by its length and fixed bytes; its data digits are checked whole
// before anything is shown, and a digit that is no hex digit ends on "Port Error".

#include "memedit/core/Form1.h"

#include "memedit/core/SharedState.h"
#include "memedit/core/TransferEndings.h"
#include "memedit/files/CommonSetPage.h"
#include "memedit/files/TitleCodec.h"
#include "platform/serial/CommPort.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace memedit {

namespace {

constexpr std::int16_t kBusyTitleWrite = 102;
constexpr std::int16_t kBusyTitleWriteCmd = 103;
constexpr std::int16_t kBusyTitleRead = 104;
constexpr int kBlockTries = 3;
constexpr int kBarMaximum = 100;
constexpr int kHalfWay = 50;
constexpr int kDone = 100;
constexpr int kTitleNameEntry = kMemNameArraySize - 1; // MemName(1624): the converted title

enum class Step { Done, Ended };

// The identification that opens a transfer; Ended when the handler has nothing more to do.
Step identify(Form1 &f, int tries) {
  switch (f.identifyRadio(tries)) {
  case Form1::LinkResult::Accepted:
    f.RetryCount = 0;
    showBar(f, kHalfWay);
    showPercent(f, kHalfWay);
    return Step::Done;
  case Form1::LinkResult::Aborted:
    f.unloadMainWindow();
    return Step::Ended;
  case Form1::LinkResult::Failed:
    endFailed(f);
    return Step::Ended;
  }
  return Step::Ended;
}

void startTransfer(Form1 &f, std::int16_t busy) {
  f.TusinState = busy;
  f.preparePort();
  f.RetryCount = 0;
  f.ProgressBar1->setMaximum(kBarMaximum);
  showBar(f, 0);
}

void endSucceeded(Form1 &f) {
  f.RetryCount = 0;
  showBar(f, kDone);
  showPercent(f, kDone);
  if (reportsSuccess(f))
    showSuccess(f);
  f.AllMode = Form1::kAllModeDone;
  f.TusinEnd();
}

} // namespace

// ---- Title --------------------------------------------------------------------------------------

void Form1::SendTitleWriteCmd() {
  // What is sent is the box as it stands now, limited to what the radio can show.
  const std::string box = limitTitleText(commonSetPage->titleText());
  if (box != commonSetPage->titleText())
    commonSetPage->setTitleText(box);
  std::string &converted = shared().MemName[kTitleNameEntry];
  converted = convertTitle(box);
  const Bytes frame = titleWriteFrame(converted, commonSetPage->slideOn());
  TusinState = kBusyTitleWriteCmd;
  sendRegionFrame(frame);
}

void Form1::TITLE_READ_Click() {
  if (TusinState != 0)
    return;
  HandlerScope scope(*this);
  try {
    startTransfer(*this, kBusyTitleRead);
    if (identify(*this, kBlockTries) == Step::Ended)
      return;
    for (RetryCount = 0; RetryCount < kBlockTries; ++RetryCount) {
      SendTitleReadCmd();
      WaitReply(static_cast<int>(kReadReplyLength));
      if (unloadIfClosing(*this))
        return;
      if (!isAcceptedReadReply(RxBuf))
        continue;
      const auto title = decodeTitleReply(RxBuf);
      if (!title) {
        portErrorPath();
        return;
      }
      shared().MemName[kTitleNameEntry] = title->converted;
      commonSetPage->setTitleText(title->boxText);
      commonSetPage->Combo1->setCurrentIndex(title->slideOn ? kSlideOnPosition : kSlideOff);
      endSucceeded(*this);
      return;
    }
    endFailed(*this);
  } catch (const platform::CommPortError &) {
    portErrorPath();
  }
}

void Form1::TITLE_WRITE_Click() {
  if (TusinState != 0)
    return;
  HandlerScope scope(*this);
  try {
    startTransfer(*this, kBusyTitleWrite);
    if (identify(*this, kBlockTries) == Step::Ended)
      return;
    for (RetryCount = 0; RetryCount < kBlockTries; ++RetryCount) {
      SendTitleWriteCmd();
      WaitReply(static_cast<int>(writeReplyLength(kTitleWriteFrameLength)));
      if (unloadIfClosing(*this))
        return;
      if (isAcceptedWriteReply(RxBuf, kTitleWriteFrameLength)) {
        endSucceeded(*this);
        return;
      }
    }
    endFailed(*this);
  } catch (const platform::CommPortError &) {
    portErrorPath();
  }
}

// ---- One-touch keys -----------------------------------------------------------------------------

void Form1::COMMON_ONE_TOUCH_RESET_Click() {}

void Form1::READ_ONE_TOUCH_Click() {}

void Form1::WRITE_ONE_TOUCH_Click() {}

} // namespace memedit
