/*
 * Converts between the radio's 146-byte set-mode image and the list positions of the set-mode
 * boxes, one setModeBoxes row at a time. A read reply's hex digits are stored into one block of
 * the image. positionsFromImage then maps each box's byte through its ValueRule to a position. For
 * a write, writeBytes builds a whole image from fixed constants, pass-through bytes of the last
 * read and the boxes' positions. setModeBlockData then cuts one block out of that image.
 */
#include "memedit/settings/SetModeImage.h"

#include "memedit/core/RadioMemMap.h"
#include "memedit/core/ValueTables.h"

namespace memedit {

namespace {

constexpr int kDialRingSecondByte = 95;
constexpr int kDisplayModeFirstByte = 6;
constexpr std::uint8_t kDisplayModeOn = 0x0D;
constexpr int kBandOffset = 3;
constexpr std::uint8_t kLanguageJapaneseByte = 0x01;

// Dial ring position -> bytes 93 and 95.
constexpr std::array<std::array<std::uint8_t, 2>, 4> kDialRingBytes = {
    {{0x00, 0x00}, {0x00, 0x01}, {0x01, 0x01}, {0x01, 0x00}}};

bool validPosition(const SetModeBox &box, int position) {
  return position >= 0 && position < box.count();
}

// The position a box shows for the image; nullopt when the box cannot show it; `current` when
// the image does not decide it.
std::optional<int> positionOf(const SetModeBox &box, const SettingImageBytes &image, int current) {
  const int b = box.byte >= 0 ? image[static_cast<std::size_t>(box.byte)] : 0;
  int position = 0;
  switch (box.rule) {
  case ValueRule::None:
    // "Set Mode Exit" has no byte and is left; the other boxes without a byte show 0.
    return box.array == BoxArray::Key ? current : 0;
  case ValueRule::Direct:
    position = b;
    break;
  case ValueRule::OneBased:
    // OneBased: byte 1 is position 0, and a byte of 0 is also shown as position 0.
    position = b == 0 ? 0 : b - 1;
    break;
  case ValueRule::BandOffset:
    // BandOffset: byte 5 is position 2. Bytes below 3 are taken as positions unchanged.
    position = b >= kBandOffset ? b - kBandOffset : b;
    break;
  case ValueRule::Language:
    position = b != 0 ? kJapanesePosition : kEnglishPosition;
    break;
  case ValueRule::ItemCode:
    position = setModePositionOf(static_cast<std::uint8_t>(b)).value_or(current);
    break;
  case ValueRule::DialRing: {
    const bool first = b != 0;
    const bool second = image[kDialRingSecondByte] != 0;
    // This is the inverse of kDialRingBytes, with any nonzero byte counted as 1. Bytes (0,0) give
    // 0, (0,1) give 1, (1,1) give 2 and (1,0) give 3.
    position = !first ? (second ? 1 : 0) : (second ? 2 : 3);
    break;
  }
  case ValueRule::DisplayModePair:
    position = b != 0 ? 1 : 0;
    break;
  }
  // Every rule's result is checked against the box's item count. A byte the list cannot show makes
  // positionsFromImage refuse the whole image.
  if (!validPosition(box, position)) {
    // A key-assignment box keeps an unknown code's position, even a cleared one.
    if (box.rule == ValueRule::ItemCode && position == current)
      return current;
    return std::nullopt;
  }
  return position;
}

using WriteBytes = std::array<std::optional<std::uint8_t>, kSettingImageSize>;

// Writes the bytes of one box row into `out`; false when its position cannot be written.
bool boxBytes(const SetModeBox &box, int position, WriteBytes &out) {
  const auto at = [&](int byte) -> std::optional<std::uint8_t> & {
    return out[static_cast<std::size_t>(byte)];
  };
  // The range is checked before any byte is written, so a refused box leaves `out` untouched. It
  // also means the uint8_t cast below keeps the whole position.
  if (!validPosition(box, position))
    return false;
  const auto p = static_cast<std::uint8_t>(position);
  switch (box.rule) {
  case ValueRule::None:
    return true;
  case ValueRule::Direct:
    at(box.byte) = p;
    return true;
  case ValueRule::OneBased:
    at(box.byte) = static_cast<std::uint8_t>(p + 1);
    return true;
  case ValueRule::BandOffset:
    at(box.byte) = static_cast<std::uint8_t>(p + kBandOffset);
    return true;
  case ValueRule::Language:
    at(box.byte) = position == kJapanesePosition ? kLanguageJapaneseByte : 0x00;
    return true;
  case ValueRule::ItemCode:
    at(box.byte) = SetModeCodes[p];
    return true;
  case ValueRule::DialRing:
    // DialRing and DisplayModePair each write two bytes: the box's own byte, plus byte 95 or byte
    // 6. For DisplayModePair, byte 6 copies the value just written.
    at(box.byte) = kDialRingBytes[p][0];
    at(kDialRingSecondByte) = kDialRingBytes[p][1];
    return true;
  case ValueRule::DisplayModePair:
    at(box.byte) = position == 0 ? 0x00 : kDisplayModeOn;
    at(kDisplayModeFirstByte) = *at(box.byte);
    return true;
  }
  return false;
}

// Every byte of a write; only the bytes of boxes in `block` (or all blocks for -1) must be
// writable: the bytes of the other blocks may stay empty.
std::optional<WriteBytes> writeBytes(const SettingImageBytes &image,
                                     const SetModePositions &positions, int block) {
  // Fixed and pass-through bytes go in first, then box rows write theirs. A byte claimed by both
  // would end with the box's value; writeSourceCounts exposes such overlaps.
  WriteBytes out{};
  for (const FixedImageByte &f : fixedImageBytes())
    out[static_cast<std::size_t>(f.byte)] = f.value;
  for (const int b : passThroughImageBytes())
    out[static_cast<std::size_t>(b)] = image[static_cast<std::size_t>(b)];
  const auto &boxes = setModeBoxes();
  for (std::size_t r = 0; r < boxes.size(); ++r) {
    const SetModeBox &box = boxes[r];
    if (box.byte < 0)
      continue;
    const auto byte = static_cast<std::size_t>(box.byte);
    switch (box.source) {
    case WriteSource::Nothing:
      break;
    case WriteSource::PassThrough:
      out[byte] = image[byte];
      break;
    case WriteSource::Fixed:
      out[byte] = box.fixedValue;
      break;
    case WriteSource::Box: {
      // A box's block is decided by its own byte only; for block 1 that is bytes 64 to 127.
      const bool inBlock =
          block < 0 || (box.byte >= setModeBlockFirstByte(block) &&
                        box.byte < setModeBlockFirstByte(block) + setModeBlockLength(block));
      // A box outside the block with no valid position is passed over, and its bytes stay empty.
      // setModeBlockData reads only the block's own bytes, so it never sees them.
      if (!boxBytes(box, positions[r], out) && inBlock)
        return std::nullopt;
      break;
    }
    }
  }
  return out;
}

} // namespace

int setModeBlockIndex(int block) {
  return block == 0 || block == 1 ? block : 2;
}

int setModeBlockFirstByte(int block) {
  return 64 * setModeBlockIndex(block);
}

int setModeBlockLength(int block) {
  return kSetModeBlockBytes[static_cast<std::size_t>(setModeBlockIndex(block))];
}

const std::vector<FixedImageByte> &fixedImageBytes() {
  // Built once, on the first call. Seven bytes have their own constants, followed by a list of
  // bytes a write always sends as 0.
  static const std::vector<FixedImageByte> bytes = [] {
    std::vector<FixedImageByte> v = {{0, 0xA5},  {9, 0x05},  {50, 0x01}, {51, 0x0C},
                                     {55, 0x02}, {56, 0x02}, {81, 0x06}};
    for (const int b : {8,   12,  20,  21,  22,  24,  26,  27,  28,  29,  30,  31,  33,  34,  43,
                        54,  58,  59,  60,  66,  70,  79,  83,  84,  85,  86,  87,  91,  99,  102,
                        103, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 120, 121, 125,
                        126, 127, 128, 130, 131, 133, 134, 135, 136, 137, 138, 139, 140, 142})
      v.push_back({b, 0x00});
    return v;
  }();
  return bytes;
}

const std::vector<int> &passThroughImageBytes() {
  static const std::vector<int> bytes = {1, 52, 71, 92, 143, 144};
  return bytes;
}

std::array<int, kSettingImageSize> writeSourceCounts() {
  // Counts, for each byte, its entries in the fixed list and the pass-through list. Every box row
  // with a byte and a write source also counts, including the second byte of DialRing and
  // DisplayModePair rows. A count of 0 means nobody writes the byte; 2 means it is written twice.
  std::array<int, kSettingImageSize> n{};
  for (const FixedImageByte &f : fixedImageBytes())
    ++n[static_cast<std::size_t>(f.byte)];
  for (const int b : passThroughImageBytes())
    ++n[static_cast<std::size_t>(b)];
  for (const SetModeBox &box : setModeBoxes()) {
    if (box.byte < 0 || box.source == WriteSource::Nothing)
      continue;
    ++n[static_cast<std::size_t>(box.byte)];
    if (box.rule == ValueRule::DialRing)
      ++n[kDialRingSecondByte];
    if (box.rule == ValueRule::DisplayModePair)
      ++n[kDisplayModeFirstByte];
  }
  return n;
}

bool isUpperHexDigit(std::uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

bool storeSettingBlock(SettingImageBytes &image, const Bytes &reply, int block) {
  const int length = setModeBlockLength(block);
  const std::size_t end = kReadReplyDataStart + 2 * static_cast<std::size_t>(length);
  // A 64-byte block needs 128 digits after the data start, and block 2 with 18 bytes needs 36.
  // Every one of them is checked before the first byte is stored.
  if (reply.size() < end)
    return false;
  for (std::size_t i = kReadReplyDataStart; i < end; ++i)
    if (!isUpperHexDigit(reply[i]))
      return false;
  const int first = setModeBlockFirstByte(block);
  for (int k = 0; k < length; ++k)
    image[static_cast<std::size_t>(first + k)] = readReplyDataByte(reply, k);
  return true;
}

std::optional<SetModePositions> positionsFromImage(const SettingImageBytes &image,
                                                   const SetModePositions &current) {
  // Works on a copy of `current` and returns at the first box that cannot show its byte. The
  // caller therefore never gets a half-filled set.
  SetModePositions out = current;
  const auto &boxes = setModeBoxes();
  for (std::size_t r = 0; r < boxes.size(); ++r) {
    const std::optional<int> p = positionOf(boxes[r], image, current[r]);
    if (!p)
      return std::nullopt;
    out[r] = *p;
  }
  return out;
}

std::optional<Bytes> setModeBlockData(const SettingImageBytes &image,
                                      const SetModePositions &positions, int block) {
  // setModeBlockIndex never yields -1, so only the block's own boxes must be writable here.
  // canWriteSetMode passes -1 to require all three blocks.
  const std::optional<WriteBytes> all = writeBytes(image, positions, setModeBlockIndex(block));
  if (!all)
    return std::nullopt;
  Bytes data;
  const int first = setModeBlockFirstByte(block);
  for (int b = first; b < first + setModeBlockLength(block); ++b)
    data.push_back((*all)[static_cast<std::size_t>(b)].value_or(0));
  return data;
}

bool canWriteSetMode(const SettingImageBytes &image, const SetModePositions &positions) {
  return writeBytes(image, positions, -1).has_value();
}

Bytes setModeWriteFrame(const Bytes &blockData, int block) {
  return writeFrame(kSetModeBlockAddress[static_cast<std::size_t>(setModeBlockIndex(block))],
                    blockData);
}

} // namespace memedit
