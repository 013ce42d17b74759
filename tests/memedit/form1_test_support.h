#pragma once
// What the main-window tests share: a temporary program folder, a recorder for message boxes,
// short time-outs, and a Form1 that is cleaned up whichever way it ended. Each test program
// runs its tests under runQtTests, which provides the QApplication.

#include "memedit/core/Form1.h"
#include "memedit/core/SharedState.h"
#include "platform/serial/CommPort.h"
#include "platform/ui/Timer.h"
#include "tests/platform/QtTestMain.h"
#include "tests/sim/CloneRadio.h"
#include "tests/support/RecordingDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTemporaryDir>

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace memedit::test {

// The answers the simulated radio gives after the echo, for a test that puts a late answer on
// the line itself (LateAnswerPlayer): "OK" to an identification or a write, the data of a read.
inline std::vector<std::uint8_t> cloneOkAnswer() {
  return {'\r', '\n', 'O', 'K', '\r', '\n'};
}
inline std::vector<std::uint8_t> cloneReadAnswer(const std::vector<std::uint8_t> &data) {
  std::vector<std::uint8_t> answer{'\r', '\n'};
  for (const std::uint8_t b : data) {
    answer.push_back(static_cast<std::uint8_t>("0123456789ABCDEF"[b >> 4]));
    answer.push_back(static_cast<std::uint8_t>("0123456789ABCDEF"[b & 0xF]));
  }
  answer.push_back('\r');
  answer.push_back('\n');
  return answer;
}

// Runs the deletions that windows asked for.
inline void runDeferredDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class FormTest : public ::testing::Test {
protected:
  // 1,000 ms of the programs' timers last 20 ms here.
  static constexpr double kTimeScale = 0.02;

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    platform::CommPort::setProgramDir(dir.path());
    platform::IntervalTimer::setTimeScale(kTimeScale);
  }
  void TearDown() override {
    if (form)
      delete form.data();
    runDeferredDeletes();
    platform::IntervalTimer::setTimeScale(1.0);
  }

  Form1 &makeForm() {
    form = new Form1;
    return *form;
  }
  QString programFile(const QString &name) const { return dir.filePath(name); }

  QTemporaryDir dir;
  platform::ScopedRecordingDialogs dialogs;
  QPointer<Form1> form;
};

// A main window whose COM port `radioPort` is the simulated radio on a pseudo-terminal.
class RadioFormTest : public FormTest {
protected:
  // Time-outs keep their real length, so a sound reply is never taken for missing however
  // loaded the machine is. A test that waits out time-outs on purpose shortens them with
  // shortTimeOuts() for that phase, and calls realTimeOuts() before exchanges it counts.
  static void shortTimeOuts() { platform::IntervalTimer::setTimeScale(kShortTimeScale); }
  static void realTimeOuts() { platform::IntervalTimer::setTimeScale(1.0); }
  static constexpr double kShortTimeScale = 0.1; // 1,000 ms last 100 ms

  explicit RadioFormTest(int port, std::uint8_t fill = 0x00) : radioPort(port), radio(fill) {}

  void SetUp() override {
    FormTest::SetUp();
    realTimeOuts();
    radio.start();
    radio.link().linkAs(programFile(QStringLiteral("COM%1").arg(radioPort)).toStdString());
    f = &makeForm();
    shared().ComPortNo = radioPort;
  }
  void TearDown() override {
    radio.stop();
    FormTest::TearDown();
  }

  const int radioPort;
  sim::CloneRadio radio;
  Form1 *f = nullptr;
};

} // namespace memedit::test
