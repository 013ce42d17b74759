/*
 * Moves bank sizes between one flat array and five optional lines of ten each. Index n*10+k of the
 * array is bank k of line n.
 */
#include "memedit/files/MemoryFile.h"

namespace memedit::memfile {

bool MemoryFileContent::anyBankLine() const {
  for (const auto &line : bankLines)
    if (line)
      return true;
  return false;
}

void MemoryFileContent::setBankSizes(const BankSizes &sizes) {
  for (int n = 0; n < kBankLineCount; ++n) {
    std::array<int, kBanksPerLine> line{};
    for (int k = 0; k < kBanksPerLine; ++k)
      line[k] = sizes[n * kBanksPerLine + k];
    bankLines[n] = line;
  }
}

BankSizes MemoryFileContent::bankSizesOver(BankSizes sizes) const {
  // A line the content lacks leaves its ten entries of `sizes` as they were passed in.
  for (int n = 0; n < kBankLineCount; ++n)
    if (bankLines[n])
      for (int k = 0; k < kBanksPerLine; ++k)
        sizes[n * kBanksPerLine + k] = (*bankLines[n])[k];
  return sizes;
}

} // namespace memedit::memfile
