// "Bank Read" and "Bank Write": the 50 bank sizes between the radio's two bank blocks and the
// bank page. Both are also steps of read-all and write-all.
//
// A read never puts more into the page than its sliders hold: a reply with a digit that is not
// hex, or a size above 1,000, counts as a failed try. After a read, also a failed one, the total
// is recounted from what the page shows, so a radio whose sizes do not add up to 1,000 shows a
// red total and "Bank Write" stays disabled.

#include "memedit/core/BusyCode.h"
#include "memedit/editor/BankPage.h"

#include "memedit/core/Form1.h"
#include "memedit/core/TransferEndings.h"
#include "memedit/editor/BankRules.h"
#include "platform/serial/CommPort.h"

#include <QProgressBar>
#include <QPushButton>

namespace memedit {

namespace {

constexpr int kIdentTries = 3;
constexpr int kBlockTries = 3;
constexpr int kBarMaximum = 100;
constexpr int kAfterIdent = 20;
constexpr int kAfterBlock0 = 60;
constexpr int kDone = 100;
constexpr std::size_t kBankWriteFrameLength = writeFrameLength(kBankBlockBytes);

enum class Step { Done, Failed, Aborted };

void showProgress(Form1 &f, int value) {
  showBar(f, value);
  showPercent(f, value);
}

Step identify(Form1 &f) {
  switch (f.identifyRadio(kIdentTries)) {
  case Form1::LinkResult::Accepted:
    return Step::Done;
  case Form1::LinkResult::Aborted:
    f.unloadMainWindow();
    return Step::Aborted;
  case Form1::LinkResult::Failed:
    break;
  }
  return Step::Failed;
}

// One block read, up to three tries; an accepted block is applied to the page at once.
Step readBlock(Form1 &f, BankPage &page, int block) {
  f.RetryCount = 0;
  while (f.RetryCount < kBlockTries) {
    f.SendBankReadCmd(block);
    f.WaitReply(static_cast<int>(kReadReplyLength));
    if (unloadIfClosing(f))
      return Step::Aborted;
    BankSizes sizes = page.sizes();
    if (decodeBankSizes(f.RxBuf, block, sizes)) {
      page.applySizes(sizes);
      return Step::Done;
    }
    ++f.RetryCount;
  }
  return Step::Failed;
}

Step writeBlock(Form1 &f, int block) {
  f.RetryCount = 0;
  while (f.RetryCount < kBlockTries) {
    f.SendBankWriteCmd(block);
    f.WaitReply(static_cast<int>(writeReplyLength(kBankWriteFrameLength)));
    if (unloadIfClosing(f))
      return Step::Aborted;
    if (isAcceptedWriteReply(f.RxBuf, kBankWriteFrameLength))
      return Step::Done;
    ++f.RetryCount;
  }
  return Step::Failed;
}

} // namespace

void BankPage::READ_BANK_Click() {
  Form1 &f = form;
  if (f.TusinState != 0)
    return;
  Form1::HandlerScope scope(f);
  try {
    beginTransfer(f, busyNumber(BusyCode::BankRead), kBarMaximum);
    switch (identify(f)) {
    case Step::Aborted:
      return;
    case Step::Failed:
      endFailedMessageFirst(f);
      return;
    case Step::Done:
      break;
    }
    showProgress(f, kAfterIdent);
    for (int block = 0; block < 2; ++block) {
      const Step step = readBlock(f, *this, block);
      if (step == Step::Aborted)
        return;
      if (step == Step::Failed) {
        recount(); // block 0 may already be applied
        endFailed(f);
        return;
      }
      if (block == 0)
        showProgress(f, kAfterBlock0);
    }
    recount();
    showProgress(f, kDone);
    endSucceeded(f);
  } catch (const platform::CommPortError &) {
    recount();
    f.portErrorPath();
  }
}

void BankPage::WRITE_BANK_Click() {
  Form1 &f = form;
  if (f.TusinState != 0)
    return;
  Form1::HandlerScope scope(f);
  try {
    WRITE_BANK->setEnabled(false);
    beginTransfer(f, busyNumber(BusyCode::BankWrite), kBarMaximum);
    switch (identify(f)) {
    case Step::Aborted:
      return;
    case Step::Failed:
      endFailed(f);
      return;
    case Step::Done:
      break;
    }
    for (int block = 0; block < 2; ++block) {
      showProgress(f, block == 0 ? kAfterIdent : kAfterBlock0);
      const Step step = writeBlock(f, block);
      if (step == Step::Aborted)
        return;
      if (step == Step::Failed) {
        endFailed(f);
        return;
      }
    }
    showProgress(f, kDone);
    endSucceeded(f);
  } catch (const platform::CommPortError &) {
    f.portErrorPath();
  }
}

} // namespace memedit
