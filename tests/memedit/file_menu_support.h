#pragma once
// What the tests of the "File" menu on a real window share: a save and an open as the menu makes
// them (the file dialog answered on cue), a fresh window as in a new program run, the table's
// cells and a file's bytes to compare, and the last message box shown.

#include "form1_test_support.h"

#include "platform/ui/FlexGrid.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace memedit::test {

// Every cell of the channel table, row by row, without the row numbers.
inline std::vector<std::string> gridCells(Form1 &f) {
  std::vector<std::string> cells;
  for (int r = 1; r <= kLastRow; ++r)
    for (int c = 1; c < kColumnCount; ++c)
      cells.push_back(f.MSFlexGrid1->textMatrix(r, c).toStdString());
  return cells;
}

class FileMenuTest : public FormTest {
protected:
  void saveAs(Form1 &f, const QString &path) {
    dialogs->fileAnswers.push_back(path);
    f.TEST_CLICK_Click();
  }
  void open(Form1 &f, const QString &path) {
    dialogs->fileAnswers.push_back(path);
    f.ReadFile_Click();
  }
  // A window in a fresh program run.
  Form1 &freshForm() {
    delete form.data();
    runDeferredDeletes();
    shared() = SharedState{};
    return makeForm();
  }
  QByteArray fileBytes(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
  }
  void expectLastBox(const char *text, const char *title) {
    ASSERT_FALSE(dialogs->boxes.empty());
    EXPECT_EQ(dialogs->boxes.back().text, QString::fromUtf8(text));
    EXPECT_EQ(dialogs->boxes.back().title, QString::fromUtf8(title));
  }
};

} // namespace memedit::test
