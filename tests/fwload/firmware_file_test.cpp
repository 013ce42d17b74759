// Loading ".mot" and ".hex" files: the image changes only when the whole file was accepted.

#include "RecordLines.h"
#include "fwload/BuiltInImage.h"
#include "fwload/FirmwareFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <numeric>
#include <random>
#include <sstream>
#include <unistd.h>

using namespace fwload;
using fwload_test::Bytes;
using fwload_test::hexRecordLine;
using fwload_test::sRecordLine;
using fwload_test::wrongSum;

namespace {

// Each test gets its own temporary folder, and `image` starts as a copy of the built-in image, so
// expectRefused can prove a refusal by comparing `image` with `builtIn`.
class FirmwareFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and test name keep concurrent test processes and different tests from writing
    // into the same folder.
    dir = std::filesystem::temp_directory_path() /
          ("fwload_" + std::to_string(::getpid()) + "_" + info->name());
    std::filesystem::create_directories(dir);
    loadBuiltInImage(builtIn);
    // Loads run against `image`, never `builtIn`, so `builtIn` remains the reference for what an
    // untouched image looks like.
    image = builtIn;
  }
  // Deletes the folder and every file the test wrote into it.
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::filesystem::path write(const std::string &name, const std::string &text) {
    const auto path = dir / name;
    // Binary mode writes the text byte for byte, so the "\r\n" or "\n" endings a test chose reach
    // the file unchanged.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Appends `end` after every entry, including the last, so an empty entry becomes an empty line:
  // {"a", "", "b"} gives "a\r\n\r\nb\r\n".
  static std::string lines(std::initializer_list<std::string> lines, const char *end = "\r\n") {
    std::string text;
    for (const std::string &line : lines)
      text += line + end;
    return text;
  }
  // A refusal has three parts: the load is not reported as loaded, the expected message is
  // present, and the image is unchanged; ASSERT_TRUE stops here when no message is set, before it
  // is dereferenced.
  void expectRefused(const FirmwareLoad &load, const LoadMessage &message) {
    EXPECT_FALSE(load.loaded);
    ASSERT_TRUE(load.message);
    EXPECT_EQ(*load.message, message);
    EXPECT_TRUE(image == builtIn) << "a refused file must leave the image as it was";
  }

  std::filesystem::path dir;
  FlashImage builtIn, image;
};

// The name needs only to end in the letters "hex", in any case and with no dot: "firmwarehex" and
// "HEX" match, while "ex" and "hex.mot" do not.
TEST(FirmwareFileName, HexEndingChoosesTheIntelHexParser) {
  for (const char *name : {"a.hex", "A.HEX", "fw.Hex", "firmwarehex", "HEX"})
    EXPECT_TRUE(isHexFileName(name)) << name;
  for (const char *name : {"a.mot", "a.s19", "a.txt", "hex.mot", "firmware", "ex", ""})
    EXPECT_FALSE(isHexFileName(name)) << name;
}

TEST(FirmwareFileMessages, Texts) {
  EXPECT_EQ(parseErrorMessage(9, 3),
            (LoadMessage{"Error Code = 9 ; line number = 3", "Error", MessageIcon::Exclamation}));
  EXPECT_EQ(fileOpenErrorMessage(),
            (LoadMessage{"File Open Error", "ERROR", MessageIcon::Critical}));
}

// The file has three lines: an S0 header, one S2 record of four bytes at 0xD0000, and an S8 end
// record; `lineNumber` counts all three.
TEST_F(FirmwareFileTest, AcceptedFileReplacesTheImage) {
  const auto path =
      write("fw.mot", lines({"S0030000FC", sRecordLine('2', 0xD0000, Bytes(4)), "S804000000FB"}));
  const FirmwareLoad load = LoadFirmwareFile(path, image);
  EXPECT_TRUE(load.loaded);
  EXPECT_FALSE(load.message);
  EXPECT_EQ(load.lineNumber, 3);
  // A single used line proves the file replaced the built-in image rather than being merged into
  // it.
  EXPECT_EQ(image.usedLineCount(), 1u); // nothing of the built-in image is left
  EXPECT_EQ(image.at(0xD0003), 0x13);
}

// The empty third line fails with code 9 after the first two records were accepted, yet the image
// still equals `builtIn`: records already parsed never reach `image` unless the whole file is
// accepted.
TEST_F(FirmwareFileTest, RefusedLineKeepsThePreviousImage) {
  // The third line is refused after two lines stored data.
  const auto path = write(
      "fw.mot", lines({sRecordLine('2', 0xC0000, Bytes(16)), sRecordLine('2', 0xC0010, Bytes(16)),
                       "", sRecordLine('2', 0xC0020, Bytes(16))}));
  const FirmwareLoad load = LoadFirmwareFile(path, image);
  expectRefused(load, {"Error Code = 9 ; line number = 3", "Error", MessageIcon::Exclamation});
  EXPECT_EQ(load.parseResult, 9);

  // A previous file load stays too.
  ASSERT_TRUE(LoadFirmwareFile(write("ok.mot", lines({sRecordLine('2', 0xE0000, Bytes(2))})), image)
                  .loaded);
  const FlashImage loaded = image;
  const std::string bad = wrongSum(sRecordLine('2', 0xC0000, Bytes(8)));
  const FirmwareLoad checksum = LoadFirmwareFile(write("bad.mot", lines({bad})), image);
  EXPECT_EQ(*checksum.message, parseErrorMessage(8, 1));
  EXPECT_TRUE(image == loaded);
}

TEST_F(FirmwareFileTest, FileOpenErrors) {
  expectRefused(LoadFirmwareFile(dir / "missing.mot", image), fileOpenErrorMessage());
  // A path that names a folder fails the same way as a missing file.
  expectRefused(LoadFirmwareFile(dir, image), fileOpenErrorMessage()); // a folder
  expectRefused(LoadFirmwareFile("", image), fileOpenErrorMessage());
  // A record outside the image: no line number is shown.
  const FirmwareLoad outside = LoadFirmwareFile(
      write("s1.mot",
            lines({sRecordLine('2', 0xC0000, Bytes(4)), sRecordLine('1', 0x1000, Bytes(4))})),
      image);
  expectRefused(outside, fileOpenErrorMessage());
  EXPECT_EQ(outside.parseResult, kOutOfImage);
}

// Each of these files parses without error but marks no line used, so each is refused with the
// open error.
TEST_F(FirmwareFileTest, FileThatMarksNoLineUsedIsRefused) {
  expectRefused(LoadFirmwareFile(write("empty.mot", ""), image), fileOpenErrorMessage());
  // Erased bytes only: the lines stay unused, so Start would have nothing to program.
  const std::vector<std::uint8_t> erased(16, 0xFF);
  expectRefused(LoadFirmwareFile(write("erased.mot", lines({sRecordLine('2', 0xC0000, erased),
                                                            sRecordLine('2', 0xC0010, erased)})),
                                 image),
                fileOpenErrorMessage());
  expectRefused(LoadFirmwareFile(
                    write("erased.hex", lines({":02000002C0003C", hexRecordLine(0, 0x0000, erased),
                                               ":00000001FF"})),
                    image),
                fileOpenErrorMessage());
  expectRefused(LoadFirmwareFile(write("frame.mot", lines({"S0030000FC", "S804000000FB"})), image),
                fileOpenErrorMessage());
  expectRefused(LoadFirmwareFile(write("eof.hex", lines({":00000001FF"})), image),
                fileOpenErrorMessage());
}

TEST_F(FirmwareFileTest, NameChoosesTheParser) {
  const std::string mot = lines({sRecordLine('2', 0xC0000, Bytes(4))});
  const std::string hex =
      lines({":02000002C0003C", hexRecordLine(0, 0x0000, Bytes(4)), ":00000001FF"});
  expectRefused(LoadFirmwareFile(write("srec.HEX", mot), image), parseErrorMessage(9, 1));
  expectRefused(LoadFirmwareFile(write("intel.mot", hex), image), parseErrorMessage(9, 1));
  FlashImage fromMot, fromHex;
  ASSERT_TRUE(LoadFirmwareFile(write("srec.s19", mot), fromMot).loaded);
  ASSERT_TRUE(LoadFirmwareFile(write("intelhex", hex), fromHex).loaded);
  EXPECT_TRUE(fromMot == fromHex);
}

TEST_F(FirmwareFileTest, LineEndsAndLinesAfterTheEndRecord) {
  const std::string data = hexRecordLine(0, 0x0000, Bytes(4));
  // LF alone ends a line as well as CR LF.
  FlashImage lf;
  ASSERT_TRUE(LoadFirmwareFile(write("lf.hex", lines({":02000002C0003C", data}, "\n")), lf).loaded);
  EXPECT_EQ(lf.at(0xC0000), 0x10);
  // A file ending in two line ends has an empty last line.
  expectRefused(LoadFirmwareFile(write("two.hex", lines({":02000002C0003C", data, ""})), image),
                parseErrorMessage(9, 3));
  // Lines after the end-of-file record are still read.
  expectRefused(
      LoadFirmwareFile(write("after.hex", lines({":02000002C0003C", data, ":00000001FF", "x"})),
                       image),
      parseErrorMessage(9, 4));
}

// Each case reads a line of more than 2^20 characters from an in-memory stream, and no bytes from
// it reach the image.
TEST_F(FirmwareFileTest, OverlongLineIsRefusedNotStored) {
  std::istringstream in(std::string(1 << 20, 'S') + "\n");
  // An "SS..." line is a record of no data type: accepted, nothing stored.
  expectRefused(loadFirmwareStream(in, false, image), fileOpenErrorMessage());
  std::istringstream data(sRecordLine('2', 0xC0000, Bytes(4)) + std::string(1 << 20, '0'));
  expectRefused(loadFirmwareStream(data, false, image), parseErrorMessage(3, 1));
}

// Files written by a standard tool from the same bytes load to the same image.
TEST_F(FirmwareFileTest, ObjcopyMotAndHexLoadAlike) {
  // std::system returns non-zero when the command fails, for example when objcopy cannot be run.
  if (std::system("objcopy --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "objcopy (binutils) is not installed: cannot make the reference files";
  // 256 KiB for 0xC0000..0xFFFFF, with erased lines and one erased block among the data.
  std::vector<std::uint8_t> bytes(0x40000);
  // The fixed seed gives the same bytes on every run, so any failure can be reproduced.
  std::mt19937 random(411);
  for (auto &byte : bytes)
    byte = static_cast<std::uint8_t>(random());
  std::fill(bytes.begin() + 0x100, bytes.begin() + 0x130, 0xFF);
  std::fill(bytes.begin() + 0x8000, bytes.begin() + 0x8400, 0xFF);
  const auto bin = write("in.bin", std::string(bytes.begin(), bytes.end()));
  // --change-addresses moves the binary's offset 0 to 0xC0000, so byte i of the input lands at
  // kFirstAddress + i.
  const std::string objcopy = "objcopy -I binary --change-addresses 0xC0000 ";
  ASSERT_EQ(
      std::system((objcopy + "-O srec " + bin.string() + " " + (dir / "fw.mot").string()).c_str()),
      0);
  ASSERT_EQ(
      std::system((objcopy + "-O ihex " + bin.string() + " " + (dir / "fw.hex").string()).c_str()),
      0);

  // Both loads start from the built-in image, so any built-in line left in place shows up as a
  // difference from `expected`, which starts erased.
  FlashImage fromMot = builtIn, fromHex = builtIn, expected;
  const FirmwareLoad mot = LoadFirmwareFile(dir / "fw.mot", fromMot);
  const FirmwareLoad hex = LoadFirmwareFile(dir / "fw.hex", fromHex);
  ASSERT_TRUE(mot.loaded) << (mot.message ? mot.message->text : "");
  ASSERT_TRUE(hex.loaded) << (hex.message ? hex.message->text : "");
  // storeAt marks lines used exactly as a load does: a line holding only 0xFF bytes stays unused.
  for (std::uint32_t i = 0; i < bytes.size(); ++i)
    expected.storeAt(kFirstAddress + i, bytes[i]);
  for (std::uint32_t line = kFirstLine; line <= kLastLine; ++line) {
    ASSERT_EQ(fromMot.line(line), expected.line(line)) << std::hex << line;
    ASSERT_EQ(fromMot.LineUsed(line), expected.LineUsed(line)) << std::hex << line;
    ASSERT_EQ(fromHex.line(line), expected.line(line)) << std::hex << line;
    ASSERT_EQ(fromHex.LineUsed(line), expected.LineUsed(line)) << std::hex << line;
  }
  EXPECT_FALSE(fromMot.LineUsed(0xC011));
  EXPECT_FALSE(blockHoldsData(fromMot, 0xC800));
  const std::uint32_t sum = imageByteSum(fromMot, kFirstAddress, kLastAddress);
  EXPECT_EQ(sum, imageByteSum(fromHex, kFirstAddress, kLastAddress));
  // With the 0u start value the sum is unsigned; the largest possible sum, 0x40000 * 0xFF, fits in
  // 32 bits.
  EXPECT_EQ(sum, std::accumulate(bytes.begin(), bytes.end(), 0u));
  EXPECT_EQ(formatCheckSum(imageByteSum(fromMot, 0xE0000, 0xFFFFF)),
            formatCheckSum(imageByteSum(fromHex, 0xE0000, 0xFFFFF)));
}

} // namespace
