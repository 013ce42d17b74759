#pragma once
// Builds S-record and Intel HEX lines with correct counts and checksums, so a test can change
// one field at a time.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fwload_test {

inline std::string hexByte(unsigned value) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", value & 0xFF);
  return text;
}

// S1/S2/S3 (or S0/S5..S9 with the same address width as S1) line for `address` and `data`.
inline std::string sRecordLine(char type, std::uint32_t address,
                               const std::vector<std::uint8_t> &data) {
  const unsigned addressBytes = type == '2' || type == '8' ? 3 : type == '3' || type == '7' ? 4 : 2;
  const unsigned count = addressBytes + static_cast<unsigned>(data.size()) + 1;
  std::string line = std::string("S") + type + hexByte(count);
  unsigned sum = count;
  for (unsigned i = addressBytes; i-- > 0;) {
    const unsigned byte = (address >> (8 * i)) & 0xFF;
    line += hexByte(byte);
    sum += byte;
  }
  for (std::uint8_t byte : data) {
    line += hexByte(byte);
    sum += byte;
  }
  return line + hexByte(~sum);
}

// Intel HEX line: count, 16-bit offset, type, data, checksum.
inline std::string hexRecordLine(unsigned type, std::uint32_t offset,
                                 const std::vector<std::uint8_t> &data) {
  const unsigned count = static_cast<unsigned>(data.size());
  std::string line = ":" + hexByte(count) + hexByte(offset >> 8) + hexByte(offset) + hexByte(type);
  unsigned sum = count + (offset >> 8) + offset + type;
  for (std::uint8_t byte : data) {
    line += hexByte(byte);
    sum += byte;
  }
  return line + hexByte(0x100 - (sum & 0xFF));
}

// The line with its last checksum digit changed, so the checksum no longer matches.
inline std::string wrongSum(std::string line) {
  line.back() = line.back() == '0' ? '1' : '0';
  return line;
}

inline std::vector<std::uint8_t> Bytes(std::size_t count, std::uint8_t first = 0x10) {
  std::vector<std::uint8_t> data(count);
  for (std::size_t i = 0; i < count; ++i)
    data[i] = static_cast<std::uint8_t>(first + i);
  return data;
}

} // namespace fwload_test
