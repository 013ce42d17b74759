// The transfers of the "Common Set" page: the nine one-touch keys and the opening title, each
// read from and written to the radio on its own, and as steps of read-all and write-all.
//
// Both follow one sequence: identification, then the block with up to three tries, then the
// ending. A reply is judged by its length and fixed bytes; its data digits are checked whole
// before anything is shown, and a digit that is no hex digit ends on "Port Error".

#include "memedit/core/BusyCode.h"
#include "memedit/core/Form1.h"

#include "memedit/core/SharedState.h"
#include "memedit/core/TransferSteps.h"
#include "memedit/editor/OneTouchLists.h"
#include "memedit/files/CommonSetPage.h"
#include "memedit/files/OneTouchCodec.h"
#include "memedit/files/TitleCodec.h"
#include "platform/serial/CommPort.h"
#include "platform/serial/Tries.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <functional>

namespace memedit {

namespace {

constexpr int kOneTouchWriteIdentTries = 10;
constexpr std::size_t kOneTouchWriteFrameLength = writeFrameLength(kOneTouchBytes); // 65
constexpr int kBlockTries = 3;
constexpr int kBarMaximum = 100;
constexpr int kHalfWay = 50;
constexpr int kDone = 100;
constexpr int kTitleNameEntry = kMemNameArraySize - 1; // MemName(1624): the converted title

// The start of every transfer of the page: the busy code, the bar at 0, the identification,
// then the bar half-way. True when the handler ends here.
bool endedAtStart(Form1 &f, std::int16_t busy, const Identification &how = {}) {
  beginTransfer(f, busy, kBarMaximum);
  if (endedAtIdentification(f, how))
    return true;
  showProgress(f, kHalfWay);
  return false;
}

// The page's block read with tries of its own; its reply is in RxBuf once accepted. True when
// the handler ends here.
bool blockReadEnded(Form1 &f, const std::function<void()> &send) {
  return endedAt(f, sendWithOwnTries(f, send, static_cast<int>(kReadReplyLength),
                                     judgePageReadReply, kBlockTries));
}

// A read reply whose data does not decode ends on "Port Error".
void endPortError(Form1 &f) {
  f.portErrorPath();
}

// The bar and the percentage at their end and the count back at 0, then the shared success
// ending.
void endWithFullBar(Form1 &f) {
  f.RetryCount = 0;
  showProgress(f, kDone);
  endSucceeded(f);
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
  TusinState = busyNumber(BusyCode::TitleWriteCmd);
  sendRegionFrame(frame);
}

void Form1::TITLE_READ_Click() {
  if (TusinState != 0)
    return;
  HandlerScope scope(*this);
  try {
    if (endedAtStart(*this, busyNumber(BusyCode::TitleRead)))
      return;
    if (blockReadEnded(*this, [this] { SendTitleReadCmd(); }))
      return;
    const auto title = decodeTitleReply(RxBuf);
    if (!title) {
      endUndecodable(*this, endPortError);
      return;
    }
    shared().MemName[kTitleNameEntry] = title->converted;
    commonSetPage->setTitleText(title->boxText);
    commonSetPage->Combo1->setCurrentIndex(title->slideOn ? kSlideOnPosition : kSlideOff);
    endWithFullBar(*this);
  } catch (const platform::CommPortError &) {
    portErrorPath();
  }
}

void Form1::TITLE_WRITE_Click() {
  if (TusinState != 0)
    return;
  HandlerScope scope(*this);
  try {
    if (endedAtStart(*this, busyNumber(BusyCode::TitleWrite)))
      return;
    const platform::TryEnd end = sendWithOwnTries(
        *this, [this] { SendTitleWriteCmd(); },
        static_cast<int>(writeReplyLength(kTitleWriteFrameLength)),
        writeReplyJudge(kTitleWriteFrameLength), kBlockTries);
    if (endedAt(*this, end))
      return;
    endWithFullBar(*this);
  } catch (const platform::CommPortError &) {
    portErrorPath();
  }
}

// ---- One-touch keys -----------------------------------------------------------------------------

void Form1::COMMON_ONE_TOUCH_RESET_Click() {
  if (TusinState != 0)
    return;
  for (int k = 0; k < kOneTouchKeyCount; ++k) {
    oneTouchLists->chooseChannel(k, 0);
    oneTouchLists->chooseBank(k, 0);
    commonSetPage->NO_SET[k]->setChecked(true);
  }
}

std::optional<OneTouchKeys> Form1::oneTouchKeys() const {
  OneTouchKeys keys{};
  for (int k = 0; k < kOneTouchKeyCount; ++k) {
    const OneTouchChoice choice = oneTouchLists->keyOf(k);
    const bool noSet = commonSetPage->NO_SET[k]->isChecked();
    // A listed bank without a chosen channel has nothing to send: refused before sending.
    if (!noSet && !choice.key.noSet && !choice.channelChosen)
      return std::nullopt;
    keys[k] = choice.key;
    keys[k].noSet = noSet || choice.key.noSet;
    keys[k].channel =
        static_cast<std::uint8_t>(std::max(oneTouchLists->COMMON_CH[k]->currentIndex(), 0));
  }
  return keys;
}

void Form1::ShowOneTouchBlock(const OneTouchBlockKeys &keys) {
  const BankSizes sizes = bankSizes();
  for (int k = 0; k < kOneTouchKeyCount; ++k) {
    const OneTouchKeyShown shown = shownKey(keys[k], BankMap, sizes);
    commonSetPage->NO_SET[k]->setChecked(shown.noSet);
    oneTouchLists->chooseBank(k, shown.bankPosition);
    oneTouchLists->chooseChannel(k, shown.channelPosition);
  }
}

void Form1::READ_ONE_TOUCH_Click() {
  if (TusinState != 0)
    return;
  HandlerScope scope(*this);
  try {
    commonSetPage->READ_ONE_TOUCH->setEnabled(false);
    if (endedAtStart(*this, busyNumber(BusyCode::OneTouchRead)))
      return;
    if (blockReadEnded(*this, [this] { SendOneTouchReadCmd(); }))
      return;
    const auto keys = decodeOneTouchReply(RxBuf);
    if (!keys) {
      endUndecodable(*this, endPortError);
      return;
    }
    ShowOneTouchBlock(*keys);
    endWithFullBar(*this);
  } catch (const platform::CommPortError &) {
    portErrorPath();
  }
}

void Form1::WRITE_ONE_TOUCH_Click() {
  if (TusinState != 0)
    return;
  HandlerScope scope(*this);
  if (oneTouchLists->refusesChannelsBeyondTheRadio()) { // before anything is sent
    AllMode = kAllModeFailed;
    return;
  }
  try {
    commonSetPage->WRITE_ONE_TOUCH->setEnabled(false);
    if (endedAtStart(*this, busyNumber(BusyCode::OneTouchWrite),
                     {.tries = kOneTouchWriteIdentTries}))
      return;
    platform::TryEnd end = platform::TryEnd::Failed;
    try {
      // The keys as the page holds them when a try goes out.
      end = sendWithOwnTries(
          *this,
          [this] {
            const auto keys = oneTouchKeys();
            if (!keys)
              throw NothingToSend{};
            SendOneTouchWriteCmd(*keys);
          },
          static_cast<int>(writeReplyLength(kOneTouchWriteFrameLength)),
          writeReplyJudge(kOneTouchWriteFrameLength), kBlockTries);
    } catch (const NothingToSend &) {
      portErrorPath();
      return;
    }
    if (end == platform::TryEnd::Aborted) {
      unloadMainWindow();
      return;
    }
    // The bar shows the end of the write whatever its outcome.
    showProgress(*this, kDone);
    if (end == platform::TryEnd::Accepted)
      endWithFullBar(*this);
    else
      endFailed(*this);
  } catch (const platform::CommPortError &) {
    portErrorPath();
  }
}

} // namespace memedit
