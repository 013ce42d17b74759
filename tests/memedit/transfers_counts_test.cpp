// Where each count of failed tries begins. The identification, every command with tries of its
// own, a row loop and each step of the pass table start their count at 0, so failures spread
// over a transfer end it only when one count reaches its own limit, however many there are in
// all.

#include "transfers_support.h"

#include "memedit/core/PassTable.h"
#include "memedit/core/RadioMemMap.h"
#include "memedit/editor/BankPage.h"
#include "memedit/settings/SetModePage.h"
#include "tests/sim/SettingsRegion.h"

#include <functional>
#include <utility>
#include <vector>

namespace memedit::test {
namespace {

using CountTest = TransferTest;

struct CountCase {
  const char *name;
  std::vector<std::pair<std::uint32_t, int>>
      spoilt; // address -> its first replies spoilt (a fixed byte wrong)
  std::function<void(Form1 &)> run;
};

// Every case spoils the identification's first two replies, one try short of its limit, and then
// leaves each later count one failure short of its own.
TEST_F(CountTest, EachCountBeginsAtZero) {
  const CountCase cases[] = {
      {"Title Read: the block after the identification",
       {{kTitleAddress, 2}},
       [](Form1 &w) { w.TITLE_READ_Click(); }},
      {"Bank Read: each block",
       {{kBankBlockAddress[0], 2}, {kBankBlockAddress[1], 2}},
       [](Form1 &w) { w.bankPage->READ_BANK_Click(); }},
      {"Set-mode Read: each step",
       {{kSetModeBlockAddress[0], 2},
        {kSetModeBlockAddress[2], 2},
        {kWriteProtectAddress, 2},
        {kDtmfFrameAddress[1], 2}},
       [](Form1 &w) { w.setModePage->Set_Mode_Read_Click(); }},
      {"One Memory Write: the range, then each step of the pass table",
       {{rowAddress(kFirstPassRow - 2), 10},
        {rowAddress(kFirstPassRow), 9},
        {passFrameAddress(1), 2},
        {passFrameAddress(4), 5},
        {passFrameAddress(11), 4},
        {passFrameAddress(kPassFrameCount), 1}},
       [](Form1 &w) {
         w.MSFlexGrid1->setRow(kFirstPassRow - 2);
         w.MSFlexGrid1->setRowSel(kFirstPassRow);
         w.MEM_ONE_WRITE_Click();
       }},
  };
  radio.setMemory(kFirstRecordAddress, sampleRecords());
  sim::presetFactorySettingsRegions(radio);
  quickSettle();
  for (const CountCase &c : cases) {
    SCOPED_TRACE(c.name);
    radio.clearFaults();
    radio.clearLog();
    dialogs->boxes.clear();
    f->AllMode = 0;
    radio.failNext(2, sim::CloneFault::wrongByte(0)); // the identification's replies
    for (const auto &[address, times] : c.spoilt)
      radio.failAddress(address, times, sim::CloneFault::wrongByte(0));
    c.run(*f);
    expectOneBox("Success", " Finish");
    EXPECT_EQ(commandsOf(sim::CloneCommandKind::Ident).size(), 3u);
    for (const auto &[address, times] : c.spoilt) {
      int sent = 0;
      for (const auto &command : radio.commands())
        if (command.kind != sim::CloneCommandKind::Ident && command.address == address)
          ++sent;
      EXPECT_EQ(sent, times + 1) << std::hex << address;
    }
  }
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
