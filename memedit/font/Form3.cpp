/*
 * Builds the version dialog entirely in code. The dialog has a fixed size, an OK button, two
 * pictures painted at run time, and three bold labels, each placed by converting designed twip
 * rectangles to pixels. Both pixmaps are drawn once in the constructor. The radio picture takes
 * its size from its label, so that label's geometry must be set before its pixmap. OK accepts the
 * dialog.
 */
#include "memedit/font/Form3.h"

#include "platform/ui/Twips.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>

#include <cmath>

namespace memedit {

namespace {

constexpr int kClientWidthTwips = 6750;
constexpr int kClientHeightTwips = 5940;
constexpr int kBannerWidth = 218;
constexpr int kBannerHeight = 43;

// x and width go through the horizontal twip conversion, top and height through the vertical one.
QRect pixelsOf(int left, int top, int width, int height) {
  return {platform::twipsToPixelsX(left), platform::twipsToPixelsY(top),
          platform::twipsToPixelsX(width), platform::twipsToPixelsY(height)};
}

// A handheld transceiver standing upright: body, antenna, display with a glyph, keypad.
QPixmap radioPicture(QSize size) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal w = size.width();
  const qreal h = size.height();
  // Every shape is a fraction of the given size, so the picture fills whatever label it is drawn
  // for. The body covers 64% of the width and 74% of the height.
  const QRectF body(w * 0.18, h * 0.22, w * 0.64, h * 0.74);
  p.setPen(QPen(QColor(40, 40, 40), 2));
  p.setBrush(QColor(70, 70, 80));
  // The antenna is drawn before the body, so the body's outline covers its foot.
  p.drawRect(QRectF(w * 0.62, h * 0.03, w * 0.08, h * 0.2)); // antenna
  p.drawRoundedRect(body, w * 0.08, w * 0.08);
  const QRectF display(body.left() + w * 0.08, body.top() + h * 0.05, body.width() - w * 0.16,
                       h * 0.16);
  p.setBrush(QColor(170, 200, 150));
  p.drawRect(display);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 128));
  // The dot pitch is one eighth of the display's height, so the dots stay inside the display.
  const qreal dot = display.height() / 8;
  for (int i = 0; i < 6; ++i) // a small glyph on the display
    p.drawRect(
        QRectF(display.left() + dot * (1 + i), display.top() + dot * (1 + i % 3 * 2), dot, dot));
  p.setBrush(QColor(200, 200, 205));
  // Keys are a fifth of the body wide, and columns start at 0.5, 2.0 and 3.5 key widths. The last
  // column ends at 4.5 widths, inside the body; rows are 1.6 key heights apart.
  const qreal keyW = body.width() / 5;
  const qreal keyH = h * 0.05;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 3; ++col)
      p.drawRoundedRect(QRectF(body.left() + keyW * (0.5 + col * 1.5),
                               body.top() + h * 0.3 + row * keyH * 1.6, keyW, keyH),
                        3, 3);
  return pixmap;
}

// A banner with the model name over a radio wave.
QPixmap bannerPicture() {
  // The gradient fill covers every pixel of the pixmap, so no other fill is needed first.
  QPixmap pixmap(kBannerWidth, kBannerHeight);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, kBannerWidth, 0);
  sky.setColorAt(0, QColor(0, 0, 128));
  sky.setColorAt(1, QColor(60, 120, 200));
  p.fillRect(pixmap.rect(), sky);
  QPainterPath wave;
  wave.moveTo(0, kBannerHeight * 0.75);
  // The wave is sampled every 4 pixels around three quarters of the way down. Its amplitude is 5
  // pixels and one period is about 57 pixels (2π × 9).
  for (int x = 0; x <= kBannerWidth; x += 4)
    wave.lineTo(x, kBannerHeight * 0.75 + 5 * std::sin(x / 9.0));
  p.setPen(QPen(QColor(255, 220, 120), 2));
  p.drawPath(wave);
  QFont font = p.font();
  font.setBold(true);
  font.setPixelSize(20);
  p.setFont(font);
  p.setPen(Qt::white);
  // The text sits in the top two thirds, above the wave.
  p.drawText(QRect(0, 0, kBannerWidth, kBannerHeight * 2 / 3), Qt::AlignCenter,
             QStringLiteral("QZ-K3"));
  return pixmap;
}

QLabel *boldLabel(QWidget *parent, const QString &text, qreal points) {
  auto *label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  font.setPointSizeF(points);
  label->setFont(font);
  return label;
}

} // namespace

Form3::Form3(QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Version"));
  // Only a title and a close box are shown: no minimize or maximize button.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(platform::twipsToPixelsX(kClientWidthTwips),
               platform::twipsToPixelsY(kClientHeightTwips));

  Command1 = new QPushButton(QStringLiteral("OK"), this); // first in tab order
  Command1->setObjectName(QStringLiteral("Command1"));
  QFont buttonFont = Command1->font();
  buttonFont.setPointSize(9);
  Command1->setFont(buttonFont);
  Command1->setGeometry(pixelsOf(3120, 5400, 1095, 375));
  // As the default button, OK is pressed by Enter.
  Command1->setDefault(true);
  connect(Command1, &QPushButton::clicked, this, &Form3::Command1_Click);

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(pixelsOf(240, 240, 2055, 5250));
  // The geometry was set on the line before, so the picture is drawn at the label's final pixel
  // size.
  Image1->setPixmap(radioPicture(Image1->size()));

  Image2 = new QLabel(this);
  Image2->setObjectName(QStringLiteral("Image2"));
  Image2->setGeometry(pixelsOf(2880, 240, 3270, 645));
  Image2->setPixmap(bannerPicture());

  Label2 = boldLabel(this, QStringLiteral("QZ-K3 Memory Editor"), 14.25);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setGeometry(pixelsOf(2400, 1080, 4215, 495));
  Label3 = boldLabel(this, QStringLiteral("Version 1_4"), 14.25);
  Label3->setObjectName(QStringLiteral("Label3"));
  Label3->setGeometry(pixelsOf(2760, 1800, 2175, 495));
  Label5 = boldLabel(this, QStringLiteral("2009/08/11"), 8.25);
  Label5->setObjectName(QStringLiteral("Label5"));
  Label5->setGeometry(pixelsOf(5400, 5520, 1215, 255));
  // Focus starts on OK, so Enter or Space closes the box at once.
  Command1->setFocus();
}

void Form3::Command1_Click() {
  accept();
}

} // namespace memedit
