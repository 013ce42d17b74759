#pragma once
// The image of the link tests: one line in each of the four blocks 0xC9000 to 0xC9C00, each
// line of its own bytes, and the check that a loader's flash holds it.

#include "fwload/BootFrame.h"
#include "fwload/FlashImage.h"
#include "tests/fwload/RecordLines.h"
#include "tests/sim/BootLoaderRadio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fwtest {

struct FourBlockImage {
  static constexpr std::uint32_t kFirstBlock = 0xC9000;
  static constexpr std::uint32_t kBlockBytes = fwload::kLineBytes * fwload::kBlockLines;
  static constexpr int kBlocks = 4;

  static std::uint32_t blockAddress(int block) { return kFirstBlock + block * kBlockBytes; }

  // The S-record lines of the image, end record included.
  static std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (int b = 0; b < kBlocks; ++b)
      out.push_back(fwload_test::sRecordLine('2', blockAddress(b) + 0x10 * b,
                                             fwload_test::Bytes(16, 0x20 * (b + 1))));
    out.push_back(fwload_test::sRecordLine('8', 0, {}));
    return out;
  }

  // Whether the loader's flash holds `image` over the four blocks.
  static ::testing::AssertionResult flashHolds(const sim::BootLoaderRadio &radio,
                                               const fwload::FlashImage &image) {
    const auto flash = radio.flash();
    using Radio = sim::BootLoaderRadio;
    for (std::uint32_t a = blockAddress(0); a < blockAddress(kBlocks); ++a)
      if (flash[a - Radio::kFlashBase] != image.at(a))
        return ::testing::AssertionFailure()
               << std::hex << "flash " << a << " holds " << int(flash[a - Radio::kFlashBase])
               << ", image " << int(image.at(a));
    return ::testing::AssertionSuccess();
  }
};

} // namespace fwtest
