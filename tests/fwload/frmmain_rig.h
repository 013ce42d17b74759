#pragma once
// The rig of the window's end-to-end tests (each test program runs them under runQtTests): the
// window's real port opens "COM1" in a scratch folder, a link to the pseudo-terminal of a simulated
// boot loader. Message boxes are recorded instead of shown.
//
// Time-outs keep their real length unless a test shortens them: a sound answer then never comes
// late, however loaded the machine is. A test that waits out time-outs on purpose shortens them
// for that phase only, and lengthens them again before exchanges it counts.

#include "fwload/frmMain.h"
#include "platform/serial/CommPort.h"
#include "platform/ui/Timer.h"
#include "tests/platform/QtTestMain.h"
#include "tests/sim/BootLoaderRadio.h"
#include "tests/sim/PtyLink.h"
#include "tests/support/RecordingDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QList>
#include <QMimeData>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fwtest {

using Radio = sim::BootLoaderRadio;
using Box = platform::RecordingDialogs::Box;

// Five-second time-outs become 100 ms.
inline constexpr double kShortTimeScale = 0.02;

struct FrmMainRig : ::testing::Test {
  QTemporaryDir dir;
  sim::PtyLink link;
  std::unique_ptr<Radio> radio;
  platform::ScopedRecordingDialogs dialogs;
  std::unique_ptr<fwload::frmMain> w;

  void SetUp() override {
    ASSERT_NE(QApplication::instance(), nullptr);
    ASSERT_TRUE(dir.isValid());
    link.linkAs((dir.path() + QStringLiteral("/COM1")).toStdString());
    platform::CommPort::setProgramDir(dir.path());
    platform::IntervalTimer::setTimeScale(1.0);
    radio = std::make_unique<Radio>(link);
    w = std::make_unique<fwload::frmMain>();
  }

  void TearDown() override {
    w.reset();
    radio.reset();
    platform::IntervalTimer::setTimeScale(1.0);
  }

  // Gives the radio these faults. Time-outs are shortened when the faults make the window wait
  // them out, and real otherwise.
  void setFaults(const std::function<void(Radio::Faults &)> &change) {
    Radio::Faults f;
    change(f);
    radio->setFaults(f);
    const bool waitsOut = f.silent || f.frameEchoLimit >= 0 || f.unanswered > 0 ||
                          f.answerDelay > std::chrono::milliseconds(0) || f.oddAnswerAt > 0 ||
                          f.shortFrom > 0;
    if (waitsOut) {
      shortTimeOuts();
    } else {
      settleLine();
      realTimeOuts();
    }
  }

  // A run that waited out a time-out can leave the window's line out of step: its next command
  // would first wait for the line to stay quiet for a whole time-out. Between cases that pause is
  // a short one, as if the user had waited a while before starting again.
  void settleLine() {
    if (w->link().inStep())
      return;
    shortTimeOuts();
    EXPECT_EQ(w->link().settle(), platform::SettleEnd::Quiet);
    w->MSComm1.setPortOpen(false);
  }

  std::vector<Box> &boxes() { return dialogs->boxes; }

  // Waits until the radio has taken in `count` frames with these letters: a step that gave up on
  // its last frame may end before a busy radio has read that frame whole. False after a while.
  bool radioHasFrames(const std::string &command, std::size_t count) const {
    for (int waited = 0; radio->frames(command).size() < count; waited += 10) {
      if (waited > 10000)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  // Writes a firmware file of these lines, each ended by CR LF, into the scratch folder.
  QString write(const QString &name, const std::vector<std::string> &lines) {
    const QString path = dir.path() + "/" + name;
    std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::binary);
    for (const auto &l : lines)
      out << l << "\r\n";
    return path;
  }
  // Drops these URLs on the file drop box.
  void drop(const QList<QUrl> &urls) {
    QMimeData data;
    data.setUrls(urls);
    w->Text3_OLEDragDrop(&data);
  }

  // Time-outs that are waited out on purpose last a fiftieth of their real length.
  static void shortTimeOuts() { platform::IntervalTimer::setTimeScale(kShortTimeScale); }
  // Back to real length: no sound answer can be taken for missing from here on.
  static void realTimeOuts() { platform::IntervalTimer::setTimeScale(1.0); }

  // Runs one step handler against a radio with these faults, its log and the boxes cleared.
  void runStep(void (fwload::frmMain::*step)(), const std::function<void(Radio::Faults &)> &fault) {
    setFaults(fault);
    radio->clearReceived();
    boxes().clear();
    (w.get()->*step)();
  }

  // A step ends in one box with its outcome, titled "NG" when the outcome is a failure; the
  // port is closed again. True when the outcome is a success.
  bool expectStepOutcome(const char *text) {
    const bool ok = std::string(text).find("failed") == std::string::npos;
    EXPECT_EQ(boxes().size(), 1u);
    if (boxes().size() != 1u)
      return ok;
    EXPECT_EQ(boxes()[0].text, text);
    EXPECT_EQ(boxes()[0].title, ok ? "OK" : "NG");
    EXPECT_FALSE(w->MSComm1.portOpen());
    return ok;
  }

  // Runs `action` from the event loop as soon as the handler under test waits, and then every
  // millisecond until it returns true.
  void whileRunning(const std::function<bool()> &action) {
    auto *timer = new QTimer(w.get());
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
      if (action())
        timer->deleteLater();
    });
    timer->start();
  }
};

// A recorder that also runs `onBox` at the moment each message box is shown, so a test can see
// what the window looks like while the user reads the message.
struct BoxWatch : platform::RecordingDialogs {
  std::function<void()> onBox;
  int msgBox(QWidget *parent, const QString &text, int buttons, const QString &title) override {
    if (onBox)
      onBox();
    return RecordingDialogs::msgBox(parent, text, buttons, title);
  }
};

// The kinds of everything the radio received, in order.
inline std::vector<Radio::Kind> kinds(const std::vector<Radio::Received> &log) {
  std::vector<Radio::Kind> r;
  for (const auto &e : log)
    r.push_back(e.kind);
  return r;
}

inline std::string ascii(const std::vector<std::uint8_t> &bytes) {
  return std::string(bytes.begin(), bytes.end());
}

} // namespace fwtest
