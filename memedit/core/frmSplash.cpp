/*
 * Shows a start-up window with a drawn radio picture and title labels, then replaces itself with
 * the main window. The constructor builds the layout, creates Timer1 at kSplashMs and starts it
 * through Form_Load. Either the timer firing or any key press leads to CloseSplash. CloseSplash
 * guards against a second run, stops the timer and schedules this window's deletion. It then
 * creates and shows Form1 and emits mainWindowShown with it.
 */
#include "memedit/core/frmSplash.h"

#include "memedit/core/Form1.h"
#include "platform/ui/Timer.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace memedit {

namespace {

constexpr int kPictureWidth = 96;
constexpr int kPictureHeight = 160;

// A handheld radio drawn in a few strokes.
QPixmap radioPicture() {
  // Starts transparent, so only the drawn strokes cover the label's background.
  QPixmap picture(kPictureWidth, kPictureHeight);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 2));
  p.setBrush(QColor(60, 60, 70));
  p.drawRect(QRectF(62, 4, 6, 40));                   // antenna
  p.drawRoundedRect(QRectF(16, 40, 64, 114), 10, 10); // body
  p.setBrush(QColor(150, 200, 150));
  p.drawRect(QRectF(26, 52, 44, 26)); // display
  p.setBrush(QColor(200, 200, 200));
  // A 4 by 3 keypad of 10-pixel keys set 15 pixels apart, with top-left corners from (28, 88) to
  // (58, 133).
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 3; ++col)
      p.drawEllipse(QRectF(28 + 15 * col, 88 + 15 * row, 10, 10)); // keys
  return picture;
}

} // namespace

frmSplash::frmSplash(QWidget *parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("QZ-K3"));
  setWindowFlag(Qt::FramelessWindowHint);
  // No control takes the focus, so every key press reaches the window itself.
  setFocusPolicy(Qt::StrongFocus);
  auto *layout = new QVBoxLayout(this);
  auto *picture = new QLabel(this);
  picture->setPixmap(radioPicture());
  picture->setAlignment(Qt::AlignCenter);
  auto *title = new QLabel(QStringLiteral("QZ-K3 Memory Editor"), this);
  QFont titleFont = title->font();
  titleFont.setPointSize(titleFont.pointSize() * 2);
  titleFont.setBold(true);
  title->setFont(titleFont);
  title->setAlignment(Qt::AlignCenter);
  auto *version = new QLabel(QStringLiteral("Version 1_4"), this);
  version->setAlignment(Qt::AlignCenter);
  for (QLabel *label : {picture, title, version}) {
    label->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(label);
  }

  Timer1 = new platform::IntervalTimer(this);
  Timer1->setInterval(kSplashMs);
  // Connected here, but the timer runs only once Form_Load enables it.
  connect(Timer1, &platform::IntervalTimer::timer, this, &frmSplash::Timer1_Timer);
  Form_Load();
}

frmSplash::~frmSplash() = default;

void frmSplash::Form_Load() {
  Timer1->setEnabled(true);
}

void frmSplash::Timer1_Timer() {
  CloseSplash();
}

void frmSplash::Form_KeyPress(int) {
  CloseSplash();
}

void frmSplash::keyPressEvent(QKeyEvent *event) {
  // Takes the first character of the key's text, or 0 for keys that produce no text, such as Shift
  // or the arrows.
  Form_KeyPress(event->text().isEmpty() ? 0 : event->text().at(0).unicode());
  event->accept();
}

void frmSplash::CloseSplash() {
  // The timer and a key press can both arrive; the flag turns the later call into a no-op, so only
  // one main window is created.
  if (closed)
    return;
  closed = true;
  Timer1->setEnabled(false);
  hide();
  // Deferred deletion, because CloseSplash runs inside this widget's own timer or key handler and
  // the object must outlive that event.
  deleteLater();
  // Created without a parent, so it is a top-level window that outlives the deleted splash.
  auto *form1 = new Form1; // its set-up runs before it is shown
  form1->show();
  // Emitted after show, so a receiver gets a window already on screen.
  emit mainWindowShown(form1);
}

} // namespace memedit
