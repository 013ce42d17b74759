#pragma once
// CommPort: the one serial-port object the programs talk through. It keeps the semantics the
// windows were designed around: a port number and a settings string, open/close as a property,
// output of a whole frame in one call, a count of received bytes, input that takes everything,
// buffer sizes, thresholds and a communication event.
//
// Port n resolves to a device: a link (or file) named "COMn" in the program's folder wins,
// otherwise /dev/ttyS<n-1>. Opening a port that does not exist, is no serial device or is in
// use (by another program or another CommPort) throws CommPortError; the caller's handler
// catches it and reports "Port Error".
//
// Received bytes are read from the Qt event loop: a window can wait for a reply in a local
// QEventLoop that wakes on bytesReceived. A device that hangs up (a cable pulled, the far end of
// a pseudo-terminal closing) or fails delivers nothing more: the port says so (lineFailed) and
// raises lineLost once, so that whatever waits on it ends now rather than at its time-out.

#include "platform/serial/LineState.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class CommPortError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Communication events raised through CommPort::commEvent.
enum CommEvent : int { comEvSend = 1, comEvReceive = 2 };

class CommPort : public QObject {
  Q_OBJECT
public:
  explicit CommPort(QObject *parent = nullptr);
  ~CommPort() override;

  // Folder searched for "COMn" links; defaults to the folder of the running program.
  static void setProgramDir(const QString &dir);
  static QString programDir();
  // The device that port n stands for (see the file comment).
  static QString deviceForPort(int n);

  void setCommPort(int n); // 1 and up (default 1); throws CommPortError while the port is open
  int commPort() const;
  // "baud,parity,data bits,stop bits": "57600,n,8,1", "38400,n,8,1", "9600,n,8,1" (the
  // default); parity n, e or o, 5 to 8 data bits, 1 or 2 stop bits. An unparsable string
  // throws CommPortError and changes nothing. Applied at once when the port is open.
  void setSettings(const std::string &settings);
  std::string settings() const;

  // Opening discards whatever the device had received while the port was closed, as a real
  // port does. Throws CommPortError when the device cannot be opened. Closing a closed port
  // (or opening an open one) does nothing. Closing while the line is owed answers leaves their
  // count untrusted (LineState::owedCountLost): what came meanwhile is lost with the close.
  void setPortOpen(bool open);
  bool portOpen() const;

  // Whether the device has hung up or failed since the port was opened: nothing more will come
  // from it, and every wait on it is over. Found when the port reads (an arrival, a count) or
  // when checkLine() asks.
  bool lineFailed() const;
  // Why, for the message and the log; empty while the line works.
  std::string failure() const;
  // Asks the device itself whether it has hung up or failed, for a wait told that input is ready
  // that finds nothing to read. True when the line has failed.
  bool checkLine();

  // Sends the whole frame; throws CommPortError when the port is closed or its line has failed.
  void output(const std::vector<std::uint8_t> &bytes);
  void output(std::string_view bytes);
  // When output() last began to hand a frame over (the reply to it cannot come sooner).
  std::chrono::steady_clock::time_point outputTime() const;

  // Bytes received and not yet taken, including what the device holds at the moment of the
  // call. Bytes beyond inBufferSize() are lost, as with a real port whose receive buffer
  // overflows.
  // Not const: the count fetches what the device holds.
  int inBufferCount();
  // Takes everything received, in order of arrival.
  std::vector<std::uint8_t> input();
  // Discards everything received.
  void clearInput();
  // Everything output since the port was opened or its input last discarded: what the
  // coming reply echoes, on a link whose far end echoes every byte.
  const std::vector<std::uint8_t> &outputSinceInputCleared() const;

  // What is known about the line to the device the port stands for: the device it opened while
  // open, the one its number leads to now while closed. Shared with every port object of the
  // program that talks to the same device.
  LineState &lineState();
  // lineState().inStep(), without looking for the device while the port is closed when every
  // line the program knows of is in step (the question asked before every exchange).
  bool lineInStep();

  // The record of one exchange, from markExchange() (the Link's send) on: everything output,
  // and every byte taken from the device, also the bytes discarded since (a window's tick
  // handler may discard an incomplete reply before the exchange is judged). So the end of an
  // exchange can tell whether the far end heard the command (its echo came whole) and how much
  // of the reply came.
  void markExchange();
  const std::vector<std::uint8_t> &outputSinceMark() const;
  // How many bytes came since the mark, and the first of them (up to kHeardKept).
  std::size_t heardSinceMark() const;
  const std::vector<std::uint8_t> &firstHeardSinceMark() const;
  static constexpr std::size_t kHeardKept = 4096;
  // Every byte taken from the device since the port object was made.
  std::uint64_t bytesHeard() const;

  // While the watch is off the port does not wake the event loop for arriving bytes: they wait
  // in the device, inBufferCount() and input() still fetch them, and no signal is raised for
  // them. A wait that knows how long the rest of a reply needs on the line sleeps this way
  // instead of waking for every byte. On by default and again at every opening.
  void setReceiveWatch(bool on);
  bool receiveWatch() const;
  // Time one byte takes on the line at the present settings (start, data, parity and stop
  // bits), rounded up to the microsecond.
  std::chrono::microseconds byteTime() const;

  // Buffer sizes in bytes (defaults 1,024 and 512; at least 1). The output size is only kept:
  // output() always hands over the whole frame.
  void setInBufferSize(int bytes);
  int inBufferSize() const;
  void setOutBufferSize(int bytes);
  int outBufferSize() const;
  // 0 = no event. With a receive threshold n > 0, commEvent(comEvReceive) is raised whenever
  // new bytes arrive and at least n are waiting. With a send threshold n > 0,
  // commEvent(comEvSend) is raised when the output has been handed to the device.
  void setRThreshold(int n);
  int rThreshold() const;
  void setSThreshold(int n);
  int sThreshold() const;

  // Modem lines where the device supports them; a pseudo-terminal does not, which is no error.
  // Until set, the device's own state is left alone.
  void setDTREnable(bool on);
  void setRTSEnable(bool on);

signals:
  void commEvent(int event);
  // Raised whenever new bytes have been received (after they are counted).
  void bytesReceived();
  // Raised once, from the event loop, when the line has failed (lineFailed).
  void lineLost();

private:
  // Raises bytesReceived and, at the threshold, commEvent(comEvReceive).
  void announceArrival();
  // Raises lineLost from the event loop once the line has failed.
  void announceFailure();

  struct Impl;
  std::unique_ptr<Impl> d;
};

// Readies `port` for a frame: its settings, its number while it is closed (a number cannot
// change while the port is open), a receive buffer of `inBufferSize` bytes when given, then
// opens it. Throws CommPortError.
void readyPort(CommPort &port, const std::string &settings, int portNumber, int inBufferSize = 0);

} // namespace platform
