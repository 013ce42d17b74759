// The set-mode panels without the radio: the start-up state, both Resets, the typing rules of
// the boxes, the scan-timer boxes and the language switch.

#include "form1_test_support.h"

#include "memedit/settings/DtmfFrame.h"
#include "memedit/settings/SetModePage.h"
#include "memedit/settings/SettingFrame.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace memedit::test {
namespace {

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
    const auto &rows = setModeBoxes();
    for (std::size_t r = 0; r < rows.size(); ++r)
      if (r != kLanguageRow)
        page().box(static_cast<int>(r))->setCurrentIndex(rows[r].count() - 1);
  }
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
  EXPECT_EQ(dtmf().COMMON_HEAD->count(), 23);
  EXPECT_EQ(dtmf().COMMON_HEAD->itemText(17), QStringLiteral("1.0s"));
  EXPECT_TRUE(dtmf().COMMON_DTMF[0]->isHidden());
  EXPECT_FALSE(page().Set_Mode_Scan_Time->isEnabled());
  EXPECT_EQ(page().Set_Mode_Scan_Time->text(), QStringLiteral("1"));
  // Both panels hold their boxes: the "Setting" frame sits on the common-set page.
  EXPECT_TRUE(f->settingFrame->isAncestorOf(box(BoxArray::Display, 8)));
  EXPECT_TRUE(page().isAncestorOf(box(BoxArray::Display, 5)));
  EXPECT_EQ(f->A_FRAME[3], &page());
}

TEST_F(SetModePageTest, SetModeResetCoversItsPageAndSMeter) {
  moveEveryBox();
  box(BoxArray::Display, 0)->setCurrentIndex(kJapanesePosition);
  dtmf().COMMON_DTMF[4]->setText(QStringLiteral("123"));
  dtmf().COMMON_DTMF[0]->setText(QStringLiteral("9"));
  dtmf().COMMON_WAIT->setCurrentIndex(9);
  page().Set_Mode_Scan_Check->click();
  page().Set_Mode_Scan_Time->setText(QStringLiteral("200"));
  const SetModePositions before = page().positions();

  page().Set_Mode_Clear_Click();
  const auto &rows = setModeBoxes();
  for (std::size_t r = 0; r < rows.size(); ++r) {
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
    const int expected = rows[r].settingReset >= 0 ? rows[r].settingReset : before[r];
    EXPECT_EQ(page().positions()[r], expected) << rows[r].name;
  }
  for (const auto &b : rows) {
    if (b.panel == Panel::SettingFrame) {
      EXPECT_EQ(pos(b.array, b.index), 0) << b.name;
    }
  }
  EXPECT_EQ(item(BoxArray::Display, 5), QStringLiteral("Bold all"));
  EXPECT_EQ(item(BoxArray::Preset), QStringLiteral("Activate"));
  EXPECT_EQ(item(BoxArray::Key, 7), QStringLiteral("Illumination"));
  EXPECT_EQ(item(BoxArray::Mem), QStringLiteral("OFF"));
  EXPECT_EQ(dtmf().COMMON_DTMF[4]->text(), QStringLiteral("123"));
  // The last Reset pressed decides Preset mode and S METER.
  page().Set_Mode_Clear_Click();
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
  type(seconds, QStringLiteral("1x2 34"));
  EXPECT_EQ(seconds->text(), QStringLiteral("123"));
  type(seconds, QString(QChar(8)), Qt::Key_Backspace);
  EXPECT_EQ(seconds->text(), QStringLiteral("12"));
  struct Case {
    const char *text;
    const char *after;
  };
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
  type(memory, QStringLiteral("1a2b*#-AD"));
  EXPECT_EQ(memory->text(), QStringLiteral("12*#-AD"));
  memory->setText(QString(16, QLatin1Char('5')));
  type(memory, QStringLiteral("6"));
  EXPECT_EQ(memory->text().size(), 16);
  type(memory, QString(QChar(8)), Qt::Key_Backspace);
  EXPECT_EQ(memory->text().size(), 15);
  // A pasted text longer than 16 code-page bytes is emptied by the next key, which goes in.
  memory->setText(QStringLiteral("ＡＢＣＤＥＦＧＨＩ"));
  type(memory, QStringLiteral("7"));
  EXPECT_EQ(memory->text(), QStringLiteral("7"));
  // Leaving the box keeps only the DTMF characters.
  memory->setText(QStringLiteral("1a2 ＡB"));
  dtmf().COMMON_DTMF_LostFocus(1);
  EXPECT_EQ(memory->text(), QStringLiteral("12B"));
}

// A paste never leaves more in a box than the radio takes: the memory file keeps what was sent.
TEST_F(SetModePageTest, DtmfMemoryBoxPasteIsCutToSixteen) {
  QLineEdit *memory = dtmf().COMMON_DTMF[2];
  const auto pressCtrlV = [&] {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
    QCoreApplication::sendEvent(memory, &press);
  };
  QGuiApplication::clipboard()->setText(QStringLiteral("12345678901234567890"));
  pressCtrlV();
  EXPECT_EQ(memory->text(), QStringLiteral("1234567890123456"));
  EXPECT_EQ(dtmf().memories().memory[2], "1234567890123456");
  // As typing does: only DTMF characters, and only into the room left.
  memory->setText(QStringLiteral("0000000000"));
  memory->end(false);
  QGuiApplication::clipboard()->setText(QStringLiteral("1 2-3a*#B CD99"));
  pressCtrlV();
  EXPECT_EQ(memory->text(), QStringLiteral("000000000012-3*#"));
  // The paste of the box's menu, the middle button or a drop is cut as well.
  memory->clear();
  QGuiApplication::clipboard()->setText(QStringLiteral("98765432109876543210"));
  memory->paste();
  EXPECT_EQ(memory->text(), QStringLiteral("9876543210987654"));
}

TEST_F(SetModePageTest, LanguageSwitchKeepsEveryPosition) {
  moveEveryBox();
  box(BoxArray::Scan, 0)->setCurrentIndex(27);
  box(BoxArray::Key, 3)->setCurrentIndex(3);
  box(BoxArray::Key, 6)->setCurrentIndex(4);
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
  f->ApplyLanguage(kLanguageEnglish);
  EXPECT_EQ(label->text(), QStringLiteral("marker"));
  box(BoxArray::Display, 0)->setCurrentIndex(kJapanesePosition);
  EXPECT_EQ(label->text(), QStringLiteral("照明設定"));
  label->setText(QStringLiteral("marker"));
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
  QObject::connect(box(BoxArray::Display, 1), &QComboBox::currentIndexChanged, f,
                   [&] { languageSeen.push_back(f->CurLanguage); });
  page().applyPositions(p);
  // The refill and the new position: both after the switch.
  ASSERT_FALSE(languageSeen.empty());
  for (const int language : languageSeen)
    EXPECT_EQ(language, kLanguageJapanese);
  EXPECT_EQ(item(BoxArray::Display, 1), QStringLiteral("15秒"));
  EXPECT_EQ(pos(BoxArray::Power, 1), power);
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
