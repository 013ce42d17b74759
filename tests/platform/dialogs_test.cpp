// Message boxes and file dialogs: the recorder tests use, and the real Qt dialogs behind the
// same calls.

#include "QtTestMain.h"
#include "tests/support/RecordingDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

// Acts on the modal dialog as soon as it is up (the call under test blocks in exec()).
template <class Dialog> void whenShown(std::function<void(Dialog *)> act) {
  // Allocated without a parent so it outlives this function and keeps polling inside the nested
  // loop that the blocking call runs in exec(); it deletes itself with deleteLater once the dialog
  // is found, so it must be armed before the call that opens the dialog.
  auto *poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    // qobject_cast yields null while no modal widget is up or it is of another type, so the poll
    // simply tries again on the next tick.
    if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
      // Stopped before act runs, so the action happens only once even if the dialog is still the
      // active modal widget at a later tick.
      poll->stop();
      poll->deleteLater();
      act(dialog);
    }
  });
  poll->start(5);
}

TEST(RecordingDialogs, RecordsBoxesAndAnswersOnCue) {
  ScopedRecordingDialogs rec;
  EXPECT_EQ(&dialogs(), &*rec);
  // Answers are taken from the front of the queue, one per box; once it is empty the box's first
  // button is the answer.
  rec->msgAnswers = {vbCancel};
  EXPECT_EQ(MsgBox("Delete?", vbOKCancel, " Clear"), vbCancel);
  EXPECT_EQ(MsgBox("Success", vbOKOnly, " Finish"), vbOK); // queue empty: OK
  // With text alone the box is recorded as vbOKOnly with an empty title, as the checks on boxes[2]
  // show.
  EXPECT_EQ(MsgBox("Port Error"), vbOK);
  // Every box is recorded, whether its answer came from the queue or from the default.
  ASSERT_EQ(rec->boxes.size(), 3u);
  // A question's first button is Yes.
  EXPECT_EQ(MsgBox("Stop?", vbYesNo | vbQuestion), vbYes);
  // The queue was empty for the previous question, which therefore answered Yes; this one takes No
  // from it.
  rec->msgAnswers = {vbNo};
  EXPECT_EQ(MsgBox("Stop?", vbYesNo | vbQuestion), vbNo);
  EXPECT_EQ(rec->boxes[0].text, "Delete?");
  EXPECT_EQ(rec->boxes[0].title, " Clear");
  EXPECT_EQ(rec->boxes[0].buttons, vbOKCancel);
  EXPECT_EQ(rec->boxes[1].title, " Finish");
  EXPECT_EQ(rec->boxes[2].title, QString());
  EXPECT_EQ(rec->boxes[2].buttons, vbOKOnly);

  // File answers work like message answers, except that an empty queue counts as a cancelled
  // dialog and gives nullopt.
  FileDialogRequest req;
  req.title = "Open";
  req.filter = "Memory File (*.K3)|*.K3";
  rec->fileAnswers = {QString("/tmp/a.K3")};
  EXPECT_EQ(dialogs().fileDialog(nullptr, req), QString("/tmp/a.K3"));
  EXPECT_EQ(dialogs().fileDialog(nullptr, req), std::nullopt); // queue empty: cancelled
  // The cancelled request is recorded too.
  ASSERT_EQ(rec->fileRequests.size(), 2u);
  EXPECT_EQ(rec->fileRequests[0].filter, req.filter);
}

// The guard installs the recorder for its scope only; once it is destroyed, dialogs() is back to a
// service that is no RecordingDialogs.
TEST(RecordingDialogs, TheGuardPutsTheRealDialogsBack) {
  DialogService *recorder = nullptr;
  {
    ScopedRecordingDialogs rec;
    recorder = &*rec;
  }
  EXPECT_NE(&dialogs(), recorder);
  EXPECT_EQ(dynamic_cast<RecordingDialogs *>(&dialogs()), nullptr);
}

TEST(QtDialogs, MessageBoxShowsTextTitleAndButtons) {
  whenShown<QMessageBox>([](QMessageBox *box) {
    EXPECT_EQ(box->text(), "Success");
    EXPECT_EQ(box->windowTitle(), " Finish");
    EXPECT_EQ(box->buttons().size(), 1);
    box->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(MsgBox("Success", vbOKOnly, " Finish"), vbOK);

  whenShown<QMessageBox>([](QMessageBox *box) {
    EXPECT_EQ(box->buttons().size(), 2);
    box->button(QMessageBox::Cancel)->click();
  });
  EXPECT_EQ(MsgBox("Write?", vbOKCancel, " Write"), vbCancel);

  whenShown<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::Ok)->click(); });
  EXPECT_EQ(MsgBox("Write?", vbOKCancel, " Write"), vbOK);

  // A question: Yes and No, and Enter does not say Yes.
  whenShown<QMessageBox>([](QMessageBox *box) {
    EXPECT_EQ(box->buttons().size(), 2);
    // A question defaults to No, so pressing Enter does not agree by accident.
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
    box->button(QMessageBox::Yes)->click();
  });
  EXPECT_EQ(MsgBox("Stop?", vbYesNo | vbQuestion, "Q"), vbYes);
  whenShown<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::No)->click(); });
  EXPECT_EQ(MsgBox("Stop?", vbYesNo | vbQuestion, "Q"), vbNo);
}

TEST(QtDialogs, FileDialogTakesTheProgramsFilterList) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  FileDialogRequest req;
  req.save = true;
  req.title = "Save";
  // Pairs of description and pattern: a description without parentheses gets its patterns appended
  // with ';' turned into spaces ("CSV" becomes "CSV (*.csv *.txt)"), while "Memory File (*.K3)"
  // stays as it is; filterIndex 2 selects the second pair.
  req.filter = "Memory File (*.K3)|*.K3|CSV|*.csv;*.txt|All (*.*)|*.*";
  req.filterIndex = 2;
  req.initDir = dir.path();
  req.defaultExt = "K3";

  whenShown<QFileDialog>([&](QFileDialog *dlg) {
    EXPECT_EQ(dlg->windowTitle(), "Save");
    EXPECT_EQ(dlg->nameFilters(),
              QStringList({"Memory File (*.K3)", "CSV (*.csv *.txt)", "All (*.*)"}));
    EXPECT_EQ(dlg->selectedNameFilter(), "CSV (*.csv *.txt)");
    EXPECT_EQ(QDir(dlg->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    dlg->selectFile(QDir(dir.path()).filePath("memory"));
    static_cast<QDialog *>(dlg)->accept(); // QFileDialog hides accept()
  });
  const auto chosen = dialogs().fileDialog(nullptr, req);
  ASSERT_TRUE(chosen.has_value());
  // The typed name "memory" has no extension, so defaultExt "K3" makes it memory.K3.
  EXPECT_EQ(QFileInfo(*chosen).fileName(), "memory.K3"); // the default extension is added

  whenShown<QFileDialog>([](QFileDialog *dlg) { dlg->reject(); });
  EXPECT_EQ(dialogs().fileDialog(nullptr, req), std::nullopt);
}

TEST(SaveName, ANameWithoutExtensionGetsTheFormatsOwn) {
  const std::pair<QString, QString> cases[] = {
      {"/tmp/font", "/tmp/font.FK3"},         {"/tmp/font.", "/tmp/font.FK3"},
      {"/tmp/a.b/font", "/tmp/a.b/font.FK3"}, {"/tmp/font.fk3", "/tmp/font.fk3"},
      {"/tmp/font.txt", "/tmp/font.txt"},     {"/tmp/.hidden", "/tmp/.hidden"},
  };
  // Only a name with no extension, or one ending in a dot, gets ".FK3"; a dot in a folder name
  // does not count, an existing extension is kept in any case, and ".hidden" stays unchanged.
  for (const auto &[typed, saved] : cases)
    EXPECT_EQ(withDefaultExtension(typed, "FK3"), saved) << typed.toStdString();
}

// The dialog asked about the name as typed; the file that gets the extension is asked about
// here, with the dialog's own question.
TEST(SaveName, AFileTheDialogDidNotAskAboutIsAskedAbout) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString typed = dir.filePath("mine");
  const QString saved = dir.filePath("mine.K3");
  ScopedRecordingDialogs rec;
  // The name with its extension does not exist yet, so nothing is asked and replacing is allowed.
  EXPECT_TRUE(mayReplace(nullptr, typed, saved)); // no such file: nothing to ask
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  EXPECT_TRUE(mayReplace(nullptr, saved, saved)); // the dialog has asked already
  EXPECT_TRUE(rec->boxes.empty());

  // Two boxes in turn: No refuses the replacement, Yes allows it.
  rec->msgAnswers = {vbNo, vbYes};
  EXPECT_FALSE(mayReplace(nullptr, typed, saved));
  EXPECT_TRUE(mayReplace(nullptr, typed, saved));
  ASSERT_EQ(rec->boxes.size(), 2u);
  // The question names only the file, not its folder.
  EXPECT_EQ(rec->boxes[0].text, "mine.K3 already exists.\nDo you want to replace it?");
  EXPECT_EQ(rec->boxes[0].title, "Save As");
  EXPECT_EQ(rec->boxes[0].buttons, vbYesNo | vbExclamation);
}

} // namespace

// A QApplication is needed here, not a QCoreApplication, because real widgets are shown.
int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
