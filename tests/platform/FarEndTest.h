#pragma once
// A fixture for the port tests whose far end the test plays on a pseudo-terminal: port n linked
// to its slave in a folder of the test's own, set for the radio's line, a timer for the
// time-out, and a thread for the far end's part, which is over before the port closes.

#include "platform/serial/CommPort.h"
#include "platform/ui/Timer.h"

#include "PortLink.h"
#include "PtyPair.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

class FarEndTest : public ::testing::Test {
protected:
  // Open: the port is opened once set, as a transfer holds it; Closed: the test opens it.
  enum class PortAtStart { Closed, Open };

  FarEndTest(int portNumber, int timeOutMs, PortAtStart atStart)
      : portNumber(portNumber), timeOutMs(timeOutMs), atStart(atStart) {}

  void SetUp() override {
    ASSERT_TRUE(linkPortTo(dir, portNumber, pty.slavePath()));
    port.setCommPort(portNumber);
    port.setSettings("57600,n,8,1");
    timer.setInterval(timeOutMs);
    if (atStart == PortAtStart::Open)
      port.setPortOpen(true);
  }
  void TearDown() override {
    if (farEnd.joinable())
      farEnd.join();
    port.setPortOpen(false);
    platform::CommPort::setProgramDir(QString());
  }

  const int portNumber;
  const int timeOutMs;
  const PortAtStart atStart;
  QTemporaryDir dir;
  PtyPair pty;
  platform::CommPort port;
  platform::IntervalTimer timer;
  std::thread farEnd;
};
