// The set-mode transfers and the DTMF frame's own read and write.
//
// A read applies nothing until everything it received has been checked: the image's digits
// and every position it gives, the write-protect character and each DTMF frame. Then the boxes
// change all at once, Language first (which switches the texts before the other boxes are
// set). A write checks every box it takes a byte from before the first command goes out, and
// builds each frame from the boxes right before sending it, so a retry sends what the boxes
// hold then.

#include "memedit/settings/SetModeTransfers.h"
#include "memedit/core/BusyCode.h"

#include "memedit/core/Form1.h"
#include "memedit/core/RadioMemMap.h"
#include "memedit/core/SharedState.h"
#include "memedit/core/TransferSteps.h"
#include "memedit/settings/DtmfFrame.h"
#include "memedit/settings/SetModePage.h"
#include "platform/serial/CommPort.h"
#include "platform/serial/Tries.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Timer.h"

#include <QComboBox>
#include <QProgressBar>

#include <functional>
#include <optional>

namespace memedit {

namespace {

constexpr int kTries = 3;
constexpr int kProgressMaximum = 100;
constexpr std::array<int, kSetModeBlockCount> kReadBlockProgress = {20, 35, 50};
constexpr int kWriteProtectProgress = 55;
constexpr std::array<int, kDtmfFrameCount> kReadDtmfProgress = {65, 80, 100};
constexpr std::array<int, kSetModeBlockCount> kWriteBlockProgress = {65, 80, 0}; // 0: none
constexpr std::array<int, kDtmfFrameCount> kWriteDtmfProgress = {85, 90, 100};
constexpr int kIdentProgress = 10;
// The write-protect byte's low digit in the read reply.
constexpr std::size_t kWriteProtectCharAt = 14;
constexpr int kWriteProtectPositions = 3;

// One step of a set-mode or DTMF transfer: a command with tries of its own, the count 0 again
// once it is accepted.
platform::TryEnd sendStep(Form1 &f, const std::function<void()> &send, int replyLength,
                          const std::function<platform::Verdict(const Bytes &)> &judge) {
  const platform::TryEnd end = sendWithOwnTries(f, send, replyLength, judge, kTries);
  if (end == platform::TryEnd::Accepted)
    f.RetryCount = 0;
  return end;
}

// A read command; its reply is in RxBuf once accepted. True when the handler ended.
bool readEnded(Form1 &f, const std::function<void()> &send) {
  return endedAt(f, sendStep(f, send, static_cast<int>(kReadReplyLength), judgePageReadReply));
}

// A write command whose frame `build` makes from the boxes right before each try. A frame
// that cannot be built ends on `runTimeError`. True when the handler ended.
bool writeEnded(Form1 &f, const std::function<std::optional<Bytes>()> &build,
                std::size_t commandLength, int receiveBufferSize, void (*runTimeError)(Form1 &)) {
  try {
    return endedAt(f, sendStep(
                          f,
                          [&] {
                            const std::optional<Bytes> frame = build();
                            if (!frame)
                              throw NothingToSend{};
                            f.sendRegionFrame(*frame, receiveBufferSize);
                          },
                          static_cast<int>(writeReplyLength(commandLength)),
                          writeReplyJudge(commandLength)));
  } catch (const NothingToSend &) {
    runTimeError(f);
    return true;
  }
}

void endSuccess(Form1 &f) {
  showProgress(f, kProgressMaximum);
  endSucceeded(f);
}

// The run-time failure ending of a read: "Port Error", AllMode as it was.
void endReadError(Form1 &f) {
  f.portErrorPath();
}

// A write's failure that is not the radio's refusal: "Port Error", and AllMode marks the
// failure for read-all and write-all.
void endWriteError(Form1 &f) {
  f.AllMode = Form1::kAllModeFailed;
  f.portErrorPath();
}

// The write-protect box's position from the reply; none for a character beyond the list,
// which leaves the box as the image put it.
std::optional<int> writeProtectPosition(const Bytes &reply) {
  const std::uint8_t c = reply[kWriteProtectCharAt];
  if (c < '0')
    return 0;
  const int position = c - '0';
  if (position >= kWriteProtectPositions)
    return std::nullopt;
  return position;
}

// The three DTMF frames read into `staged` (decoded only when `decode`). False when the
// handler ended.
bool readDtmfFrames(Form1 &f, bool decode, DtmfMemories &staged, bool progress) {
  for (int frame = 0; frame < kDtmfFrameCount; ++frame) {
    shared().DtmfBlockNo = static_cast<std::int16_t>(frame);
    if (readEnded(f, [&] { f.SendDtmfReadCmd(); }))
      return false;
    if (decode) {
      platform::doEvents();
      const std::optional<DtmfMemories> next = decodeDtmfFrame(f.RxBuf, frame, staged);
      if (!next) {
        endUndecodable(f, endReadError);
        return false;
      }
      staged = *next;
    }
    if (progress)
      showProgress(f, kReadDtmfProgress[static_cast<std::size_t>(frame)]);
  }
  return true;
}

// The three DTMF frames written from the boxes. False when the handler ended.
bool writeDtmfFrames(Form1 &f, bool progress) {
  DtmfFrame &dtmf = *f.setModePage->dtmfFrame();
  for (int frame = 0; frame < kDtmfFrameCount; ++frame) {
    if (writeEnded(
            f,
            [&]() -> std::optional<Bytes> {
              const DtmfMemories m = dtmf.memories();
              if (!canWriteDtmf(m))
                return std::nullopt;
              return dtmfWriteFrame(m, frame);
            },
            writeFrameLength(
                static_cast<std::size_t>(kDtmfFrameBytes[static_cast<std::size_t>(frame)])),
            0, endWriteError))
      return false;
    if (progress)
      showProgress(f, kWriteDtmfProgress[static_cast<std::size_t>(frame)]);
  }
  return true;
}

// The three image blocks read into `image`. False when the handler ended.
bool readImageBlocks(Form1 &f, SettingImageBytes &image, void (*runTimeError)(Form1 &)) {
  for (int block = 0; block < kSetModeBlockCount; ++block) {
    if (readEnded(f, [&] { f.SendSetModeReadCmd(block); }))
      return false;
    if (!storeSettingBlock(image, f.RxBuf, block)) {
      endUndecodable(f, runTimeError);
      return false;
    }
    if (block < kSetModeBlockCount - 1)
      showProgress(f, kReadBlockProgress[static_cast<std::size_t>(block)]);
  }
  return true;
}

} // namespace

void runSetModeRead(Form1 &f, DtmfOnRead dtmf) {
  if (f.TusinState != 0)
    return;
  Form1::HandlerScope scope(f);
  SetModePage &page = *f.setModePage;
  try {
    beginTransfer(f, busyNumber(BusyCode::SetModeRead), kProgressMaximum);
    if (endedAtIdentification(f))
      return;
    showProgress(f, kIdentProgress);

    SettingImageBytes image = page.SettingImage;
    if (!readImageBlocks(f, image, endReadError))
      return;
    std::optional<SetModePositions> shown = positionsFromImage(image, page.positions());
    if (!shown) {
      endReadError(f);
      return;
    }
    showProgress(f, kReadBlockProgress.back());

    if (readEnded(f, [&] { f.SendWriteProtectReadCmd(); }))
      return;
    if (const std::optional<int> p = writeProtectPosition(f.RxBuf))
      (*shown)[static_cast<std::size_t>(setModeRow(BoxArray::Mem))] = *p;
    showProgress(f, kWriteProtectProgress);

    DtmfMemories staged = page.dtmfFrame()->memories();
    if (!readDtmfFrames(f, dtmf == DtmfOnRead::Show, staged, true))
      return;

    // Everything received is sound: now the boxes change, all at once.
    page.SettingImage = image;
    page.applyPositions(*shown);
    if (dtmf == DtmfOnRead::Show)
      page.dtmfFrame()->setMemories(staged);
    endSuccess(f);
  } catch (const platform::CommPortError &) {
    endReadError(f);
  }
}

void runSetModeWrite(Form1 &f) {
  if (f.TusinState != 0)
    return;
  Form1::HandlerScope scope(f);
  SetModePage &page = *f.setModePage;
  try {
    beginTransfer(f, busyNumber(BusyCode::SetModeWrite), kProgressMaximum);
    // Nothing goes out while a box the write takes a byte from has no valid position.
    if (!canWriteSetMode(page.SettingImage, page.positions()) ||
        !canWriteDtmf(page.dtmfFrame()->memories())) {
      endWriteError(f);
      return;
    }
    if (endedAtIdentification(f))
      return;
    showProgress(f, kIdentProgress);

    SettingImageBytes image = page.SettingImage;
    if (!readImageBlocks(f, image, endWriteError))
      return;
    page.SettingImage = image; // the pass-through bytes as the radio holds them now
    showProgress(f, kReadBlockProgress.back());

    for (int block = 0; block < kSetModeBlockCount; ++block) {
      if (writeEnded(
              f,
              [&]() -> std::optional<Bytes> {
                const std::optional<Bytes> data =
                    setModeBlockData(page.SettingImage, page.positions(), block);
                if (!data)
                  return std::nullopt;
                return setModeWriteFrame(*data, block);
              },
              writeFrameLength(static_cast<std::size_t>(setModeBlockLength(block))),
              block < kSetModeBlockCount - 1 ? kLargeReceiveBuffer : 0, endWriteError))
        return;
      if (const int value = kWriteBlockProgress[static_cast<std::size_t>(block)]; value != 0)
        showProgress(f, value);
    }
    if (!writeDtmfFrames(f, true))
      return;
    endSuccess(f);
  } catch (const platform::CommPortError &) {
    endWriteError(f);
  }
}

void runDtmfRead(Form1 &f) {
  if (f.TusinState != 0)
    return;
  Form1::HandlerScope scope(f);
  DtmfFrame &frame = *f.setModePage->dtmfFrame();
  try {
    beginTransfer(f, busyNumber(BusyCode::DtmfRead), kProgressMaximum);
    if (endedAtIdentification(f))
      return;
    DtmfMemories staged = frame.memories();
    if (!readDtmfFrames(f, true, staged, false))
      return;
    frame.setMemories(staged);
    endSuccess(f);
  } catch (const platform::CommPortError &) {
    endReadError(f);
  }
}

bool transferRunning(const Form1 &f) {
  return f.TusinState != 0;
}

void runDtmfWrite(Form1 &f) {
  if (f.TusinState != 0)
    return;
  Form1::HandlerScope scope(f);
  try {
    beginTransfer(f, busyNumber(BusyCode::DtmfWrite), kProgressMaximum);
    if (!canWriteDtmf(f.setModePage->dtmfFrame()->memories())) {
      endWriteError(f);
      return;
    }
    if (endedAtIdentification(f))
      return;
    if (!writeDtmfFrames(f, false))
      return;
    endSuccess(f);
  } catch (const platform::CommPortError &) {
    endWriteError(f);
  }
}

} // namespace memedit
