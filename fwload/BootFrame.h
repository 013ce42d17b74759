#pragma once
// The boot loader's side of the link: the text commands, the 1,032-byte binary frame with its
// sum, the reply lengths each exchange waits for, and the decoders of the radio's answers.

#include "fwload/FlashImage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fwload {

// ---- BootFrame ----------------------------------------------------------------------------
// offset  size   content
//      0     2   0xFF 0xFE
//      2     2   command letters "BE", "PG" or "ED"
//      4  1027   payload, laid out by the command
//   1031     1   low 8 bits of the sum of bytes 2..1030
inline constexpr std::size_t kBootFrameSize = 1032;
inline constexpr std::size_t kFrameMarkOffset = 0;
inline constexpr std::size_t kFrameCommandOffset = 2;
inline constexpr std::size_t kFramePayloadOffset = 4;
inline constexpr std::size_t kFramePayloadSize = 1027;
inline constexpr std::size_t kFrameSumOffset = 1031;
inline constexpr std::array<std::uint8_t, 2> kFrameMark{0xFF, 0xFE};
inline constexpr std::uint8_t kFrameFill = 0xFF;

using BootFrame = std::array<std::uint8_t, kBootFrameSize>;

// Low byte of the sum of bytes 2..1030.
std::uint8_t bootFrameSum(const BootFrame &frame);

// "BE": eight erase-block top addresses, the boot block ninth (FF FF FF FF outside boot-block
// mode), then 0xFF.
BootFrame buildEraseFrame(bool bootBlockMode);
// "PG": the block's flash address (24 bits, big-endian) in bytes 4..6, then its 64 lines x 16
// bytes in bytes 7..1030.
BootFrame buildProgramFrame(const FlashImage &image, std::uint32_t blockFirstLine);
// "ED": payload all 0xFF.
BootFrame buildEndFrame();

// The erase-block top addresses in frame order; the ninth slot is the boot block.
inline constexpr std::array<std::uint32_t, 8> kEraseBlockList{
    0x000FEFFE, 0x000FDFFE, 0x000FBFFE, 0x000F9FFE, 0x000F7FFE, 0x000EFFFE, 0x000DFFFE, 0x000CFFFE};
inline constexpr std::uint32_t kBootEraseBlock = 0x000FFFFE;
inline constexpr std::uint32_t kNoEraseBlock = 0xFFFFFFFF;

// ---- exchanges ----------------------------------------------------------------------------

// A text command, the reply length the exchange waits for and where the answer starts.
struct TextExchange {
  std::string_view command;
  std::size_t replyLength;
  std::size_t answerOffset;
};

inline constexpr TextExchange kIdentExchange{"QX~QZ-K3E\r", 16, 10};
// ConnectLoader: mode 0 "QX~E", mode 1 "FL", mode 2 (flash mode) "QX~FLASH". Modes outside 0..2
// give mode 2's exchange (no caller passes them).
TextExchange connectExchange(int mode);
inline constexpr int kFlashMode = 2;

// Frame exchange: the frame goes out in two pieces within the 520-byte output buffer; the first
// wait takes at least 512 echo bytes, the second at least 524 (520 + the 4-byte answer).
inline constexpr std::size_t kFrameFirstPiece = 512;
inline constexpr std::size_t kFrameSecondPiece = kBootFrameSize - kFrameFirstPiece; // 520
inline constexpr std::size_t kFrameFirstTake = 512;
inline constexpr std::size_t kFrameSecondTake = 524;
inline constexpr std::size_t kFrameReplyLength = 1036;
inline constexpr std::size_t kFrameAnswerOffset = kBootFrameSize; // 1032

inline constexpr int kEraseTries = 3;
inline constexpr int kProgramTries = 10;
inline constexpr int kEndTries = 10;
inline constexpr int kExchangeTimeoutMs = 5000;

// ---- answers ------------------------------------------------------------------------------

using AnswerCode = std::int16_t;
namespace Answer {
inline constexpr AnswerCode OK = 0;
inline constexpr AnswerCode NG = 1;
inline constexpr AnswerCode ED = 2;
inline constexpr AnswerCode CT = 3;
inline constexpr AnswerCode BE = 4;
inline constexpr AnswerCode PG = 5;
inline constexpr AnswerCode RA = 6;
inline constexpr AnswerCode EE = 7;
inline constexpr AnswerCode Other = 8;
inline constexpr AnswerCode Pin00 = 9;
inline constexpr AnswerCode Pin01 = 10;
inline constexpr AnswerCode Pin02 = 11;
inline constexpr AnswerCode Pin03 = 12;
inline constexpr AnswerCode RE = 13;
} // namespace Answer

// Loader answer at `offset`: two letters, CR, LF. Too short a reply gives 8.
AnswerCode DecodeAnswer(std::span<const std::uint8_t> reply, std::size_t offset);
// Status answer at `offset`: CR, LF, two characters, CR, LF. Too short a reply gives 8.
AnswerCode DecodeStatusAnswer(std::span<const std::uint8_t> reply, std::size_t offset);

// Results of IdentifyRadio and ConnectLoader from a reply of `count` bytes: the codes kept
// (0/13 and 0/3), everything else (short reply included) 8.
AnswerCode identifyResult(std::span<const std::uint8_t> reply);
AnswerCode connectResult(std::span<const std::uint8_t> reply, int mode);

// Whether a frame reply ends the attempts: at least 1,036 bytes and an answer the command takes
// ("BE"/"OK" for erase, "PG"/"OK" for program, "ED"/"OK" for end). The code is the answer.
bool endsEraseAttempts(AnswerCode code);
bool endsProgramAttempts(AnswerCode code);
bool endsEndAttempts(AnswerCode code);
// DecodeAnswer at 1,032 when the reply is complete, else 8.
AnswerCode frameAnswer(std::span<const std::uint8_t> reply);

// ---- port pin and boot-block mode ----------------------------------------------------------

inline constexpr std::string_view kAccessCode = "KESTREL";
// Whole text, case-sensitive, untrimmed.
bool isBootBlockCode(std::string_view pinText);

inline constexpr std::size_t kPinReplyLength = 14;
inline constexpr std::size_t kPinAnswerOffset = 8;
// "QX~P" + pin text unchanged + mode digit ('0'..'3') + CR.
std::string buildPortPinCommand(std::string_view pin, int portMode);
// DecodeStatusAnswer at offset 8 when at least 14 bytes came, else 8.
AnswerCode portPinResult(std::span<const std::uint8_t> reply);
// What Text2 shows for a pin result, UTF-8: "OK", "NG", "L出力", "H出力", "L入力", "H入力", "???".
std::string_view portPinAnswerText(AnswerCode code);

} // namespace fwload
