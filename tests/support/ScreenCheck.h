#pragma once
// What a user sees of a window: every caption whole, every control within reach, no access key
// that the program does not give, and the window on a small laptop screen.
//
//   const std::vector<std::string> faults = screenFaults(window);
//   EXPECT_TRUE(faults.empty()) << joined(faults);
//
// A caption (button, check box, option button, label, frame title) is measured with the font the
// control draws with, plus the margins its style draws around the text. A control counts as in
// reach when it lies whole inside every widget that holds it, up to the window. The window fits
// when its size, with a title bar and frame, fits a 1366 x 768 screen that a panel takes a strip
// of.

#include <QSize>
#include <QWidget>

#include <string>
#include <vector>

namespace screencheck {

// The smallest screen the programs are made for, what a desktop panel takes of its height, and
// what a window frame adds to a window's inner size.
inline constexpr QSize kScreen{1366, 768};
inline constexpr int kPanelHeight = 30;
inline constexpr QSize kWindowFrame{10, 40};

// The faults of `window` as it is now (shown, laid out), one line each, naming `what` (the
// window and the state it is in) and the control.
std::vector<std::string> screenFaults(QWidget &window, const std::string &what);

// Whether a window of this inner size fits the screen with its frame.
bool fitsScreen(QSize windowSize);

// The lines joined for a test message.
std::string joined(const std::vector<std::string> &lines);

} // namespace screencheck
