#pragma once
// The options every transfer benchmark takes: how the simulated line hands its paced bytes over,
// the radio's clock, whether the window is shown on an X server, and whether every event is
// traced.
//
//   --byte-by-byte  the simulated line hands every paced byte over on its own (default: in
//                   batches on a grid)
//   --shown         the window on the display of $DISPLAY (an X server) instead of offscreen;
//                   the X server's CPU time is counted too
//   --radio-clock r the radio's clock runs at r of its rate (0.99: 1 % slow), so its bytes take
//                   longer than the program reckons
//   --events        also time every event the program delivers and print where the turnarounds
//                   went (this costs the program time of its own, so the targets are not judged)
//   grid            the interval in microseconds of that grid (default 1000)

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

struct LineOptions {
  long releaseUs = 1000;
  bool byteByByte = false;
  bool shown = false;
  double radioClock = 1.0;
  bool events = false;

  // False (with a message) for options that make no sense.
  bool parse(int argc, char *argv[]) {
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      if (arg == "--byte-by-byte") {
        byteByByte = true;
      } else if (arg == "--shown") {
        shown = true;
      } else if (arg == "--events") {
        events = true;
      } else if (arg == "--radio-clock" && i + 1 < argc) {
        radioClock = std::clamp(std::atof(argv[++i]), 0.5, 1.5);
      } else if (!arg.empty() && arg[0] != '-') {
        releaseUs = std::max(100L, std::atol(arg.c_str()));
      } else {
        std::fprintf(stderr, "unknown option %s\n", arg.c_str());
        return false;
      }
    }
    if (shown && !std::getenv("DISPLAY")) {
      std::fprintf(stderr, "--shown needs an X server in DISPLAY\n");
      return false;
    }
    return true;
  }

  // Before the application object: the platform the window is shown on.
  void choosePlatform() const {
    if (shown)
      ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    else
      ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }

  void describe() const {
    if (byteByByte)
      std::printf("simulated line hands every paced byte over on its own\n");
    else
      std::printf("simulated line delivers paced bytes on a %ld us grid\n", releaseUs);
    if (radioClock != 1.0)
      std::printf("the radio's clock runs at %.3f of its rate\n", radioClock);
    std::printf("window shown on the %s platform\n", qPrintable(QApplication::platformName()));
    if (events)
      std::printf("every event traced: the program runs slower, no target is judged\n");
  }
};

} // namespace bench
