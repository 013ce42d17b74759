// The text-mode records, their "CL~" frame, the returned-copy check and the check made before
// the text sequence erases.

#include "fwload/BuiltInImage.h"
#include "fwload/TextRecord.h"

#include <gtest/gtest.h>

using namespace fwload;

namespace {

TEST(TextRecord, ShortRecordsWriteOnlyTheirFirstFourBytes) {
  // Each byte gets its own value, 0x40 + i, so a builder that touched anything past the fourth
  // byte would no longer match `before`.
  TextRecord record;
  for (std::size_t i = 0; i < record.size(); ++i)
    record[i] = static_cast<std::uint8_t>(0x40 + i);
  const TextRecord before = record;
  struct Case {
    void (*build)(TextRecord &);
    std::array<std::uint8_t, 4> head;
  } cases[] = {{BuildEraseRecord, {0x01, 0x01, 0x0D, 0x0A}},
               {BuildEndRecord, {0x00, 0x00, 0x0D, 0x0A}},
               {BuildOkRecord, {'O', 'K', 0x0D, 0x0A}},
               {BuildNgRecord, {'N', 'G', 0x0D, 0x0A}}};
  for (const Case &c : cases) {
    // One record passes through every builder in turn; because each builder rewrites only the
    // first four bytes, the rest must still match `before` after each one.
    c.build(record);
    EXPECT_TRUE(std::equal(c.head.begin(), c.head.end(), record.begin()));
    EXPECT_TRUE(std::equal(record.begin() + 4, record.end(), before.begin() + 4));
  }
}

TEST(TextRecord, NoImageLineFitsALineRecord) {
  FlashImage image;
  image.storeByte(0xC000, 0, 0x12);
  TextRecord record{};
  EXPECT_FALSE(BuildLineRecord(record, image, 0xC000));
  EXPECT_EQ(record, TextRecord{}); // nothing written
  EXPECT_TRUE(lineFitsTextRecord(0x0FFF));
  EXPECT_FALSE(lineFitsTextRecord(0x1000));
}

TEST(TextRecord, FramePutsCLTildeBeforeTheRecord) {
  TextRecord record{};
  BuildOkRecord(record);
  const TextFrame frame = buildTextFrame(record);
  EXPECT_EQ(std::string(frame.begin(), frame.begin() + 5), "CL~OK");
  EXPECT_TRUE(std::equal(record.begin(), record.end(), frame.begin() + 3));
  EXPECT_EQ(textLayout(0).minimumCount, 40u);
  EXPECT_EQ(textLayout(0).answerOffset, 20u);
  // In mode 1 both values grow by 3, the length of the "CL~" prefix, so the answer is looked for
  // just after the echoed frame.
  EXPECT_EQ(textLayout(1).minimumCount, 43u);
  EXPECT_EQ(textLayout(1).answerOffset, 23u);
}

TEST(TextRecord, VerifyComparesTheReturnedCopy) {
  TextRecord record{};
  BuildEraseRecord(record);
  std::vector<std::uint8_t> reply(23, 0x33); // the echo of a mode 1 frame
  reply.insert(reply.end(), record.begin(), record.end());
  // The result is 1 when the bytes from offset 23 match the record, 0 on a difference, and -1 when
  // the reply ends before the record does.
  EXPECT_EQ(VerifyTextAnswer(record, reply, 23), 1);
  reply[23 + 19] ^= 1;
  EXPECT_EQ(VerifyTextAnswer(record, reply, 23), 0);
  reply[23 + 19] ^= 1;
  reply.pop_back();
  EXPECT_EQ(VerifyTextAnswer(record, reply, 23), -1);
  reply[23] ^= 1; // a difference before the end wins
  EXPECT_EQ(VerifyTextAnswer(record, reply, 23), 0);
}

TEST(TextRecord, CommandAttemptsEndOnOkEdOrBe) {
  // Of the codes 0 to 13, only 0, 2 and 4 end the attempts at a command.
  for (std::int16_t code = 0; code <= 13; ++code)
    EXPECT_EQ(endsTextCommandAttempts(code), code == 0 || code == 2 || code == 4) << code;
}

TEST(TextRecord, WriteIsCheckedBeforeTheErase) {
  FlashImage image;
  EXPECT_TRUE(imageFitsTextRecords(image)); // nothing to write
  image.storeByte(0xFF00, 0, 0x00);         // the text write never covers the boot block
  EXPECT_TRUE(imageFitsTextRecords(image));
  image.storeByte(0xFEFF, 15, 0x00);
  EXPECT_FALSE(imageFitsTextRecords(image));
  FlashImage builtIn;
  loadBuiltInImage(builtIn);
  EXPECT_FALSE(imageFitsTextRecords(builtIn));
}

} // namespace
