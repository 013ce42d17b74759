// A channel edited in the detail dialog and sent with "One Memory Write" reaches the simulated
// radio as exactly the record the radio's layout gives for it.

#include "detail_edit_support.h"

#include "tests/sim/ChannelRecords.h"

#include <QPushButton>
#include <QRadioButton>

namespace memedit::test {
namespace {

constexpr int kEditRadioPort = 6;

class EditAndWriteTest : public RadioFormTest {
protected:
  EditAndWriteTest() : RadioFormTest(kEditRadioPort) {}
  void SetUp() override {
    RadioFormTest::SetUp();
    sim::presetChannelRecords(radio, 0xFF);
  }
  void edit(int row, std::function<void(Form2 &)> act) {
    whenDetailDialogOpens(std::move(act));
    f->MSFlexGrid1->setRow(row);
    f->MSFlexGrid1_DblClick();
  }
  void writeRow(int row) {
    f->MSFlexGrid1->setRow(row);
    f->MEM_ONE_WRITE_Click();
    ASSERT_EQ(dialogs->boxes.size(), 1u);
    EXPECT_EQ(dialogs->boxes[0].text, "Success");
  }
};

TEST_F(EditAndWriteTest, CallUhfEditedInTheDialogArrivesAsItsRecord) {
  edit(1402, [](Form2 &d) {
    d.DETAIL_MODE[2]->setChecked(true);  // NFM
    d.DETAIL_STEP[4]->click();           // 12.5KHz
    d.PALSE_TYPE[4]->setChecked(true);   // DCS
    d.DCS_COMBO->setCurrentIndex(103);   // 754
    d.DETAIL_SHIFT[1]->setChecked(true); // +
    d.DETAIL_SHIFT_FREQ_1->setText("5");
    d.DETAIL_SHIFT_FREQ_2->setText("000");
    d.DETAIL_SKIP->setChecked(true);
    d.Command1[0]->click(); // ":1~"
    d.DETAIL_ENTER->click();
  });
  writeRow(1402);
  // Worked out by hand from the record layout: 433.00000 MHz lies in the 420-470 MHz status
  // band; 433,000,000 Hz = 0x19CF0E40; NFM is mode code 0; 12.5 kHz is step 4; 5,000,000 Hz =
  // 0x004C4B40; "+" is 1; DCS is tone type code 5; both tones 88.5 Hz (list index 8, stored
  // + 1); "754" is DCS index 103 = 0x67; the CALL row's carrier 2300 Hz is index 20 = 0x14;
  // the fixed bytes 00 3E, skip 01, 0A; the name "①" is Shift-JIS 0x8740, low byte first.
  const std::vector<std::uint8_t> expected = {
      0x02, 0x40, 0x0E, 0xCF, 0x19, 0x00, 0x04, 0x40, 0x4B, 0x4C, 0x00, 0x01, 0x05,
      0x09, 0x09, 0x67, 0x14, 0x00, 0x3E, 0x01, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x87, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(sim::channelRecord(radio, 1402), expected);
  EXPECT_EQ(f->MSFlexGrid1->textMatrix(1402, kColName), ":1~");
}

TEST_F(EditAndWriteTest, RowEmptiedInTheDialogIsSentAsAnEmptyRecord) {
  f->showChannelInRow(25, tableChannel("145.00000MHz", "OLD"));
  edit(25, [](Form2 &d) {
    d.DETAIL_FREQ_1->setText("");
    d.DETAIL_FREQ_2->setText("");
    d.DETAIL_ENTER->click();
  });
  for (int c = kColFreq; c <= kColName; ++c)
    EXPECT_EQ(f->MSFlexGrid1->textMatrix(25, c), "") << c;
  writeRow(25);
  EXPECT_EQ(sim::channelRecord(radio, 25), std::vector<std::uint8_t>(64, 0x00));
  EXPECT_EQ(sim::channelRecord(radio, 26), std::vector<std::uint8_t>(64, 0xFF));
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
