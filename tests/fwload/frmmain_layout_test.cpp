// The window as it opens: caption, controls and their places in twips, the COM menu, the
// hidden controls, and the built-in image loaded at start.
#include "tests/fwload/frmmain_rig.h"

#include "platform/ui/Twips.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

namespace {

using namespace fwtest;

// Each value is converted on its own axis, so the expected rectangle is rounded the same way as
// one placed value by value in twips.
QRect twips(int left, int top, int width, int height) {
  return {platform::twipsToPixelsX(left), platform::twipsToPixelsY(top),
          platform::twipsToPixelsX(width), platform::twipsToPixelsY(height)};
}

QString textOf(QWidget *w) {
  if (auto *b = qobject_cast<QAbstractButton *>(w))
    return b->text();
  if (auto *t = qobject_cast<QLineEdit *>(w))
    return t->text();
  if (auto *l = qobject_cast<QLabel *>(w))
    return l->text();
  if (auto *g = qobject_cast<QGroupBox *>(w))
    return g->title();
  return {};
}

using FrmMainLayout = FrmMainRig;

TEST_F(FrmMainLayout, WindowAndVisibleControls) {
  EXPECT_EQ(w->windowTitle(), "QZ-K3 ver E4.11");
  const Qt::WindowFlags flags = w->windowFlags();
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  // SetFixedSize keeps the window at its layout's size, so it cannot be resized, which matches the
  // missing maximize button.
  EXPECT_EQ(w->layout()->sizeConstraint(), QLayout::SetFixedSize);
  EXPECT_EQ(w->centralWidget()->size(),
            QSize(platform::twipsToPixelsX(2400), platform::twipsToPixelsY(1665)));

  struct Control {
    QWidget *widget;
    const char *text;
    QRect place;
    double points;
  };
  const Control controls[] = {
      {w->Label1, "Ver E4.11", twips(600, 240, 1455, 375), 14.25},
      {w->cmdXalit, "Start", twips(480, 720, 1455, 495), 21.75},
  };
  for (const auto &c : controls) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(textOf(c.widget), QString::fromUtf8(c.text));
    EXPECT_EQ(c.widget->geometry(), c.place);
    EXPECT_DOUBLE_EQ(c.widget->font().pointSizeF(), c.points);
    EXPECT_FALSE(c.widget->isHidden());
  }
  // QRect::right() is left + width - 1, so adding 1 gives the right edge at 2280 twips.
  EXPECT_EQ(w->Line1->geometry().left(), platform::twipsToPixelsX(120));
  EXPECT_EQ(w->Line1->geometry().right() + 1, platform::twipsToPixelsX(2280));
  EXPECT_EQ(w->Line1->geometry().top(), 0);

  EXPECT_EQ(w->bar->geometry(), twips(120, 1320, 2175, 255));
  EXPECT_TRUE(w->bar->isHidden());
  // The range 49152..65535 is 0xC000..0xFFFF, the same bounds as kFirstLine..kLastLine.
  EXPECT_EQ(w->bar->minimum(), 49152);
  EXPECT_EQ(w->bar->maximum(), 65535);

  // The built-in image is already loaded when the window opens, before any file is dropped.
  EXPECT_EQ(w->flashImage().usedLineCount(), 15746u);
}

// The sixteen port items act as one exclusive group: checking one unchecks the rest, and
// triggering the checked item keeps it checked.
TEST_F(FrmMainLayout, ComMenuPicksOnePort) {
  const QList<QAction *> top = w->menuBar()->actions();
  ASSERT_EQ(top.size(), 1);
  EXPECT_EQ(top[0]->text(), "COM");
  const QList<QAction *> inner = top[0]->menu()->actions();
  ASSERT_EQ(inner.size(), 1);
  EXPECT_EQ(inner[0]->text(), "COM port");
  const QList<QAction *> ports = inner[0]->menu()->actions();
  ASSERT_EQ(ports.size(), 16);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(ports[i]->text(), QStringLiteral("COM%1").arg(i + 1));
    EXPECT_EQ(ports[i]->isChecked(), i == 0);
  }
  EXPECT_EQ(w->GetCOM(), 1);

  ports[15]->trigger(); // the user picks COM16
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(ports[i]->isChecked(), i == 15);
  EXPECT_EQ(w->GetCOM(), 16);
  ports[15]->trigger(); // picking the checked item keeps it checked
  EXPECT_EQ(w->GetCOM(), 16);

  ports[15]->setChecked(false);
  EXPECT_EQ(w->GetCOM(), 17);
}

// A null place means only visibility and text are checked for that control.
TEST_F(FrmMainLayout, HiddenControlsWithTheirTextsAndPlaces) {
  struct Hidden {
    QWidget *widget;
    const char *text;
    QRect place; // empty: no place of its own to check
  };
  const Hidden hidden[] = {
      {w->Text1, "", twips(1560, 2640, 1095, 270)},
      {w->Command11, "Connect", twips(240, 1440, 1095, 375)},
      {w->Command8, "Erase", twips(240, 1800, 1095, 375)},
      {w->Command9, "Write", twips(240, 2160, 1095, 375)},
      {w->Command10, "Disconnect", twips(240, 2520, 1095, 375)},
      {w->cmdCheckSum, "CS", twips(3600, 120, 495, 495)},
      {w->txtCsStt, "E0000", twips(4200, 120, 615, 495)},
      {w->txtCsStp, "FFFFF", twips(4920, 120, 615, 495)},
      {w->Command1, "接続", twips(6720, 120, 975, 375)},
      {w->Command4, "接続", twips(6720, 1680, 975, 375)},
      {w->Command7, "消去", twips(6720, 2040, 975, 375)},
      {w->Command6, "書き込み", twips(6720, 2400, 975, 375)},
      {w->Command5, "切断", twips(6720, 2760, 975, 375)},
      {w->Frame2, "ポートの制御", twips(3600, 960, 2535, 1335)},
      {w->Text2, "Text2", twips(2640, 2640, 2775, 270)},
      {w->cmbErase, "消去", twips(6720, 480, 975, 375)},
      {w->cmbWrite, "書き込み", twips(6728, 840, 975, 375)},
      {w->cmbEnd, "切断", twips(6720, 1200, 975, 375)},
      {w->Frame1, "baud rate", {}},
      {w->cmdMacro[0], "マ", {}},
      {w->cmdMacro[1], "マ", {}},
      {w->cmdMacro[2], "マ", {}},
      {w->Text3, "", {}},
      {w->txtCFG0, "Text3", {}},
      {w->txtCFG1, "Text3", {}},
      {w->Label4, "38400 / 1KB", {}},
      {w->txtMemory, "", {}},
  };
  for (const auto &h : hidden) {
    SCOPED_TRACE(h.text);
    EXPECT_TRUE(h.widget->isHidden());
    EXPECT_EQ(textOf(h.widget), QString::fromUtf8(h.text));
    // A default-constructed QRect is null, which marks the entries without a place.
    if (!h.place.isNull()) {
      EXPECT_EQ(h.widget->geometry(), h.place);
    }
  }
  EXPECT_TRUE(w->txtMemory->toPlainText().isEmpty());
  EXPECT_EQ(w->txtMemory->font().family(), "Courier");

  // Inside Frame2, relative to the frame.
  const char *const pinModes[] = {"L出力", "H出力", "入力", "読む"};
  // The four pin-mode buttons are positioned relative to Frame2, 240 twips apart, and only the
  // last is checked at start.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(w->port[i]->text(), QString::fromUtf8(pinModes[i]));
    EXPECT_EQ(w->port[i]->geometry(), twips(240, 240 + 240 * i, 855, 255));
    EXPECT_EQ(w->port[i]->isChecked(), i == 3);
  }
  EXPECT_EQ(w->txtPinNumber->geometry(), twips(1200, 240, 1095, 375));
  EXPECT_TRUE(w->txtPinNumber->text().isEmpty());
  EXPECT_EQ(w->Command2->geometry(), twips(1200, 720, 1095, 495));
  EXPECT_EQ(w->Command2->text(), "GO");

  // Only the third rate, 57600, starts checked; with the pin-number box empty, boot-block mode
  // starts off.
  const char *const rates[] = {"9600", "38400", "57600"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(w->optBPS[i]->text(), rates[i]);
    EXPECT_EQ(w->optBPS[i]->isChecked(), i == 2);
  }
  EXPECT_FALSE(w->BootBlockMode());
}

} // namespace

// runQtTests is given QApplication because these tests create and show widgets.
int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
