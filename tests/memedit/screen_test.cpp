// Every window of the memory editor as a user sees it, in both display languages: each caption
// whole with the fonts the program draws with, every control within the window at the size it
// opens at, no access key the program does not give, and the window on a 1366 x 768 screen.

#include "form1_test_support.h"

#include "memedit/core/frmSplash.h"
#include "memedit/editor/BankPage.h"
#include "memedit/settings/SetModePage.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Fonts.h"
#include "tests/support/ScreenCheck.h"

#include <QComboBox>
#include <QFont>
#include <QTabBar>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace memedit::test {
namespace {

using screencheck::joined;
using screencheck::screenFaults;

class ScreenTest : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    before = QApplication::font();
    platform::useTextFontsForApplication(); // as the program starts
  }
  void TearDown() override {
    FormTest::TearDown();
    QApplication::setFont(before);
  }

  static void settle() {
    for (int i = 0; i < 3; ++i)
      QApplication::processEvents();
  }

  // The faults of the modal dialog that `open` shows, as the program places and sizes it; the
  // dialog is closed once looked at.
  static std::vector<std::string> faultsOfDialog(const std::string &what,
                                                 const std::function<void()> &open) {
    std::vector<std::string> faults;
    bool seen = false;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
      QWidget *dialog = QApplication::activeModalWidget();
      if (dialog == nullptr || seen)
        return;
      seen = true;
      settle();
      faults = screenFaults(*dialog, what);
      dialog->close();
    });
    look.start();
    open();
    look.stop();
    if (!seen)
      faults.push_back(what + ": no dialog opened");
    return faults;
  }

  static void chooseLanguage(Form1 &f, int position) {
    f.setModePage->box(kLanguageRow)->setCurrentIndex(position);
    settle();
  }

  QFont before;
};

constexpr int kJapanesePosition = 0;
constexpr int kEnglishPosition = 1;

TEST_F(ScreenTest, TheSplashShowsWhole) {
  platform::IntervalTimer::setTimeScale(1.0); // it must not open the main window meanwhile
  frmSplash splash;
  splash.show();
  settle();
  const auto faults = screenFaults(splash, "splash");
  EXPECT_TRUE(faults.empty()) << joined(faults);
}

// The main window keeps the size it opens at through every page and both languages, and every
// page shows whole at that size.
TEST_F(ScreenTest, EveryPageOfTheMainWindowShowsWholeAtTheStartSize) {
  Form1 &f = makeForm();
  f.show();
  settle();
  const QSize start = f.size();
  EXPECT_TRUE(screencheck::fitsScreen(start)) << start.width() << "x" << start.height();
  for (const int language : {kEnglishPosition, kJapanesePosition}) {
    chooseLanguage(f, language);
    for (int tab = 0; tab < f.TabStrip1->count(); ++tab) {
      f.TabStrip1->setCurrentIndex(tab);
      settle();
      const std::string what = "main window, " + f.TabStrip1->tabText(tab).toStdString() +
                               (language == kJapanesePosition ? ", Japanese" : ", English");
      EXPECT_EQ(f.size(), start) << what;
      const auto faults = screenFaults(f, what);
      EXPECT_TRUE(faults.empty()) << joined(faults);
    }
  }
}

TEST_F(ScreenTest, EveryDialogShowsWholeInBothLanguages) {
  Form1 &f = makeForm();
  f.show();
  settle();
  for (const int language : {kEnglishPosition, kJapanesePosition}) {
    chooseLanguage(f, language);
    const std::string in = language == kJapanesePosition ? ", Japanese" : ", English";
    std::vector<std::string> faults;
    const auto add = [&](const std::vector<std::string> &more) {
      faults.insert(faults.end(), more.begin(), more.end());
    };
    add(faultsOfDialog("font editor" + in, [&] { f.Command1_Click(); }));
    add(faultsOfDialog("version box" + in, [&] { f.MenuVersion_Click(); }));
    add(faultsOfDialog("group dialog" + in, [&] { f.bankPage->GROUP_SET_Click(); }));
    for (const int row : {kFirstBankRow, kFirstDualRow}) {
      f.MSFlexGrid1->setRow(row);
      add(faultsOfDialog("detail dialog, row " + std::to_string(row) + in,
                         [&] { f.MSFlexGrid1_DblClick(); }));
    }
    EXPECT_TRUE(faults.empty()) << joined(faults);
  }
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
