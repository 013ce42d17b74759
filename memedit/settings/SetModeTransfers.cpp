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
#include "memedit/core/RadioMemMap.h"
#include "memedit/core/SharedState.h"
#include "memedit/core/TransferSteps.h"
#include "memedit/settings/DtmfFrame.h"
#include "memedit/settings/SetModePage.h"
#include "platform/serial/CommPort.h"
#include "platform/ui/Timer.h"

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
platform::TryEnd sendStep(const SetModeWindow &w, const std::function<void()> &send,
                          int replyLength, const ReplyJudge &judge) {
  const platform::TryEnd end = w.sendWithOwnTries(send, replyLength, judge, kTries);
  if (end == platform::TryEnd::Accepted)
    w.retryCount = 0;
  return end;
}

// A read command; its reply is in w.reply once accepted. True when the handler ended.
bool readEnded(const SetModeWindow &w, const std::function<void()> &send) {
  return w.endedAt(sendStep(w, send, static_cast<int>(kReadReplyLength), judgePageReadReply));
}

using RunTimeError = void (*)(const SetModeWindow &);

// A write command whose frame `build` makes from the boxes right before each try. A frame
// that cannot be built ends on `runTimeError`. True when the handler ended.
bool writeEnded(const SetModeWindow &w, const std::function<std::optional<Bytes>()> &build,
                std::size_t commandLength, int receiveBufferSize, RunTimeError runTimeError) {
  try {
    return w.endedAt(sendStep(
        w,
        [&] {
          const std::optional<Bytes> frame = build();
          if (!frame)
            throw NothingToSend{};
          w.sendFrame(*frame, receiveBufferSize);
        },
        static_cast<int>(writeReplyLength(commandLength)), writeReplyJudge(commandLength)));
  } catch (const NothingToSend &) {
    runTimeError(w);
    return true;
  }
}

void endSuccess(const SetModeWindow &w) {
  w.showProgress(kProgressMaximum);
  w.endSucceeded();
}

// The run-time failure ending of a read: "Port Error", AllMode as it was.
void endReadError(const SetModeWindow &w) {
  w.portError();
}

// A write's failure that is not the radio's refusal: "Port Error", and AllMode marks the
// failure for read-all and write-all.
void endWriteError(const SetModeWindow &w) {
  w.markAllModeFailed();
  w.portError();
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
bool readDtmfFrames(const SetModeWindow &w, bool decode, DtmfMemories &staged, bool progress) {
  for (int frame = 0; frame < kDtmfFrameCount; ++frame) {
    shared().DtmfBlockNo = static_cast<std::int16_t>(frame);
    if (readEnded(w, w.sendDtmfRead))
      return false;
    if (decode) {
      platform::doEvents();
      const std::optional<DtmfMemories> next = decodeDtmfFrame(w.reply, frame, staged);
      if (!next) {
        endUndecodable(w, endReadError);
        return false;
      }
      staged = *next;
    }
    if (progress)
      w.showProgress(kReadDtmfProgress[static_cast<std::size_t>(frame)]);
  }
  return true;
}

// The three DTMF frames written from the boxes. False when the handler ended.
bool writeDtmfFrames(const SetModeWindow &w, bool progress) {
  DtmfFrame &dtmf = *w.page.dtmfFrame();
  for (int frame = 0; frame < kDtmfFrameCount; ++frame) {
    if (writeEnded(
            w,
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
      w.showProgress(kWriteDtmfProgress[static_cast<std::size_t>(frame)]);
  }
  return true;
}

// The three image blocks read into `image`. False when the handler ended.
bool readImageBlocks(const SetModeWindow &w, SettingImageBytes &image, RunTimeError runTimeError) {
  for (int block = 0; block < kSetModeBlockCount; ++block) {
    if (readEnded(w, [&] { w.sendSetModeRead(block); }))
      return false;
    if (!storeSettingBlock(image, w.reply, block)) {
      endUndecodable(w, runTimeError);
      return false;
    }
    if (block < kSetModeBlockCount - 1)
      w.showProgress(kReadBlockProgress[static_cast<std::size_t>(block)]);
  }
  return true;
}

// Runs `body` as one of the window's handlers, under the busy lock of `code`, unless a transfer
// holds it already. A port that fails on the way ends the handler on `portFailure`.
void runTransfer(const SetModeWindow &w, BusyCode code, RunTimeError portFailure,
                 const std::function<void()> &body) {
  if (transferRunning(w))
    return;
  w.asHandler([&] {
    try {
      w.begin(busyNumber(code), kProgressMaximum);
      body();
    } catch (const platform::CommPortError &) {
      portFailure(w);
    }
  });
}

} // namespace

bool transferRunning(const SetModeWindow &w) {
  return w.busy != 0;
}

void runSetModeRead(const SetModeWindow &w, DtmfOnRead dtmf) {
  runTransfer(w, BusyCode::SetModeRead, endReadError, [&] {
    SetModePage &page = w.page;
    if (w.endedAtIdentification())
      return;
    w.showProgress(kIdentProgress);

    SettingImageBytes image = page.SettingImage;
    if (!readImageBlocks(w, image, endReadError))
      return;
    std::optional<SetModePositions> shown = positionsFromImage(image, page.positions());
    if (!shown) {
      endReadError(w);
      return;
    }
    w.showProgress(kReadBlockProgress.back());

    if (readEnded(w, w.sendWriteProtectRead))
      return;
    if (const std::optional<int> p = writeProtectPosition(w.reply))
      (*shown)[static_cast<std::size_t>(setModeRow(BoxArray::Mem))] = *p;
    w.showProgress(kWriteProtectProgress);

    DtmfMemories staged = page.dtmfFrame()->memories();
    if (!readDtmfFrames(w, dtmf == DtmfOnRead::Show, staged, true))
      return;

    // Everything received is sound: now the boxes change, all at once.
    page.SettingImage = image;
    page.applyPositions(*shown);
    if (dtmf == DtmfOnRead::Show)
      page.dtmfFrame()->setMemories(staged);
    endSuccess(w);
  });
}

void runSetModeWrite(const SetModeWindow &w) {
  runTransfer(w, BusyCode::SetModeWrite, endWriteError, [&] {
    SetModePage &page = w.page;
    // Nothing goes out while a box the write takes a byte from has no valid position.
    if (!canWriteSetMode(page.SettingImage, page.positions()) ||
        !canWriteDtmf(page.dtmfFrame()->memories())) {
      endWriteError(w);
      return;
    }
    if (w.endedAtIdentification())
      return;
    w.showProgress(kIdentProgress);

    SettingImageBytes image = page.SettingImage;
    if (!readImageBlocks(w, image, endWriteError))
      return;
    page.SettingImage = image; // the pass-through bytes as the radio holds them now
    w.showProgress(kReadBlockProgress.back());

    for (int block = 0; block < kSetModeBlockCount; ++block) {
      if (writeEnded(
              w,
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
        w.showProgress(value);
    }
    if (!writeDtmfFrames(w, true))
      return;
    endSuccess(w);
  });
}

void runDtmfRead(const SetModeWindow &w) {
  runTransfer(w, BusyCode::DtmfRead, endReadError, [&] {
    DtmfFrame &frame = *w.page.dtmfFrame();
    if (w.endedAtIdentification())
      return;
    DtmfMemories staged = frame.memories();
    if (!readDtmfFrames(w, true, staged, false))
      return;
    frame.setMemories(staged);
    endSuccess(w);
  });
}

void runDtmfWrite(const SetModeWindow &w) {
  runTransfer(w, BusyCode::DtmfWrite, endWriteError, [&] {
    if (!canWriteDtmf(w.page.dtmfFrame()->memories())) {
      endWriteError(w);
      return;
    }
    if (w.endedAtIdentification())
      return;
    if (!writeDtmfFrames(w, false))
      return;
    endSuccess(w);
  });
}

} // namespace memedit
