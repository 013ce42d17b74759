// fwload's link over the shared exchange: answers that come just after the time-out are never
// credited to another frame, and a reply is judged by the echo of what was sent.
#include "tests/fwload/frmmain_rig.h"

#include "fwload/FlashImage.h"

#include <QLineEdit>

#include <map>

namespace {

using namespace fwtest;

// For each block address, the answers the radio gave to its "PG" frames, in order.
std::map<std::uint32_t, std::vector<std::string>>
answersPerBlock(const std::vector<Radio::Received> &frames) {
  std::map<std::uint32_t, std::vector<std::string>> out;
  for (const auto &f : frames)
    out[f.address].push_back(f.answer);
  return out;
}

struct FrmMainLink : FrmMainRig {};

// The first "PG" answers come 50 ms after the (shortened) 5,000 ms time-out, each while the
// window already waits for a later frame, and the second block is refused twice. A block
// counts as written only when the reply to one of its own frames said "PG": were a late "PG"
// credited to a refused frame, the window would move on and that block would never be written.
TEST_F(FrmMainLink, AnswersJustAfterTheTimeOutAreNeverCreditedToAnotherFrame) {
  // Every frame runs under the shortened time-out here, the sound answers included: a tenth of
  // the real one leaves a loaded machine room to take those in time.
  constexpr double kTimeScale = 0.1;
  const int timeoutMs = static_cast<int>(fwload::kExchangeTimeoutMs * kTimeScale);
  const auto blocks = fwload::blocksToProgram(w->flashImage(), false);
  ASSERT_GT(blocks.size(), 2u);
  setFaults([&](auto &f) {
    f.answerDelay = std::chrono::milliseconds(timeoutMs + 50);
    f.lateAnswers = 4;
    f.lateCommand = "PG";
    f.refusals = 2;
    f.refuseAddress = blocks[1] * fwload::kLineBytes;
  });
  platform::IntervalTimer::setTimeScale(kTimeScale);
  w->cmdXalit_Click();

  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "Completed.");
  const auto pg = radio->frames("PG");
  const auto perBlock = answersPerBlock(pg);
  ASSERT_EQ(perBlock.size(), blocks.size());
  // The frames of one block come together: the window never went back to a block.
  std::vector<std::uint32_t> order;
  for (const auto &f : pg)
    if (order.empty() || order.back() != f.address)
      order.push_back(f.address);
  EXPECT_EQ(order.size(), blocks.size());
  // Late and refused answers made some blocks take more than one frame; the last frame of every
  // block was answered "PG" by the radio.
  EXPECT_GT(pg.size(), blocks.size() + 1);
  EXPECT_EQ(perBlock.at(blocks[1] * fwload::kLineBytes).front(), "NG\r\n");
  for (const auto &[address, answers] : perBlock) {
    SCOPED_TRACE(address);
    EXPECT_EQ(answers.back(), "PG\r\n");
  }
  const auto flash = radio->flash();
  for (std::uint32_t line : blocks) {
    const std::uint32_t a = line * fwload::kLineBytes;
    for (std::uint32_t i = 0; i < fwload::kLineBytes * fwload::kBlockLines; ++i)
      ASSERT_EQ(flash[a + i - Radio::kFlashBase], w->flashImage().at(a + i)) << std::hex << a + i;
  }
}

} // namespace

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
