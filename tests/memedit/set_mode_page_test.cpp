// The set-mode panels without the radio: the start-up state, both Resets, the typing rules of
// the boxes, the scan-timer boxes and the language switch.

#include "form1_test_support.h"

#include "memedit/settings/DtmfFrame.h"
#include "memedit/settings/SetModePage.h"
#include "memedit/settings/SettingFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

#include <functional>
#include <memory>

namespace memedit::test {
namespace {

// Each test gets a fresh form from makeForm. The helpers reach the set-mode boxes by array and
// index through the page.
class SetModePageTest : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    f = &makeForm();
  }
  QComboBox *box(BoxArray a, int i = 0) const { return f->setModePage->box(a, i); }
  int pos(BoxArray a, int i = 0) const { return box(a, i)->currentIndex(); }
  QString item(BoxArray a, int i = 0) const { return box(a, i)->currentText(); }
  SetModePage &page() const { return *f->setModePage; }
  DtmfFrame &dtmf() const { return *page().dtmfFrame(); }
  QString caption(const char *name) const {
    QWidget *w = f->findChild<QWidget *>(QString::fromLatin1(name));
    if (auto *l = qobject_cast<QLabel *>(w))
      return l->text();
    if (auto *g = qobject_cast<QGroupBox *>(w))
      return g->title();
    return QStringLiteral("<none>");
  }
  // Every box at a position away from both Resets' values.
  void moveEveryBox() {
    // Each box goes to its last item. The language row is left alone because changing it switches
    // the whole form's language.
    const auto &rows = setModeBoxes();
    for (std::size_t r = 0; r < rows.size(); ++r)
      if (r != kLanguageRow)
        page().box(static_cast<int>(r))->setCurrentIndex(rows[r].count() - 1);
  }
  // Sends only key presses, one per character. The key code is the character itself unless a key
  // is given, as with Backspace and character 8.
  static void type(QWidget *w, const QString &text, int key = 0) {
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, key != 0 ? key : c.unicode(), Qt::NoModifier, c);
      QCoreApplication::sendEvent(w, &press);
    }
  }

  Form1 *f = nullptr;
};

TEST_F(SetModePageTest, StartUpEndsInEnglishWithTheStartPositions) {
  EXPECT_EQ(f->CurLanguage, kLanguageEnglish);
  EXPECT_EQ(pos(BoxArray::Display, 0), kEnglishPosition);
  // Start-up leaves every box at startPositions except the language row, which ends in English.
  SetModePositions expected = startPositions();
  expected[kLanguageRow] = kEnglishPosition;
  EXPECT_EQ(page().positions(), expected);
  EXPECT_EQ(caption("Label12_5"), QStringLiteral("Font size"));
  EXPECT_EQ(caption("Frame8"), QStringLiteral("<SCREEN DISPLAY>"));
  EXPECT_EQ(caption("DOUSA"), QStringLiteral("Opening Slide"));
  EXPECT_EQ(item(BoxArray::Key, 7), QStringLiteral("Illumination"));
  EXPECT_EQ(dtmf().memories(), DtmfMemories{});
  EXPECT_EQ(dtmf().COMMON_WAIT->currentText(), QStringLiteral("100ms"));
  EXPECT_EQ(dtmf().COMMON_HEAD->currentText(), QStringLiteral("120ms"));
  EXPECT_EQ(dtmf().COMMON_PAUSE->currentText(), QStringLiteral("60ms"));
  EXPECT_EQ(dtmf().COMMON_DIAL_CH->currentText(), QStringLiteral("1Ch"));
  // COMMON_HEAD lists 23 durations, and item 17 reads "1.0s".
  EXPECT_EQ(dtmf().COMMON_HEAD->count(), 23);
  EXPECT_EQ(dtmf().COMMON_HEAD->itemText(17), QStringLiteral("1.0s"));
  EXPECT_TRUE(dtmf().COMMON_DTMF[0]->isHidden());
  EXPECT_FALSE(page().Set_Mode_Scan_Time->isEnabled());
  EXPECT_EQ(page().Set_Mode_Scan_Time->text(), QStringLiteral("1"));
  // Both panels hold their boxes: the "Setting" frame sits on the common-set page.
  EXPECT_TRUE(f->settingFrame->isAncestorOf(box(BoxArray::Display, 8)));
  EXPECT_TRUE(page().isAncestorOf(box(BoxArray::Display, 5)));
  // The page itself is the form's fourth frame.
  EXPECT_EQ(f->A_FRAME[3], &page());
}

TEST_F(SetModePageTest, SetModeResetCoversItsPageAndSMeter) {
  moveEveryBox();
  box(BoxArray::Display, 0)->setCurrentIndex(kJapanesePosition);
  dtmf().COMMON_DTMF[4]->setText(QStringLiteral("123"));
  dtmf().COMMON_DTMF[0]->setText(QStringLiteral("9"));
  dtmf().COMMON_WAIT->setCurrentIndex(9);
  page().Set_Mode_Scan_Check->click();
  // The scan timer is checked on and given 200 seconds so the Reset has something to undo.
  page().Set_Mode_Scan_Time->setText(QStringLiteral("200"));
  const SetModePositions before = page().positions();

  page().Set_Mode_Clear_Click();
  const auto &rows = setModeBoxes();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // A row with a pageReset of 0 or more goes to that position. A negative pageReset means the
    // Reset leaves the row where it was.
    const int expected = rows[r].pageReset >= 0 ? rows[r].pageReset : before[r];
    EXPECT_EQ(page().positions()[r], expected) << rows[r].name;
  }
  EXPECT_EQ(f->CurLanguage, kLanguageJapanese); // Language untouched
  EXPECT_EQ(pos(BoxArray::Display, 5), 3);      // Font Bold untouched
  EXPECT_EQ(pos(BoxArray::Display, 8), 1);      // S METER "Simple"
  EXPECT_EQ(pos(BoxArray::Preset), 1);          // "Deactivate"
  EXPECT_EQ(pos(BoxArray::Display, 9), 1);      // the "Setting" frame's other boxes unchanged
  EXPECT_EQ(pos(BoxArray::Key, 12), 0);
  EXPECT_EQ(pos(BoxArray::Scan, 1), 1);
  // The DTMF memories typed above are cleared, including memory 0 in the hidden box.
  EXPECT_EQ(dtmf().memories(), DtmfMemories{});
  EXPECT_FALSE(page().Set_Mode_Scan_Check->isChecked());
  EXPECT_EQ(f->ScanTimerOn, 0);
  EXPECT_FALSE(page().Set_Mode_Scan_Time->isEnabled());
  EXPECT_EQ(page().Set_Mode_Scan_Time->text(), QStringLiteral("1"));
}

TEST_F(SetModePageTest, SettingResetCoversItsFrameAndFourBoxesOfThePage) {
  moveEveryBox();
  dtmf().COMMON_DTMF[4]->setText(QStringLiteral("123"));
  const SetModePositions before = page().positions();
  f->settingFrame->SETTING_RESET_Click();
  const auto &rows = setModeBoxes();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // The same rule applies with settingReset in place of pageReset.
    const int expected = rows[r].settingReset >= 0 ? rows[r].settingReset : before[r];
    EXPECT_EQ(page().positions()[r], expected) << rows[r].name;
  }
  for (const auto &b : rows) {
    // Every box on the Setting frame panel goes to position 0.
    if (b.panel == Panel::SettingFrame) {
      EXPECT_EQ(pos(b.array, b.index), 0) << b.name;
    }
  }
  EXPECT_EQ(item(BoxArray::Display, 5), QStringLiteral("Bold all"));
  EXPECT_EQ(item(BoxArray::Preset), QStringLiteral("Activate"));
  EXPECT_EQ(item(BoxArray::Key, 7), QStringLiteral("Illumination"));
  EXPECT_EQ(item(BoxArray::Mem), QStringLiteral("OFF"));
  // This Reset leaves the DTMF memories alone, unlike Set_Mode_Clear_Click.
  EXPECT_EQ(dtmf().COMMON_DTMF[4]->text(), QStringLiteral("123"));
  // The last Reset pressed decides Preset mode and S METER.
  page().Set_Mode_Clear_Click();
  // The two Resets set Preset and S METER (Display 8) differently: the page's Reset to 1, the
  // Setting Reset to 0.
  EXPECT_EQ(pos(BoxArray::Preset), 1);
  EXPECT_EQ(pos(BoxArray::Display, 8), 1);
  f->settingFrame->SETTING_RESET_Click();
  EXPECT_EQ(pos(BoxArray::Preset), 0);
  EXPECT_EQ(pos(BoxArray::Display, 8), 0);
}

TEST_F(SetModePageTest, ResetsDoNothingDuringATransfer) {
  moveEveryBox();
  dtmf().COMMON_DTMF[4]->setText(QStringLiteral("123"));
  const SetModePositions before = page().positions();
  // A non-zero TusinState, here 251, is taken as a transfer in progress. All three Reset handlers
  // must then leave positions and DTMF text as they are.
  f->TusinState = 251;
  page().Set_Mode_Clear_Click();
  f->settingFrame->SETTING_RESET_Click();
  dtmf().RESET_DTMF_Click();
  EXPECT_EQ(page().positions(), before);
  EXPECT_EQ(dtmf().COMMON_DTMF[4]->text(), QStringLiteral("123"));
  f->TusinState = 0;
}

TEST_F(SetModePageTest, TypedKeysChangeNoList) {
  for (const auto &b : setModeBoxes()) {
    QComboBox *c = box(b.array, b.index);
    const int before = c->currentIndex();
    // Digits, letters and spaces typed into a box must not pick an item by its text.
    type(c, QStringLiteral("1A o9 "));
    EXPECT_EQ(c->currentIndex(), before) << b.name;
  }
  const int wait = dtmf().COMMON_WAIT->currentIndex();
  type(dtmf().COMMON_WAIT, QStringLiteral("5"));
  EXPECT_EQ(dtmf().COMMON_WAIT->currentIndex(), wait);
}

TEST_F(SetModePageTest, SecondsBox) {
  QLineEdit *seconds = page().Set_Mode_Scan_Time;
  page().Set_Mode_Scan_Check->click();
  EXPECT_EQ(f->ScanTimerOn, 1);
  EXPECT_TRUE(seconds->isEnabled());
  seconds->clear();
  // Non-digits are dropped and only three characters are taken, so "1x2 34" keeps "123".
  type(seconds, QStringLiteral("1x2 34"));
  EXPECT_EQ(seconds->text(), QStringLiteral("123"));
  type(seconds, QString(QChar(8)), Qt::Key_Backspace);
  EXPECT_EQ(seconds->text(), QStringLiteral("12"));
  struct Case {
    const char *text;
    const char *after;
  };
  // On leaving the box, the text is stripped of non-digits. It is then kept if it is 1 to 300 and
  // reset to "1" otherwise. For example, "1a2" becomes "12", while "1234" and "" become "1". "050"
  // keeps its leading zero.
  for (const Case c :
       {Case{"", "1"}, Case{"0", "1"}, Case{"301", "1"}, Case{"300", "300"}, Case{"1", "1"},
        Case{"050", "050"}, Case{"1234", "1"}, Case{"1a2", "12"}, Case{"a", "1"}}) {
    seconds->setText(QString::fromLatin1(c.text));
    page().Set_Mode_Scan_Time_LostFocus();
    EXPECT_EQ(seconds->text(), QString::fromLatin1(c.after)) << c.text;
  }
  page().Set_Mode_Scan_Check->click();
  EXPECT_EQ(f->ScanTimerOn, 0);
  EXPECT_FALSE(seconds->isEnabled());
}

TEST_F(SetModePageTest, DtmfMemoryBoxTyping) {
  QLineEdit *memory = dtmf().COMMON_DTMF[1];
  // Lower-case letters are dropped. Digits, '*', '#', '-' and upper-case A to D stay.
  type(memory, QStringLiteral("1a2b*#-AD"));
  EXPECT_EQ(memory->text(), QStringLiteral("12*#-AD"));
  memory->setCursorPosition(2);
  type(memory, QStringLiteral("9x"));
  // The 9 goes in at the cursor and moves it to 3; the x is dropped and does not move the cursor.
  EXPECT_EQ(memory->text(), QStringLiteral("129*#-AD"));
  EXPECT_EQ(memory->cursorPosition(), 3);
  memory->setText(QString(16, QLatin1Char('5')));
  type(memory, QStringLiteral("6"));
  // A 17th character is refused, but Backspace still works on a full box.
  EXPECT_EQ(memory->text().size(), 16);
  type(memory, QString(QChar(8)), Qt::Key_Backspace);
  EXPECT_EQ(memory->text().size(), 15);
  // A text the program puts in keeps only its DTMF characters too; the next key goes in.
  memory->setText(QStringLiteral("ＡＢＣＤＥＦＧＨＩ"));
  type(memory, QStringLiteral("7"));
  // Full-width letters are not DTMF characters, so the text becomes empty and the 7 is the only
  // character.
  EXPECT_EQ(memory->text(), QStringLiteral("7"));
  memory->setText(QStringLiteral("1a2 ＡB"));
  // The lower-case 'a', the space and the full-width 'Ａ' go, and the ASCII 'B' stays.
  EXPECT_EQ(memory->text(), QStringLiteral("12B"));
}

// Every way a text comes into a memory box, as the box receives it from the user.
struct BoxInput {
  const char *what;
  // Drag cases are skipped for inputs with a selection.
  bool replacesSelection; // a drop goes where it is dropped, not over the selection
  std::function<void(QLineEdit *, const QString &)> put;
};

void sendKey(QLineEdit *box, int key, Qt::KeyboardModifiers modifiers, const QString &text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QCoreApplication::sendEvent(box, &press);
}

// The x of a point in the box that puts the cursor at `position`.
int xOfPosition(QLineEdit *box, int position) {
  for (int x = 0; x < box->width(); ++x)
    if (box->cursorPositionAt(QPoint(x, box->height() / 2)) == position)
      return x;
  ADD_FAILURE() << "no point of the box puts the cursor at " << position;
  return 0;
}

// The five ways are Ctrl+V (character 22), Shift+Insert, the Paste action of the box's own context
// menu, a drag entering and dropping at the cursor's x, and an input-method commit.
std::vector<BoxInput> boxInputs() {
  return {
      {"Ctrl+V", true,
       [](QLineEdit *box, const QString &text) {
         QGuiApplication::clipboard()->setText(text);
         sendKey(box, Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
       }},
      {"Shift+Insert", true,
       [](QLineEdit *box, const QString &text) {
         QGuiApplication::clipboard()->setText(text);
         sendKey(box, Qt::Key_Insert, Qt::ShiftModifier);
       }},
      {"the box's menu", true,
       [](QLineEdit *box, const QString &text) {
         QGuiApplication::clipboard()->setText(text);
         const std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
         for (QAction *action : menu->actions())
           if (action->text().startsWith(QStringLiteral("&Paste")))
             return action->trigger();
         ADD_FAILURE() << "no Paste in the box's menu";
       }},
      {"a drop", false,
       [](QLineEdit *box, const QString &text) {
         QMimeData data;
         data.setText(text);
         const QPoint at(xOfPosition(box, box->cursorPosition()), box->height() / 2);
         // A drop goes to the widget that took the drag as it entered.
         QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QCoreApplication::sendEvent(box, &enter);
         QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QCoreApplication::sendEvent(box, &drop);
       }},
      {"an input method", true,
       [](QLineEdit *box, const QString &text) {
         QInputMethodEvent commit;
         commit.setCommitString(text);
         QCoreApplication::sendEvent(box, &commit);
       }},
  };
}

// Whatever way it comes in, a text keeps its DTMF characters, and only then is it cut to what
// the radio takes: of what goes in, as much as the room left, as typed keys would.
TEST_F(SetModePageTest, DtmfMemoryBoxTakesTheDtmfCharactersOfAnyInputUpToSixteen) {
  struct Case {
    const char *before;
    int cursor, selected; // the selection ends at the cursor
    const char *input;
    const char *after;
    int cursorAfter;
  };
  // For example, "00000111" with the cursor at 5 has room for 16 - 8 = 8 characters. Of
  // "987654321" only "98765432" goes in, giving "0000098765432111" with the cursor at 13.
  const Case cases[] = {
      {"", 0, 0, "1a2b3c4d5e6f7g8h9i0j", "1234567890", 10},
      {"", 0, 0, "12345678901234567890", "1234567890123456", 16},
      {"", 0, 0, "98765432109876543210", "9876543210987654", 16},
      {"0000000000", 10, 0, "1 2-3a*#B CD99", "000000000012-3*#", 16},
      // Into the middle: what follows the cursor stays, what went in is cut.
      {"00000111", 5, 0, "a9b8c7d6e5f4g3h2i1", "0000098765432111", 13},
      {"1234567890123456", 4, 0, "77", "1234567890123456", 4},
      {"123", 3, 0, "ＡＢＣ abc １２", "123", 3},
      // Over a selection: it makes room for as much as it held.
      {"1234567890123456", 8, 4, "a*b#c-d9e8", "1234*#-990123456", 8},
      {"1234567890123456", 16, 16, "x1y2z3", "123", 3},
  };
  QLineEdit *memory = dtmf().COMMON_DTMF[2];
  memory->resize(400, memory->height()); // room to drop at any of 16 characters
  for (const BoxInput &way : boxInputs()) {
    for (const Case &c : cases) {
      if (c.selected > 0 && !way.replacesSelection)
        continue;
      SCOPED_TRACE(std::string(way.what) + " of \"" + c.input + "\" into \"" + c.before + "\"");
      memory->setText(QString::fromUtf8(c.before));
      memory->setCursorPosition(c.cursor);
      if (c.selected > 0)
        memory->setSelection(c.cursor - c.selected, c.selected);
      way.put(memory, QString::fromUtf8(c.input));
      EXPECT_EQ(memory->text().toStdString(), c.after);
      EXPECT_EQ(memory->cursorPosition(), c.cursorAfter);
      // The memories record must hold exactly the cleaned text.
      EXPECT_EQ(dtmf().memories().memory[2], c.after) << "what a write sends and a save keeps";
      // An undo goes back to the text before, or where the input had to be cleaned, leaves it:
      // never a text the box would not take.
      sendKey(memory, Qt::Key_Z, Qt::ControlModifier, QString(QChar(26)));
      const QString undone = memory->text();
      EXPECT_TRUE(undone == QString::fromUtf8(c.before) || undone == QString::fromUtf8(c.after))
          << undone.toStdString();
    }
  }
}

// A paste by keys goes in clean, so its undo takes it back.
TEST_F(SetModePageTest, DtmfMemoryBoxUndoTakesAKeyPasteBack) {
  QLineEdit *memory = dtmf().COMMON_DTMF[5];
  memory->setText(QStringLiteral("0000000000"));
  memory->setCursorPosition(3);
  QGuiApplication::clipboard()->setText(QStringLiteral("1a2b3c4d5e6f7g8h9i0j"));
  // The cursor at 3 leaves room for 6 characters, so "123456" goes in before the remaining seven
  // zeros.
  sendKey(memory, Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
  EXPECT_EQ(memory->text(), QStringLiteral("0001234560000000"));
  sendKey(memory, Qt::Key_Z, Qt::ControlModifier, QString(QChar(26)));
  EXPECT_EQ(memory->text(), QStringLiteral("0000000000"));
  // Ctrl+Y, character 25, redoes the same cleaned paste.
  sendKey(memory, Qt::Key_Y, Qt::ControlModifier, QString(QChar(25)));
  EXPECT_EQ(memory->text(), QStringLiteral("0001234560000000"));
}

TEST_F(SetModePageTest, LanguageSwitchKeepsEveryPosition) {
  moveEveryBox();
  box(BoxArray::Scan, 0)->setCurrentIndex(27);
  box(BoxArray::Key, 3)->setCurrentIndex(3);
  box(BoxArray::Key, 6)->setCurrentIndex(4);
  // The -1 is part of the positions compared below, so the switch must not select an item in that
  // box.
  box(BoxArray::Key, 9)->setCurrentIndex(-1); // nothing selected stays so
  const SetModePositions english = page().positions();

  box(BoxArray::Display, 0)->setCurrentIndex(kJapanesePosition);
  EXPECT_EQ(f->CurLanguage, kLanguageJapanese);
  SetModePositions expected = english;
  expected[kLanguageRow] = kJapanesePosition;
  EXPECT_EQ(page().positions(), expected);
  EXPECT_EQ(item(BoxArray::Scan, 0), QStringLiteral("  2秒(時間指定)"));
  EXPECT_EQ(item(BoxArray::Key, 3), QStringLiteral("両ﾊﾞﾝﾄﾞ"));
  EXPECT_EQ(item(BoxArray::Key, 6), QStringLiteral("非操作側表示サイズ"));
  EXPECT_EQ(caption("Label12_5"), QStringLiteral("非操作側  表示サイズ"));
  EXPECT_EQ(caption("Label12_4"), QStringLiteral("フォント設定"));
  EXPECT_EQ(caption("Frame19"), QStringLiteral("≪キー操作設定≫"));
  // Label19 and Frame1 share one caption in Japanese.
  EXPECT_EQ(caption("Label19"), caption("Frame1"));
  EXPECT_EQ(caption("DOUSA"), QStringLiteral("ｵｰﾌﾟﾆﾝｸﾞｽﾗｲﾄﾞ動作"));
  EXPECT_EQ(caption("Label29_0"), QStringLiteral("Write Protect"));
  EXPECT_EQ(box(BoxArray::Display, 0)->itemText(1), QStringLiteral("English"));
  // Every box holds the same number of items in both languages.
  for (const auto &b : setModeBoxes())
    EXPECT_EQ(box(b.array, b.index)->count(), b.count()) << b.name;

  box(BoxArray::Display, 0)->setCurrentIndex(kEnglishPosition);
  EXPECT_EQ(page().positions(), english);
  EXPECT_EQ(item(BoxArray::Scan, 0), QStringLiteral("  2sec. elapse"));
  EXPECT_EQ(item(BoxArray::Key, 3), QStringLiteral("Both bands"));
  EXPECT_EQ(caption("Label12_5"), QStringLiteral("Font size"));
  EXPECT_EQ(caption("Frame1"), QStringLiteral("CH.Display Mode"));
}

TEST_F(SetModePageTest, AskingForTheLanguageShownChangesNothing) {
  auto *label = f->findChild<QLabel *>(QStringLiteral("Label12_1"));
  label->setText(QStringLiteral("marker"));
  // Asking for the language already shown must not rewrite any caption.
  f->ApplyLanguage(kLanguageEnglish);
  EXPECT_EQ(label->text(), QStringLiteral("marker"));
  box(BoxArray::Display, 0)->setCurrentIndex(kJapanesePosition);
  EXPECT_EQ(label->text(), QStringLiteral("照明設定"));
  label->setText(QStringLiteral("marker"));
  // Selecting the current index again does not emit currentIndexChanged, so the captions are not
  // refilled.
  box(BoxArray::Display, 0)->setCurrentIndex(kJapanesePosition);
  EXPECT_EQ(label->text(), QStringLiteral("marker"));
}

TEST_F(SetModePageTest, ApplyPositionsSwitchesLanguageFirstAndKeepsMinusOne) {
  SetModePositions p = page().positions();
  p[kLanguageRow] = kJapanesePosition;
  p[static_cast<std::size_t>(setModeRow(BoxArray::Display, 1))] = 3;
  p[static_cast<std::size_t>(setModeRow(BoxArray::Power, 1))] = -1;
  const int power = pos(BoxArray::Power, 1);
  std::vector<int> languageSeen;
  // Records the language at every change of Display 1's index, including the change from its
  // refill. The form as context ties the connection to it.
  QObject::connect(box(BoxArray::Display, 1), &QComboBox::currentIndexChanged, f,
                   [&] { languageSeen.push_back(f->CurLanguage); });
  page().applyPositions(p);
  // The refill and the new position: both after the switch.
  ASSERT_FALSE(languageSeen.empty());
  for (const int language : languageSeen)
    EXPECT_EQ(language, kLanguageJapanese);
  // Position 3 of the Japanese list is "15秒". A -1 in the positions leaves Power 1 where it was.
  EXPECT_EQ(item(BoxArray::Display, 1), QStringLiteral("15秒"));
  EXPECT_EQ(pos(BoxArray::Power, 1), power);
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
