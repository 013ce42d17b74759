// The bank page's heavier handlers, run for real on a shown main window (offscreen platform):
//   - entering "Memory", which relabels the 1,623 rows of the channel table;
//   - entering "Common Set" with one bank of 1,000 channels, which refills the nine one-touch
//     channel lists with 1,000 items each;
//   - opening the group dialog ("Bank_Link": the one-touch rebuild, the grid's layout and the
//     painting of its 11 x 50 cells until the dialog is shown), and one RepaintGroupGrid.
// Each is run several times; the median and the slowest run are printed in milliseconds.
// Target: each well under 100 ms; the program exits with 1 when a slowest run is over it.
//
// Usage: QT_QPA_PLATFORM=offscreen memedit_banks_bench [runs]   (default 9 runs)

#include "memedit/core/Form1.h"
#include "memedit/core/SharedState.h"
#include "memedit/editor/BankPage.h"
#include "memedit/editor/Form5.h"
#include "platform/serial/CommPort.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/FlexGrid.h"
#include "tests/support/RecordingDialogs.h"

#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kTargetMs = 100.0;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Lets every pending paint and layout event run, so what a handler started is finished.
void settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

struct Figure {
  const char *what;
  std::vector<double> ms;
};

// True when the slowest run stays under the target.
bool report(const Figure &f) {
  std::vector<double> sorted = f.ms;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];
  const double worst = sorted.back();
  std::printf("%-46s median %7.2f ms   slowest %7.2f ms   %s\n", f.what, median, worst,
              worst < kTargetMs ? "ok" : "OVER TARGET");
  return worst < kTargetMs;
}

void setSizes(memedit::BankPage &page, std::initializer_list<std::pair<int, int>> banks) {
  memedit::BankSizes s{};
  for (const auto &[bank, size] : banks)
    s[bank] = size;
  page.applySizes(s);
  page.recount();
}

} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  platform::chooseEventLoop(); // as memedit does
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  QTemporaryDir dir;
  platform::CommPort::setProgramDir(dir.path());
  platform::ScopedRecordingDialogs dialogs;

  auto *f = new memedit::Form1;
  f->show();
  settle();
  memedit::BankPage &page = *f->bankPage;
  const auto clickTab = [f](int tab) { f->TabStrip1->setCurrentIndex(tab - 1); };

  Figure memory{"entering \"Memory\" (1,623 row labels)", {}};
  Figure common{"entering \"Common Set\" (9 lists of 1,000)", {}};
  Figure open{"opening the group dialog (11 x 50 cells)", {}};
  Figure repaint{"RepaintGroupGrid", {}};

  for (int run = 0; run < runs; ++run) {
    // Relabelling: the sizes alternate, so every row's label changes.
    clickTab(2);
    if (run % 2 == 0)
      setSizes(page, {{0, 1000}});
    else
      setSizes(page, {{3, 995}, {49, 5}});
    settle();
    auto start = Clock::now();
    clickTab(1);
    settle();
    memory.ms.push_back(msSince(start));

    // The one-touch lists: from 100 channels of bank 0 to 1,000 of bank 0.
    clickTab(2);
    page.bankReset();
    clickTab(3);
    clickTab(2);
    setSizes(page, {{0, 1000}});
    settle();
    start = Clock::now();
    clickTab(3);
    settle();
    common.ms.push_back(msSince(start));

    // The group dialog, half its cells members.
    clickTab(2);
    setSizes(page, {{0, 20},  {1, 20},  {2, 20},  {3, 20},  {4, 20},  {5, 20},  {6, 20},
                    {7, 20},  {8, 20},  {9, 20},  {10, 20}, {11, 20}, {12, 20}, {13, 20},
                    {14, 20}, {15, 20}, {16, 20}, {17, 20}, {18, 20}, {19, 20}, {20, 20},
                    {21, 20}, {22, 20}, {23, 20}, {24, 20}, {25, 500}});
    for (int g = 0; g < memedit::kGroupCount; ++g)
      for (int b = 0; b < memedit::kBankCount; ++b)
        memedit::shared().GroupMatrix[g][b] = static_cast<std::uint8_t>((g + b) % 2);
    settle();
    start = Clock::now();
    QTimer::singleShot(0, f, [&] {
      auto *dialog = f->findChild<memedit::Form5 *>();
      settle(); // the dialog's first paint
      open.ms.push_back(msSince(start));
      const auto again = Clock::now();
      dialog->MSFlexGrid1->setRedraw(false);
      dialog->RepaintGroupGrid();
      dialog->MSFlexGrid1->setRedraw(true);
      dialog->MSFlexGrid1->viewport()->repaint();
      repaint.ms.push_back(msSince(again));
      dialog->Command2->click();
    });
    page.GROUP_SET_Click();
  }

  std::printf("memedit banks benchmark, %d runs\n", runs);
  bool allMet = true;
  for (const Figure *fig : {&memory, &common, &open, &repaint})
    allMet = report(*fig) && allMet;
  delete f;
  return allMet ? 0 : 1;
}
