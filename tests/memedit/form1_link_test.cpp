// The clone link of the main window against the simulated radio on a pseudo-terminal: reply
// acceptance, time-out, identification tries, the end-of-transfer reset, the error path and
// closing the window during a wait.

#include "form1_test_support.h"

#include "memedit/core/CloneFrames.h"
#include "platform/ui/FlexGrid.h"
#include "tests/sim/CloneRadio.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <chrono>
#include <thread>

namespace memedit::test {
namespace {

using namespace std::chrono_literals;

constexpr int kRadioPort = 3;
constexpr int kIdentLength = 16;
constexpr int kReadLength = 143;

class LinkTest : public RadioFormTest {
protected:
  LinkTest() : RadioFormTest(kRadioPort) {}
  void SetUp() override {
    RadioFormTest::SetUp();
    f->TusinState = 232; // exchanges run inside a transfer
    f->preparePort();
  }

  // One exchange as the transfers run it: open, send, wait.
  void exchange(const Bytes &frame, int replyLength) {
    f->openPort();
    f->MSComm1->output(frame);
    f->WaitReply(replyLength, true);
  }
  void identify() { exchange(f->IdCommand, kIdentLength); }

  void expectNothingTaken() {
    EXPECT_TRUE(f->RxBuf.empty());
    EXPECT_EQ(f->RxUBound, -1);
    EXPECT_FALSE(f->MSComm1->portOpen());
    EXPECT_FALSE(f->SIRIAL_TIMER->enabled());
  }
};

TEST_F(LinkTest, ReplyOfTheExactLengthIsTakenAndThePortClosed) {
  identify();
  EXPECT_EQ(f->RxBuf.size(), 16u);
  EXPECT_EQ(f->RxUBound, 15);
  EXPECT_TRUE(isAcceptedIdentReply(f->RxBuf));
  EXPECT_FALSE(f->MSComm1->portOpen());
  EXPECT_FALSE(f->SIRIAL_TIMER->enabled());
}

struct FaultCase {
  const char *name;
  sim::CloneFault fault;
  std::size_t taken; // bytes in RxBuf
};

TEST_F(LinkTest, FaultyRepliesFailTheAcceptanceTest) {
  const FaultCase cases[] = {
      {"one byte too many", sim::CloneFault::extraByte(), 17},
      {"wrong byte for O", sim::CloneFault::wrongByte(0), 16},
      {"one byte short", sim::CloneFault::shortReply(1), 0},
      {"silence", sim::CloneFault::silence(), 0},
  };
  for (const FaultCase &c : cases) {
    SCOPED_TRACE(c.name);
    // Only a reply that never completes is waited out; the others must arrive in full, which
    // a loaded machine may take longer than a shortened time-out for.
    if (c.taken == 0)
      shortTimeOuts();
    else
      realTimeOuts();
    radio.failNext(1, c.fault);
    identify();
    EXPECT_EQ(f->RxBuf.size(), c.taken);
    EXPECT_EQ(f->RxUBound, static_cast<int>(c.taken) - 1);
    EXPECT_FALSE(isAcceptedIdentReply(f->RxBuf));
    EXPECT_FALSE(f->MSComm1->portOpen());
  }
  // The link is sound again afterwards.
  realTimeOuts();
  identify();
  EXPECT_TRUE(isAcceptedIdentReply(f->RxBuf));
}

TEST_F(LinkTest, ReplyCompletedAfterTheTimeOutIsAFailedTry) {
  // The last byte comes ten time-outs late: no busy host makes it count as in time.
  radio.failNext(1, sim::CloneFault::lateTail(1000ms, 1));
  shortTimeOuts(); // 100 ms
  identify();
  expectNothingTaken();
  // The tail reaches a closed port and is gone by the next exchange.
  std::this_thread::sleep_for(1500ms);
  realTimeOuts();
  identify();
  EXPECT_EQ(f->RxBuf.size(), 16u);
  EXPECT_TRUE(isAcceptedIdentReply(f->RxBuf));
}

TEST_F(LinkTest, ReceiveBufferAlwaysHoldsTheAwaitedReply) {
  // Some steps shrink the buffer below a read reply; the wait must not lose or misjudge bytes.
  f->MSComm1->setInBufferSize(120);
  exchange(readFrame(0x01200), kReadLength);
  EXPECT_EQ(f->RxBuf.size(), 143u);
  EXPECT_TRUE(isAcceptedReadReply(f->RxBuf));

  f->MSComm1->setInBufferSize(143);
  radio.failNext(1, sim::CloneFault::extraByte());
  exchange(readFrame(0x01200), kReadLength);
  EXPECT_EQ(f->RxBuf.size(), 144u);
  EXPECT_FALSE(isAcceptedReadReply(f->RxBuf));
}

TEST_F(LinkTest, IdentificationTriesUpToItsLimit) {
  radio.failNext(2, sim::CloneFault::silence());
  EXPECT_EQ(f->identifyRadio(), Form1::LinkResult::Accepted);
  EXPECT_EQ(f->RetryCount, 2);

  radio.clearLog();
  radio.failNext(3, sim::CloneFault::extraByte());
  EXPECT_EQ(f->identifyRadio(), Form1::LinkResult::Failed);
  EXPECT_EQ(f->RetryCount, 3);
  EXPECT_EQ(radio.counters().idents, 3u);
}

TEST_F(LinkTest, WaitingCostsNoBusyLoop) {
  // A silent radio: the wait sleeps until the time-out; it wakes only for events.
  radio.failNext(1, sim::CloneFault::silence());
  platform::IntervalTimer::setTimeScale(0.3);
  const std::clock_t cpuBefore = std::clock();
  QElapsedTimer wall;
  wall.start();
  identify();
  const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
  expectNothingTaken();
  EXPECT_LT(cpuMs, 0.5 * static_cast<double>(wall.elapsed()));
}

TEST_F(LinkTest, ClosingTheWindowDuringAWaitEndsItAndKeepsTheWindowUntilTheHandlerEnds) {
  radio.failNext(1, sim::CloneFault::silence());
  platform::IntervalTimer::setTimeScale(100.0); // only the closing can end this wait
  QPointer<Form1> alive(f);
  {
    Form1::HandlerScope handler(*f);
    QTimer::singleShot(20, f, [this] { f->close(); });
    identify();
    EXPECT_EQ(f->AbortFlag, 1);
    EXPECT_TRUE(f->RxBuf.empty());
    EXPECT_FALSE(f->MSComm1->portOpen());
    EXPECT_FALSE(f->SIRIAL_TIMER->enabled());
    EXPECT_EQ(f->TusinState, 0); // Form_Unload ended the transfer state
    // The handler sees AbortFlag and unloads the window; it is still running, so the window
    // must outlive every pending deletion.
    f->unloadMainWindow();
    runDeferredDeletes();
    ASSERT_TRUE(alive);
    EXPECT_FALSE(f->isVisible());
  }
  runDeferredDeletes();
  EXPECT_FALSE(alive);
  EXPECT_TRUE(dialogs->boxes.empty());
}

TEST_F(LinkTest, ClosingDuringATransferEndsTheRunningProgram) {
  // As in the program: the handler runs from the application's event loop, the window is
  // closed inside its wait, and the program ends once the handler has returned.
  radio.failNext(1, sim::CloneFault::silence());
  platform::IntervalTimer::setTimeScale(100.0);
  QPointer<Form1> alive(f);
  bool handlerEnded = false;
  bool watchdogFired = false;
  QObject::connect(f, &QObject::destroyed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  QTimer::singleShot(0, f, [&] {
    Form1::HandlerScope handler(*f);
    QTimer::singleShot(20, f, [&] { f->close(); });
    if (f->identifyRadio() == Form1::LinkResult::Aborted)
      f->unloadMainWindow();
    handlerEnded = alive; // the window outlived its handler
  });
  QTimer::singleShot(5000, qApp, [&] {
    watchdogFired = true;
    QCoreApplication::quit();
  });
  QCoreApplication::exec();
  EXPECT_FALSE(watchdogFired);
  EXPECT_TRUE(handlerEnded);
  EXPECT_FALSE(alive);
  EXPECT_TRUE(dialogs->boxes.empty());
}

TEST_F(LinkTest, ClosingTheIdleWindowUnloadsIt) {
  f->TusinState = 0;
  QPointer<Form1> alive(f);
  f->close();
  EXPECT_EQ(f->AbortFlag, 1);
  runDeferredDeletes();
  EXPECT_FALSE(alive);
  EXPECT_TRUE(dialogs->boxes.empty());
}

TEST_F(LinkTest, TusinEndRestoresTheIdleWindow) {
  f->Progress->setText("57%");
  f->ProgressBar1->setMaximum(1704);
  f->ProgressBar1->setValue(900);
  f->MSFlexGrid1->setRedraw(false);
  f->MSFlexGrid1->setHighLight(0);
  f->MSFlexGrid1->setRow(900);
  f->MSFlexGrid1->setCol(3);
  f->TabStrip1->setEnabled(false);
  f->MSFlexGrid1->setEnabled(false);
  for (QPushButton *b : {f->READ_Botton, f->WRITE_Botton, f->MEM_ONE_READ, f->MEM_ONE_WRITE})
    b->setEnabled(false);
  f->MenuComPort->menuAction()->setEnabled(false);
  f->AllMode = 2;
  f->RetryCount = 7;

  f->TusinEnd();
  EXPECT_EQ(f->Progress->text(), "0%");
  EXPECT_EQ(f->ProgressBar1->value(), 0);
  EXPECT_EQ(f->TusinState, 0);
  EXPECT_TRUE(f->MSFlexGrid1->redraw());
  EXPECT_EQ(f->MSFlexGrid1->highLight(), 1);
  EXPECT_EQ(f->MSFlexGrid1->row(), 1);
  EXPECT_EQ(f->MSFlexGrid1->rowSel(), 1);
  EXPECT_EQ(f->MSFlexGrid1->col(), 12);
  EXPECT_EQ(f->MSFlexGrid1->colSel(), 1);
  EXPECT_TRUE(f->TabStrip1->isEnabled());
  EXPECT_TRUE(f->MSFlexGrid1->isEnabled());
  for (QPushButton *b : {f->READ_Botton, f->WRITE_Botton, f->MEM_ONE_READ, f->MEM_ONE_WRITE})
    EXPECT_TRUE(b->isEnabled());
  EXPECT_TRUE(f->MenuComPort->menuAction()->isEnabled());
  EXPECT_EQ(f->AllMode, 2); // not the reset's business
  EXPECT_EQ(f->RetryCount, 7);
}

TEST_F(LinkTest, PortThatCannotBeOpenedTakesTheErrorPath) {
  ASSERT_TRUE(QFile::link(programFile("gone"), programFile("COM9")));
  platform::CommPort other;
  other.setCommPort(kRadioPort);
  other.setPortOpen(true); // another program holds the radio's port
  const int ports[] = {9, kRadioPort};
  for (int port : ports) {
    SCOPED_TRACE(port);
    dialogs->boxes.clear();
    shared().ComPortNo = static_cast<std::int16_t>(port);
    f->TusinState = 232;
    f->Progress->setText("12%");
    try {
      f->preparePort();
      f->identifyRadio();
      ADD_FAILURE() << "the port opened";
    } catch (const platform::CommPortError &) {
      f->portErrorPath();
    }
    ASSERT_EQ(dialogs->boxes.size(), 1u);
    EXPECT_EQ(dialogs->boxes[0].text, "Port Error");
    EXPECT_EQ(dialogs->boxes[0].title, " Error");
    EXPECT_EQ(f->TusinState, 0);
    EXPECT_EQ(f->Progress->text(), "0%");
    EXPECT_FALSE(f->MSComm1->portOpen());
    EXPECT_FALSE(f->SIRIAL_TIMER->enabled());
  }
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
