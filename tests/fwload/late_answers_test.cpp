// fwload's Start against a boot loader that echoes every frame at once and answers it 2.5
// time-outs late: the erase ends in "Erase failed." once its tries are used up, and no frame is
// credited with another frame's answer, so no block is programmed.
#include "tests/fwload/frmmain_rig.h"

namespace {

using namespace fwtest;

using LateAnswers = FrmMainRig;

// The identification and the connect are answered in time; from the erase on ("BE" is the
// third answer) every answer comes 2.5 time-outs late. Retried after a quiet time-out, the
// erase's second try would take the first try's "BE", and the first "PG" frame the second
// try's: a block taken for written that never was.
TEST_F(LateAnswers, StartWithEveryFrameAnsweredLateFailsItsEraseAndProgramsNothing) {
  constexpr double kScale = 0.06; // 5,000 ms time-outs last 300: an answer in time needs far less
  radio->setTiming({.lateFrom = 3,
                    .lateEvery = 1,
                    .lateBy = std::chrono::milliseconds(
                        static_cast<int>(2.5 * fwload::kExchangeTimeoutMs * kScale))});
  const std::vector<std::uint8_t> before(Radio::kFlashSize, 0x00);
  radio->setFlash(before);
  platform::IntervalTimer::setTimeScale(kScale);
  w->cmdXalit_Click();
  realTimeOuts();
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "Erase failed.");
  EXPECT_EQ(boxes()[0].title, "NG");
  EXPECT_EQ(radio->frames("BE").size(), static_cast<std::size_t>(fwload::kEraseTries));
  EXPECT_TRUE(radio->frames("PG").empty());
  EXPECT_TRUE(radio->frames("ED").empty());
  EXPECT_FALSE(w->MSComm1.portOpen());
}

} // namespace

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
