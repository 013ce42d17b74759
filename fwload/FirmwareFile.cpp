#include "fwload/FirmwareFile.h"

#include "fwload/IntelHex.h"

#include <cctype>
#include <fstream>

namespace fwload {

namespace {

constexpr std::string_view kHexEnding = "HEX";

// No valid record comes near this length (an S-record has at most 514 characters), so a longer
// line is refused whatever its tail holds; keeping only its head bounds the memory a stray
// binary file can take.
constexpr std::size_t kMaxLineChars = 4096;

// Reads one line without its LF; false at the end of the input.
bool readLine(std::istream &in, std::string &line) {
  line.clear();
  std::streambuf *buffer = in.rdbuf();
  if (buffer == nullptr)
    return false;
  bool any = false;
  for (;;) {
    const auto c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      return any;
    }
    any = true;
    if (c == '\n')
      return true;
    if (line.size() < kMaxLineChars)
      line.push_back(static_cast<char>(c));
  }
}

// A line as the file holds it, without the CR of a CR LF end.
std::string_view withoutCarriageReturn(const std::string &line) {
  std::string_view view = line;
  if (!view.empty() && view.back() == '\r')
    view.remove_suffix(1);
  return view;
}

FirmwareLoad refused(ParseResult code, std::int32_t lineNumber) {
  FirmwareLoad load;
  load.parseResult = code;
  load.lineNumber = lineNumber;
  load.message = code == kOutOfImage ? fileOpenErrorMessage() : parseErrorMessage(code, lineNumber);
  return load;
}

FirmwareLoad openError(std::int32_t lineNumber) {
  FirmwareLoad load;
  load.lineNumber = lineNumber;
  load.message = fileOpenErrorMessage();
  return load;
}

} // namespace

bool isHexFileName(std::string_view name) {
  if (name.size() < kHexEnding.size())
    return false;
  const std::string_view ending = name.substr(name.size() - kHexEnding.size());
  for (std::size_t i = 0; i < kHexEnding.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(ending[i])) != kHexEnding[i])
      return false;
  return true;
}

LoadMessage parseErrorMessage(ParseResult code, std::int32_t lineNumber) {
  return {"Error Code = " + std::to_string(code) + " ; line number = " + std::to_string(lineNumber),
          "Error", MessageIcon::Exclamation};
}

LoadMessage fileOpenErrorMessage() {
  return {"File Open Error", "ERROR", MessageIcon::Critical};
}

FirmwareLoad loadFirmwareStream(std::istream &in, bool hex, FlashImage &image) {
  FlashImage scratch;
  HexContext context;
  std::int32_t lineNumber = 0;
  std::string line;
  while (readLine(in, line)) {
    ++lineNumber;
    const std::string_view text = withoutCarriageReturn(line);
    const ParseResult result =
        hex ? ParseHexLine(text, scratch, context) : ParseMotLine(text, scratch);
    if (result != ParseCode::kAccepted)
      return refused(result, lineNumber);
  }
  // A file that marks no line used (no data, or nothing but erased bytes 0xFF) would let Start
  // erase the radio and program nothing: it is refused like a file that cannot be read.
  if (scratch.usedLineCount() == 0)
    return openError(lineNumber);
  image = std::move(scratch);
  FirmwareLoad load;
  load.loaded = true;
  load.lineNumber = lineNumber;
  return load;
}

FirmwareLoad LoadFirmwareFile(const std::filesystem::path &fileName, FlashImage &image) {
  std::error_code error;
  if (fileName.empty() || !std::filesystem::is_regular_file(fileName, error))
    return openError(0);
  std::ifstream in(fileName, std::ios::binary);
  if (!in)
    return openError(0);
  FirmwareLoad load = loadFirmwareStream(in, isHexFileName(fileName.string()), image);
  load.opened = true;
  return load;
}

} // namespace fwload
