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
#include "memedit/core/TransferSteps.h"
#include "memedit/editor/BankRules.h"
#include "platform/serial/CommPort.h"
#include "platform/serial/Tries.h"

#include <QProgressBar>
#include <QPushButton>

namespace memedit {

namespace {

constexpr int kBlockTries = 3;
constexpr int kBlockCount = 2;
constexpr int kBarMaximum = 100;
constexpr int kAfterIdent = 20;
constexpr int kAfterBlock0 = 60;
constexpr int kDone = 100;
constexpr std::size_t kBankWriteFrameLength = writeFrameLength(kBankBlockBytes);

// The failure of a read after the identification: block 0 may already be on the page, so the
// total is recounted from what it shows.
void endFailedRead(Form1 &f) {
  f.bankPage->recount();
  endFailed(f);
}

} // namespace

void BankPage::READ_BANK_Click() {
  Form1 &f = form;
  if (f.TusinState != 0)
    return;
  Form1::HandlerScope scope(f);
  try {
    beginTransfer(f, busyNumber(BusyCode::BankRead), kBarMaximum);
    if (endedAtIdentification(f, {.failed = endFailedMessageFirst}))
      return;
    showProgress(f, kAfterIdent);
    for (int block = 0; block < kBlockCount; ++block) {
      // A block is applied at once; a reply that does not decode is a failed try.
      BankSizes read{};
      const platform::TryEnd end = sendWithOwnTries(
          f, [&] { f.SendBankReadCmd(block); }, static_cast<int>(kReadReplyLength),
          [&](const Bytes &reply) {
            read = sizes();
            return platform::dataCheck(decodeBankSizes(reply, block, read));
          },
          kBlockTries);
      if (endedAt(f, end, endFailedRead))
        return;
      applySizes(read);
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
    if (endedAtIdentification(f))
      return;
    for (int block = 0; block < kBlockCount; ++block) {
      showProgress(f, block == 0 ? kAfterIdent : kAfterBlock0);
      const platform::TryEnd end = sendWithOwnTries(
          f, [&] { f.SendBankWriteCmd(block); },
          static_cast<int>(writeReplyLength(kBankWriteFrameLength)),
          writeReplyJudge(kBankWriteFrameLength), kBlockTries);
      if (endedAt(f, end, endFailed))
        return;
    }
    showProgress(f, kDone);
    endSucceeded(f);
  } catch (const platform::CommPortError &) {
    f.portErrorPath();
  }
}

} // namespace memedit
