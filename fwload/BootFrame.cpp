/*
 * Builds the 1,032-byte binary frames the loader takes and decodes the radio's text answers. Each
 * frame starts from frameShell, gets its payload from putBigEndian or copied image lines, and is
 * finished by seal, which must run last. Answers come in two shapes, loader and status, and are
 * decoded through lookup over a table of letter pairs. The *Result helpers first demand their
 * exchange's full reply length, then keep only the codes that exchange accepts.
 */
#include "fwload/BootFrame.h"

#include <algorithm>
#include <numeric>

namespace fwload {

namespace {

constexpr std::uint8_t kCR = 0x0D;
constexpr std::uint8_t kLF = 0x0A;
constexpr std::size_t kLoaderAnswerSize = 4; // two letters, CR, LF
constexpr std::size_t kStatusAnswerSize = 6; // CR, LF, two characters, CR, LF

// "BE" payload: the eight erase blocks, then the boot-block slot.
constexpr std::size_t kEraseListOffset = kFramePayloadOffset;
constexpr std::size_t kEraseEntrySize = 4;
// "PG" payload: three address bytes, then the block's bytes.
constexpr std::size_t kProgramAddressOffset = kFramePayloadOffset;
constexpr std::size_t kProgramDataOffset = kProgramAddressOffset + 3;

// Every byte starts as 0xFF, so any payload byte a builder leaves alone stays 0xFF; the "ED"
// payload and the byte after the ninth erase slot rely on this.
BootFrame frameShell(char first, char second) {
  BootFrame frame;
  frame.fill(kFrameFill);
  std::copy(kFrameMark.begin(), kFrameMark.end(), frame.begin() + kFrameMarkOffset);
  frame[kFrameCommandOffset] = static_cast<std::uint8_t>(first);
  frame[kFrameCommandOffset + 1] = static_cast<std::uint8_t>(second);
  return frame;
}

// Must be the last write: the sum covers bytes 2..1030, so a later payload change would leave a
// stale sum.
void seal(BootFrame &frame) {
  frame[kFrameSumOffset] = bootFrameSum(frame);
}

// Writes the low `bytes` bytes of value, most significant first: bytes = 3 and value 0xC0000 give
// 0C 00 00.
void putBigEndian(BootFrame &frame, std::size_t offset, std::uint32_t value, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i)
    frame[offset + i] = static_cast<std::uint8_t>(value >> (8 * (bytes - 1 - i)));
}

bool hasCrLf(std::span<const std::uint8_t> reply, std::size_t at) {
  return reply[at] == kCR && reply[at + 1] == kLF;
}

bool letters(std::span<const std::uint8_t> reply, std::size_t at, std::string_view pair) {
  return reply[at] == static_cast<std::uint8_t>(pair[0]) &&
         reply[at + 1] == static_cast<std::uint8_t>(pair[1]);
}

struct AnswerName {
  std::string_view letters;
  AnswerCode code;
};

constexpr std::array<AnswerName, 8> kLoaderAnswers{{{"OK", Answer::OK},
                                                    {"NG", Answer::NG},
                                                    {"ED", Answer::ED},
                                                    {"CT", Answer::CT},
                                                    {"BE", Answer::BE},
                                                    {"PG", Answer::PG},
                                                    {"RA", Answer::RA},
                                                    {"EE", Answer::EE}}};

constexpr std::array<AnswerName, 7> kStatusAnswers{{{"OK", Answer::OK},
                                                    {"NG", Answer::NG},
                                                    {"RE", Answer::RE},
                                                    {"00", Answer::Pin00},
                                                    {"01", Answer::Pin01},
                                                    {"02", Answer::Pin02},
                                                    {"03", Answer::Pin03}}};

// The first matching pair in table order wins; a pair found in no table gives Other.
template <std::size_t N>
AnswerCode lookup(const std::array<AnswerName, N> &table, std::span<const std::uint8_t> reply,
                  std::size_t at) {
  for (const AnswerName &name : table)
    if (letters(reply, at, name.letters))
      return name.code;
  return Answer::Other;
}

// Compares offset with the size first so that reply.size() - offset cannot wrap for an offset past
// the end.
bool holds(std::span<const std::uint8_t> reply, std::size_t offset, std::size_t size) {
  return offset <= reply.size() && reply.size() - offset >= size;
}

} // namespace

// The end iterator is the sum byte's own position, so bytes 2..1030 are added. For "ED": 'E' + 'D'
// = 0x89 plus 1,027 bytes of 0xFF is 262,022, low byte 0x86.
std::uint8_t bootFrameSum(const BootFrame &frame) {
  const std::uint32_t sum = std::accumulate(frame.begin() + kFrameCommandOffset,
                                            frame.begin() + kFrameSumOffset, std::uint32_t{0});
  return static_cast<std::uint8_t>(sum & 0xFF);
}

BootFrame buildEraseFrame(bool bootBlockMode) {
  BootFrame frame = frameShell('B', 'E');
  std::size_t offset = kEraseListOffset;
  for (std::uint32_t block : kEraseBlockList) {
    putBigEndian(frame, offset, block, kEraseEntrySize);
    offset += kEraseEntrySize;
  }
  // The ninth slot sits at payload offset 32, after the eight list entries.
  putBigEndian(frame, offset, bootBlockMode ? kBootEraseBlock : kNoEraseBlock, kEraseEntrySize);
  seal(frame);
  return frame;
}

BootFrame buildProgramFrame(const FlashImage &image, std::uint32_t blockFirstLine) {
  BootFrame frame = frameShell('P', 'G');
  putBigEndian(frame, kProgramAddressOffset, blockFirstLine * kLineBytes, 3);
  std::size_t offset = kProgramDataOffset;
  // blockFirstLine needs 63 more image lines after it; image.line reads through vector::at and
  // throws std::out_of_range beyond 0xFFFF.
  for (std::uint32_t line = blockFirstLine; line < blockFirstLine + kBlockLines; ++line) {
    const FlashLine &bytes = image.line(line);
    std::copy(bytes.begin(), bytes.end(), frame.begin() + static_cast<std::ptrdiff_t>(offset));
    offset += kLineBytes;
  }
  seal(frame);
  return frame;
}

BootFrame buildEndFrame() {
  BootFrame frame = frameShell('E', 'D');
  seal(frame);
  return frame;
}

TextExchange connectExchange(int mode) {
  switch (mode) {
  case 0:
    return {"QX~E\r", 25, 5};
  case 1:
    return {"FL\r", 23, 3};
  default:
    return {"QX~FLASH\r", 13, 9};
  }
}

AnswerCode DecodeAnswer(std::span<const std::uint8_t> reply, std::size_t offset) {
  // The letters come first and CR LF follows at offset + 2; a reply too short for all four bytes,
  // or without that CR LF, gives Other.
  if (!holds(reply, offset, kLoaderAnswerSize) || !hasCrLf(reply, offset + 2))
    return Answer::Other;
  return lookup(kLoaderAnswers, reply, offset);
}

AnswerCode DecodeStatusAnswer(std::span<const std::uint8_t> reply, std::size_t offset) {
  // The letters sit between two CR LF pairs and are looked up at offset + 2 in the status table,
  // which has RE and the pin codes but not ED..EE.
  if (!holds(reply, offset, kStatusAnswerSize) || !hasCrLf(reply, offset) ||
      !hasCrLf(reply, offset + 4))
    return Answer::Other;
  return lookup(kStatusAnswers, reply, offset + 2);
}

AnswerCode identifyResult(std::span<const std::uint8_t> reply) {
  // NG and the pin codes fold into Other, so callers see only OK, RE or Other.
  if (reply.size() < kIdentExchange.replyLength)
    return Answer::Other;
  const AnswerCode code = DecodeStatusAnswer(reply, kIdentExchange.answerOffset);
  return code == Answer::OK || code == Answer::RE ? code : Answer::Other;
}

AnswerCode connectResult(std::span<const std::uint8_t> reply, int mode) {
  const TextExchange exchange = connectExchange(mode);
  if (reply.size() < exchange.replyLength)
    return Answer::Other;
  const AnswerCode code = DecodeAnswer(reply, exchange.answerOffset);
  return code == Answer::OK || code == Answer::CT ? code : Answer::Other;
}

bool endsEraseAttempts(AnswerCode code) {
  return code == Answer::OK || code == Answer::BE;
}
bool endsProgramAttempts(AnswerCode code) {
  return code == Answer::OK || code == Answer::PG;
}
bool endsEndAttempts(AnswerCode code) {
  return code == Answer::OK || code == Answer::ED;
}

AnswerCode frameAnswer(std::span<const std::uint8_t> reply) {
  // The reply is the echoed frame followed by the four-byte answer, so the answer is read at 1,032
  // once 1,036 bytes are there.
  if (reply.size() < kFrameReplyLength)
    return Answer::Other;
  return DecodeAnswer(reply, kFrameAnswerOffset);
}

bool isBootBlockCode(std::string_view pinText) {
  return pinText == kAccessCode;
}

std::string buildPortPinCommand(std::string_view pin, int portMode) {
  std::string command = "QX~P";
  command += pin;
  // The mode is clamped before it becomes a digit: -1 gives '0', 7 gives '3'; pin "12" with mode 1
  // makes "QX~P121\r".
  command += static_cast<char>('0' + std::clamp(portMode, 0, 3));
  command += '\r';
  return command;
}

AnswerCode portPinResult(std::span<const std::uint8_t> reply) {
  // The six-byte status answer fills offsets 8..13, ending exactly at the required length.
  if (reply.size() < kPinReplyLength)
    return Answer::Other;
  return DecodeStatusAnswer(reply, kPinAnswerOffset);
}

std::string_view portPinAnswerText(AnswerCode code) {
  switch (code) {
  case Answer::OK:
    return "OK";
  case Answer::NG:
    return "NG";
  case Answer::Pin00:
    return "L出力";
  case Answer::Pin01:
    return "H出力";
  case Answer::Pin02:
    return "L入力";
  case Answer::Pin03:
    return "H入力";
  // RE, Other and the loader-only codes land here.
  default:
    return "???";
  }
}

} // namespace fwload
