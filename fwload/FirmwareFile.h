#pragma once
// Loading a ".mot" or ".hex" firmware file into the flash image. The file is parsed into a
// scratch image; the image is replaced only when every line was accepted and at least one line
// was marked used, so a refused file leaves the previous image as it was.

#include "fwload/FlashImage.h"
#include "fwload/SRecord.h"

#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace fwload {

enum class MessageIcon { None, Exclamation, Critical };

struct LoadMessage {
  std::string text;  // ASCII
  std::string title; // "Error" or "ERROR"
  MessageIcon icon = MessageIcon::None;
  bool operator==(const LoadMessage &) const = default;
};

struct FirmwareLoad {
  bool opened = false;                // the file could be opened for reading
  bool loaded = false;                // the image was replaced
  std::optional<LoadMessage> message; // what the window shows; none after a successful load
  ParseResult parseResult = 0;        // code of the refused line, kOutOfImage, or 0
  std::int32_t lineNumber = 0;        // lines read, the failing one included
};

// True when the name's last three characters, in upper case, are "HEX".
bool isHexFileName(std::string_view name);

// Parses lines (LF or CR LF ends) with the Intel HEX or the S-record parser into a scratch
// image; replaces `image` only on success. No message for success.
FirmwareLoad loadFirmwareStream(std::istream &in, bool hex, FlashImage &image);
// Opens the named file and loads it; a file that cannot be opened or read gives
// "File Open Error" titled "ERROR" and leaves the image alone.
FirmwareLoad LoadFirmwareFile(const std::filesystem::path &fileName, FlashImage &image);

// "Error Code = 9 ; line number = 3" titled "Error" with the exclamation icon.
LoadMessage parseErrorMessage(ParseResult code, std::int32_t lineNumber);
// "File Open Error" titled "ERROR" with the error icon.
LoadMessage fileOpenErrorMessage();

} // namespace fwload
