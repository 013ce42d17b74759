// radiosim: the simulated radio as a program. It makes a pseudo-terminal, links it as COMn in
// a folder and serves it until Ctrl-C, so the programs can be tried by hand against it:
//
//   radiosim --dir /path/to/memedit --port 1 --paced
//   radiosim --radio boot --paced --late-command 5 --late-ms 5100 --refuse-frame C9800
//
// Each radio type is one entry in kRadios; --radio chooses among them.

#include "tests/sim/BankGroupRegions.h"
#include "tests/sim/BootLoaderRadio.h"
#include "tests/sim/CloneRadio.h"
#include "tests/sim/KeyTitleRegions.h"
#include "tests/sim/SettingsRegion.h"

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pthread.h>
#include <signal.h>

namespace {

// The parsed command line. Each default here is what the program runs with when the option is not
// given. An empty refuseFrame means no frame is refused.
struct Options {
  std::string radio = "clone";
  std::string dir = ".";
  int port = 1;
  bool paced = false;
  bool byteByByte = false;
  std::string fillFile;
  bool factory = false;
  bool slowClock = false;
  // Filled by parseNumberOption from --processing, --late-ms, --late-command and --late-every,
  // checked as a whole by checkOptions, then handed unchanged to whichever radio runs.
  sim::AnswerTiming timing;
  std::optional<std::uint32_t> refuseFrame;
  // Read only when refuseFrame is set, so --refusals on its own changes nothing.
  int refusals = 1;
};

// --slow-clock: the radio's clock 1 % slow.
constexpr double kSlowClock = 0.99;

// What --factory presets: each region of a new radio, one function per region.
constexpr void (*kFactoryRegions[])(sim::CloneRadio &) = {
    sim::presetFactorySettingsRegions,
    sim::putFactoryKeysAndTitle,
    sim::putFactoryBankSizes,
};

using RadioMain = int (*)(const Options &);

// Declared ahead so that kRadios can name them before their bodies appear below.
int runCloneRadio(const Options &options);
int runBootRadio(const Options &options);

// name is matched against --radio in main and printed in the usage list; what is only shown to the
// user.
struct RadioType {
  std::string_view name;
  std::string_view what;
  RadioMain run;
};

// main runs the first entry whose name equals --radio, and printUsage lists every entry. A new
// radio type needs only a run function and one line here.
constexpr RadioType kRadios[] = {
    {"clone", "memory clone protocol (memedit)", runCloneRadio},
    {"boot", "boot loader of the flash writer (fwload)", runBootRadio},
};

constexpr int kMinPort = 1;
constexpr int kMaxPort = 16;

void printUsage(std::FILE *to) {
  std::fprintf(to, "usage: radiosim [--radio TYPE] [--dir DIR] [--port N] [--paced] "
                   "[--byte-by-byte] [--slow-clock]\n"
                   "                [--fill FILE] [--factory] [--processing MS] "
                   "[--late-command N] [--late-every K]\n"
                   "                [--late-ms MS] [--refuse-frame ADDRESS] [--refusals N]\n"
                   "  --radio TYPE  the radio to simulate (default clone):\n");
  // string_view is not null-terminated, so each field is printed with an explicit length through
  // "%.*s". The name is padded to six columns so the descriptions line up.
  for (const auto &r : kRadios)
    std::fprintf(to, "                  %-6.*s %.*s\n", static_cast<int>(r.name.size()),
                 r.name.data(), static_cast<int>(r.what.size()), r.what.data());
  // "%%" is needed because this text is a format string; each one prints a single percent sign.
  std::fprintf(
      to, "  --dir DIR     folder for the COMn link (default: current folder)\n"
          "  --port N      link name COMN, N from 1 to 16 (default 1)\n"
          "  --paced       move bytes at the real 57,600 baud instead of at once\n"
          "  --byte-by-byte  paced, and every byte handed over on its own\n"
          "  --slow-clock  paced, with the radio's clock 1 %% slow: what it sends takes\n"
          "                1 %% longer than at 57,600 baud\n"
          "  --fill FILE   load the radio's memory from FILE (raw bytes from 0x00000)\n"
          "  --factory     a radio as it leaves the factory (after --fill)\n"
          "When the radio answers (it always echoes every byte at once):\n"
          "  --processing MS   every answer comes MS milliseconds after its command\n"
          "  --late-command N  the answer to the N-th answered command (from 1) is late\n"
          "  --late-every K    ... and every K-th command after it (alone: the K-th, 2K-th, ...)\n"
          "  --late-ms MS      a late answer comes MS milliseconds after its command\n"
          "The boot loader only:\n"
          "  --refuse-frame ADDRESS  answer \"NG\" to the \"PG\" frame for this block\n"
          "                address (hexadecimal, e.g. C9800) and leave it unprogrammed\n"
          "  --refusals N  how many times that frame is refused (default 1)\n");
}

// Fails on empty text, trailing characters ("3x" stops at 'x') or a number outside
// kMinPort..kMaxPort ("17"). On failure port is left untouched, and the caller prints the message.
bool parsePort(const char *text, int &port) {
  char *end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || n < kMinPort || n > kMaxPort)
    return false;
  port = static_cast<int>(n);
  return true;
}

// A whole number from `least` to `most`; false (after saying why) otherwise.
bool parseNumber(const char *option, const char *text, int least, int most, int &out) {
  char *end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || n < least || n > most) {
    std::fprintf(stderr, "radiosim: %s wants a number from %d to %d\n", option, least, most);
    return false;
  }
  out = static_cast<int>(n);
  return true;
}

// A block address in the boot loader's flash, hexadecimal with or without "0x".
bool parseFrameAddress(const char *text, std::optional<std::uint32_t> &out) {
  char *end = nullptr;
  // strtoul with base 16 takes an optional "0x" prefix itself, so "C9800" and "0xC9800" parse to
  // the same address. Only addresses inside the boot loader's flash, first to last inclusive, are
  // accepted.
  const unsigned long a = std::strtoul(text, &end, 16);
  const auto first = sim::BootLoaderRadio::kFlashBase;
  const auto last = first + sim::BootLoaderRadio::kFlashSize - 1;
  if (end == text || *end != '\0' || a < first || a > last) {
    std::fprintf(stderr, "radiosim: --refuse-frame wants a flash address from %X to %X\n", first,
                 last);
    return false;
  }
  out = static_cast<std::uint32_t>(a);
  return true;
}

// The options that take a number, and where each goes.
bool parseNumberOption(std::string_view arg, const char *value, Options &options, bool &known) {
  using std::chrono::milliseconds;
  // known starts as true and is cleared only in the last branch. This tells parseOptions whether
  // the value argument was used and must be skipped. A false return with known still true means a
  // number option had a bad value.
  int n = 0;
  known = true;
  // The two millisecond options share one parse and differ only in the field the conditional
  // picks. For example, "--processing 200" sets timing.processing to 200 ms. Zero is allowed here,
  // unlike for the counts below.
  if (arg == "--processing" || arg == "--late-ms") {
    if (!parseNumber(arg.data(), value, 0, INT_MAX, n))
      return false;
    (arg == "--processing" ? options.timing.processing : options.timing.lateBy) = milliseconds(n);
  } else if (arg == "--late-command") {
    return parseNumber(arg.data(), value, 1, INT_MAX, options.timing.lateFrom);
  } else if (arg == "--late-every") {
    return parseNumber(arg.data(), value, 1, INT_MAX, options.timing.lateEvery);
  } else if (arg == "--refusals") {
    return parseNumber(arg.data(), value, 1, INT_MAX, options.refusals);
  } else if (arg == "--refuse-frame") {
    return parseFrameAddress(value, options.refuseFrame);
  } else {
    known = false;
  }
  // A true return with known false means arg is not a number option at all, and parseOptions tries
  // the flags.
  return true;
}

// Options that only make sense together; false (after saying why) when they do not fit.
bool checkOptions(const Options &options) {
  const auto &t = options.timing;
  const bool someLate = t.lateFrom > 0 || t.lateEvery > 0;
  // A late answer needs both a delay and the commands it applies to. "--late-ms 5100" alone fails,
  // as does "--late-command 5" alone. "--late-ms 0 --late-command 5" also fails, because a zero
  // delay counts as none.
  if (someLate != (t.lateBy.count() > 0)) {
    std::fprintf(stderr,
                 "radiosim: late answers need --late-ms and --late-command or --late-every\n");
    return false;
  }
  // Checked only here, after the whole line is read, so the order of --radio and --refuse-frame on
  // the command line does not matter.
  if (options.refuseFrame && options.radio != "boot") {
    std::fprintf(stderr, "radiosim: --refuse-frame is for the boot loader (--radio boot)\n");
    return false;
  }
  return true;
}

// Returns false (after saying why) when the command line is not understood.
bool parseOptions(int argc, char **argv, Options &options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // An option that needs a value but comes last has no value, so it skips every value branch and
    // ends as "not understood".
    const bool hasValue = i + 1 < argc;
    bool known = false;
    // The next argument is offered as a value even after a plain flag such as --paced.
    // parseNumberOption reads it only when arg is one of its own options.
    if (hasValue && !parseNumberOption(arg, argv[i + 1], options, known))
      return false;
    if (known) {
      ++i;
    } else if (arg == "--paced") {
      options.paced = true;
    } else if (arg == "--slow-clock") {
      options.slowClock = true;
      // --slow-clock and --byte-by-byte only shape paced output, so each of them turns pacing on
      // as well.
      options.paced = true;
    } else if (arg == "--factory") {
      options.factory = true;
    } else if (arg == "--byte-by-byte") {
      options.byteByByte = true;
      options.paced = true;
    } else if (arg == "--radio" && hasValue) {
      // The type name is not checked here. main checks it against kRadios only after the folder
      // check.
      options.radio = argv[++i];
    } else if (arg == "--dir" && hasValue) {
      options.dir = argv[++i];
    } else if (arg == "--fill" && hasValue) {
      options.fillFile = argv[++i];
    } else if (arg == "--port" && hasValue) {
      if (!parsePort(argv[++i], options.port)) {
        std::fprintf(stderr, "radiosim: --port wants a number from %d to %d\n", kMinPort, kMaxPort);
        return false;
      }
    } else {
      std::fprintf(stderr, "radiosim: not understood: %s\n", argv[i]);
      return false;
    }
  }
  // Options that depend on each other are checked once the whole line is read, so their order on
  // the line is free.
  return checkOptions(options);
}

// Ctrl-C, kill and a closed terminal all end the program through the same clean-up. The
// signals are blocked before any thread starts, so only waitForSignal ever sees them.
sigset_t stopSignals() {
  // blockStopSignals and waitForSignal both build their set here, so the signals blocked and the
  // signals waited for can never differ.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

void blockStopSignals() {
  const sigset_t set = stopSignals();
  // Threads started later inherit this mask. If these signals were not blocked, the default action
  // would end the process at once, skipping radio.stop() and the closing report.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void waitForSignal() {
  const sigset_t set = stopSignals();
  int sig = 0;
  // Returns on the first of SIGINT, SIGTERM or SIGHUP that is pending. Which signal it was is not
  // used.
  sigwait(&set, &sig);
}

// The radio's memory image from a file of raw bytes; false (after saying why) when unusable.
bool loadFill(const std::string &path, std::vector<std::uint8_t> &image) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "radiosim: cannot read %s\n", path.c_str());
    return false;
  }
  // istreambuf_iterator reads raw bytes without skipping whitespace. The whole file is taken as
  // memory from address 0.
  image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A file shorter than the memory, even an empty one, is accepted. A file of exactly kMemorySize
  // bytes is also accepted.
  if (image.size() > sim::CloneRadio::kMemorySize) {
    std::fprintf(stderr, "radiosim: %s is larger than the radio's %u bytes\n", path.c_str(),
                 sim::CloneRadio::kMemorySize);
    return false;
  }
  return true;
}

std::string linkPathFor(const Options &options) {
  // For example, dir "/tmp" and port 3 give "/tmp/COM3".
  return (std::filesystem::path(options.dir) / ("COM" + std::to_string(options.port))).string();
}

// How the line runs and when the radio answers, then the closing hint.
void printLine(const Options &options) {
  const auto &t = options.timing;
  if (t.processing.count() > 0)
    std::printf("radiosim: every answer after %lld ms\n",
                static_cast<long long>(t.processing.count()));
  if (t.lateBy.count() > 0) {
    // With --late-every K alone, the first late command is the K-th. "--late-every 4" therefore
    // prints "command 4, then one in every 4".
    const int from = t.lateFrom > 0 ? t.lateFrom : t.lateEvery;
    std::printf("radiosim: late answers, %lld ms after the command: command %d",
                static_cast<long long>(t.lateBy.count()), from);
    if (t.lateEvery > 0)
      std::printf(", then one in every %d", t.lateEvery);
    std::printf("\n");
  }
  // This "1 %" is an argument, not part of the format string, so a single percent sign is right
  // here.
  std::printf("radiosim: %s%s; Ctrl-C to stop\n",
              options.paced ? "paced at 57,600 baud" : "unpaced (bytes move at once)",
              options.slowClock ? ", the radio's clock 1 % slow" : "");
  // When stdout goes to a pipe or file it is buffered. Without this flush the lines would stay
  // unseen while the program blocks in waitForSignal.
  std::fflush(stdout);
}

int runCloneRadio(const Options &options) {
  std::vector<std::uint8_t> image;
  if (!options.fillFile.empty() && !loadFill(options.fillFile, image))
    return 1;
  sim::CloneRadio radio;
  radio.setMemory(0, image);
  // The presets run after setMemory, so they overwrite the filled bytes in their regions, as the
  // usage text's "after --fill" says.
  if (options.factory)
    for (const auto preset : kFactoryRegions)
      preset(radio);
  // Pacing, byte handling, timing and the link name are all set before start, so the radio serves
  // with them from its first byte.
  if (options.paced)
    radio.setPacing(sim::kWireBytesPerSecond);
  radio.link().setByteByByte(options.byteByByte);
  if (options.slowClock)
    radio.link().setRadioClock(kSlowClock);
  radio.setTiming(options.timing);
  const std::string link = linkPathFor(options);
  radio.link().linkAs(link);
  radio.start();
  std::printf("radiosim: clone radio on %s, linked as %s\n", radio.slavePath().c_str(),
              link.c_str());
  if (!options.fillFile.empty())
    std::printf("radiosim: memory loaded from %s (%zu bytes)\n", options.fillFile.c_str(),
                image.size());
  if (options.factory)
    std::printf("radiosim: factory settings\n");
  printLine(options);
  waitForSignal();
  // The radio is stopped before counters() is read, so the counts printed are the final ones.
  radio.stop();
  const auto c = radio.counters();
  std::printf("\nradiosim: stopped after %llu commands (%llu identifications, %llu reads, "
              "%llu writes, %llu not understood); removing %s\n",
              static_cast<unsigned long long>(c.exchanges),
              static_cast<unsigned long long>(c.idents), static_cast<unsigned long long>(c.reads),
              static_cast<unsigned long long>(c.writes), static_cast<unsigned long long>(c.unknown),
              link.c_str());
  return 0;
}

// The boot loader keeps its flash for the run; --fill does not apply to it.
int runBootRadio(const Options &options) {
  // The link is declared before radio, so it is destroyed after it. It is also fully set up and
  // linked before the radio is built on it.
  sim::PtyLink link;
  if (options.paced)
    link.setPacing(sim::kWireBytesPerSecond);
  link.setByteByByte(options.byteByByte);
  if (options.slowClock)
    link.setRadioClock(kSlowClock);
  const std::string path = linkPathFor(options);
  link.linkAs(path);
  sim::BootLoaderRadio radio(link);
  radio.setTiming(options.timing);
  // Faults are given only when --refuse-frame is set. Otherwise the boot loader answers every
  // frame in the usual way.
  if (options.refuseFrame) {
    sim::BootLoaderRadio::Faults f;
    f.refusals = options.refusals;
    f.refuseAddress = options.refuseFrame;
    radio.setFaults(f);
  }
  std::printf("radiosim: boot loader on %s, linked as %s\n", link.slavePath().c_str(),
              path.c_str());
  if (options.refuseFrame)
    std::printf("radiosim: the \"PG\" frame for %X is refused %d time(s)\n", *options.refuseFrame,
                options.refusals);
  printLine(options);
  waitForSignal();
  radio.stop();
  // received() holds both the commands and the frames, so its size is the total of both.
  std::printf("\nradiosim: stopped after %zu commands and frames; removing %s\n",
              radio.received().size(), path.c_str());
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  Options options;
  // --help and -h are honoured only as the first argument. Anywhere else they end as "not
  // understood", with exit code 2.
  if (argc > 1 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    printUsage(stdout);
    return 0;
  }
  if (!parseOptions(argc, argv, options)) {
    printUsage(stderr);
    return 2;
  }
  // The folder is checked before any signal is blocked or any link is made, so a bad --dir ends
  // without side effects.
  if (!std::filesystem::is_directory(options.dir)) {
    std::fprintf(stderr, "radiosim: %s is not a folder\n", options.dir.c_str());
    return 1;
  }
  // Blocked here, before run starts any thread, so every thread inherits the mask.
  blockStopSignals();
  for (const auto &r : kRadios) {
    if (r.name != options.radio)
      continue;
    // Exceptions from a run function, such as a failure to make the pseudo-terminal, are reported
    // on one line and end with exit code 1. Code 2 is kept for a command line that is not
    // understood.
    try {
      return r.run(options);
    } catch (const std::exception &e) {
      std::fprintf(stderr, "radiosim: %s\n", e.what());
      return 1;
    }
  }
  // Reached only when no entry in kRadios has the name given to --radio.
  std::fprintf(stderr, "radiosim: no radio of type %s\n", options.radio.c_str());
  printUsage(stderr);
  return 2;
}
