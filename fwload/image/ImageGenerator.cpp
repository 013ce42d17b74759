#include "fwload/image/ImageGenerator.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace fwload {

namespace {

// The image is 56 runs of used lines with unused lines between them. A run starts at a line
// boundary and holds, back to back:
//   `aligned` records of 32 bytes, each filling two whole lines,
//   one short record that leaves the next record mid-line,
//   `unaligned` records of 32 bytes, each across three lines,
//   one closing short record that ends `tailGap` bytes before the end of the run's last line.
// So a run of L lines holds L/2 - 1 records of 32 bytes and two short ones whose lengths add up
// to 32 - tailGap.
constexpr std::uint32_t kLineBytes = 16;
constexpr std::uint32_t kRecordBytes = 32;

struct Region {
  std::uint32_t firstLine;
  std::uint32_t endLine; // one past the last
  std::uint32_t runs;
};

// Used lines lie in four regions; between them lie the six empty blocks (0xF7400..0xF7FFF,
// 0xFE400..0xFEBFF, 0xFF800..0xFFBFF).
constexpr std::array<Region, 4> kRegions{{
    {0xC000, 0xF740, 48},
    {0xF800, 0xFE40, 6},
    {0xFEC0, 0xFF80, 1},
    {0xFFC0, 0x10000, 1},
}};

struct Run {
  std::uint32_t firstLine;
  std::uint32_t lines;
  std::uint32_t aligned;
  std::uint32_t unaligned;
  std::uint32_t firstShort;
  std::uint32_t closingShort;
};

// Unused lines between two runs of a region: short gaps that never empty a block.
std::uint32_t gapLines(std::size_t region, std::uint32_t gap) {
  if (region == 0)
    return gap % 9 == 3 ? 4 : 5; // 42 gaps of 5 and 5 of 4: 230 lines
  return gap == 0 ? 4 : 5;       // 4 + 4 x 5: 24 lines
}

// Splits `total` lines into `count` even run lengths that vary a little around their mean.
std::vector<std::uint32_t> runLengths(std::uint32_t total, std::uint32_t count) {
  const std::uint32_t base = total / count / 2 * 2;
  std::vector<std::uint32_t> lengths(count, base);
  std::uint32_t rest = total - base * count;
  for (std::uint32_t i = 0; rest > 0; i = (i + 1) % count, rest -= 2)
    lengths[i] += 2;
  for (std::uint32_t i = 0; i + 1 < count; i += 2) {
    const std::uint32_t shift = 2 * ((i * 37 + 5) % 9);
    lengths[i] += shift;
    lengths[i + 1] -= shift;
  }
  return lengths;
}

// Bytes left unfilled at the end of each run: 14 runs of 6, 84 bytes in all; the last run ends
// exactly at 0xFFFFF.
std::uint32_t tailGap(std::uint32_t run) {
  return run % 4 == 1 ? 6 : 0;
}

// 1,408 aligned records of 32 bytes: 25 per run, 26 in eight runs.
std::uint32_t alignedRecords(std::uint32_t run) {
  return run % 7 == 0 ? 26 : 25;
}

// Length of the short record after the aligned ones: 1..31, never 16 (that would leave the next
// record aligned), and short enough to leave the closing record at least one byte.
std::uint32_t firstShort(std::uint32_t run, std::uint32_t tailGap) {
  std::uint32_t length = 1 + (run * 11) % 31;
  if (length == kLineBytes)
    length -= 1;
  if (length > kRecordBytes - 1 - tailGap)
    length -= kLineBytes;
  return length;
}

std::vector<Run> layOutRuns() {
  std::vector<Run> runs;
  std::uint32_t number = 0;
  for (std::size_t r = 0; r < kRegions.size(); ++r) {
    const Region &region = kRegions[r];
    std::uint32_t gapTotal = 0;
    for (std::uint32_t g = 0; g + 1 < region.runs; ++g)
      gapTotal += gapLines(r, g);
    const std::vector<std::uint32_t> lengths =
        runLengths(region.endLine - region.firstLine - gapTotal, region.runs);
    std::uint32_t line = region.firstLine;
    for (std::uint32_t i = 0; i < region.runs; ++i, ++number) {
      Run run;
      run.firstLine = line;
      run.lines = lengths[i];
      run.aligned = alignedRecords(number);
      run.unaligned = run.lines / 2 - 1 - run.aligned;
      const std::uint32_t tail = tailGap(number);
      run.firstShort = firstShort(number, tail);
      run.closingShort = kRecordBytes - tail - run.firstShort;
      runs.push_back(run);
      line += run.lines + (i + 1 < region.runs ? gapLines(r, i) : 0);
    }
  }
  return runs;
}

class Writer {
public:
  void Record(std::uint32_t &address, std::uint32_t length) {
    char field[8];
    const std::uint32_t count = length + 4; // address (3), data, checksum
    std::uint32_t sum = count + (address >> 16) + ((address >> 8) & 0xFF) + (address & 0xFF);
    std::snprintf(field, sizeof field, "S2%02X", static_cast<unsigned>(count));
    text_ += field;
    std::snprintf(field, sizeof field, "%06X", static_cast<unsigned>(address));
    text_ += field;
    for (std::uint32_t k = 0; k < length; ++k) {
      const std::uint32_t byte = nextByte();
      sum += byte;
      std::snprintf(field, sizeof field, "%02X", static_cast<unsigned>(byte));
      text_ += field;
    }
    std::snprintf(field, sizeof field, "%02X\n", static_cast<unsigned>(~sum & 0xFF));
    text_ += field;
    address += length;
  }
  void raw(const char *line) { text_ += line; }
  std::string take() { return std::move(text_); }

private:
  // Never 0xFF, so every line a record touches counts as used.
  std::uint32_t nextByte() {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 16) % 0xFF;
  }

  std::string text_;
  std::uint32_t state_ = 0xE411;
};

} // namespace

std::string makeFirmwareImageText() {
  Writer out;
  out.raw("S0030000FC\n");
  for (const Run &run : layOutRuns()) {
    std::uint32_t address = run.firstLine * kLineBytes;
    for (std::uint32_t i = 0; i < run.aligned; ++i)
      out.Record(address, kRecordBytes);
    out.Record(address, run.firstShort);
    for (std::uint32_t i = 0; i < run.unaligned; ++i)
      out.Record(address, kRecordBytes);
    out.Record(address, run.closingShort);
  }
  out.raw("S804000000FB\n");
  return out.take();
}

} // namespace fwload
