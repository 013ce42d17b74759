#pragma once
// Progress on a bar without a paint for every step of a transfer.
//
// A QProgressBar repaints at once, inside setValue, whenever its fill moves far enough: a
// transfer that sets it between a reply and the next command pays for the paint there, and a
// handler that sets several values in one go paints the bar (and whatever else waits to be
// painted in the window) for each. showProgress() sets the value at once but schedules the paint
// instead, by the same rule the bar repaints by: the bar paints from the event loop (with the
// next wait), once for all the values set meanwhile, and a step in the middle of the range at
// most 10 times a second (one that comes sooner is painted with a later step, or after a quarter
// second without one). The start and the end of the range, and a step back, paint at once.

#include <QProgressBar>
#include <QString>

class QLineEdit;

namespace platform {

void showProgress(QProgressBar &bar, int value);

// A box that tells the same progress in words beside the bar (a percentage) takes its text at
// once but is painted together with the bar: with the bar's paint that waits, or else the bar's
// next one (at the latest a quarter second later). A box that is not opaque repaints the window
// behind it as well, so a paint of its own for every text costs more than the bar's. atOnce paints
// the text at once, for the start and the end of a transfer.
void showProgressText(QProgressBar &bar, QLineEdit &box, const QString &text, bool atOnce);

// A flat bar without text, filling from the left: a grey one-pixel frame, white, and a navy
// fill, drawn directly. It looks as the style sheet "QProgressBar { border: 1px solid #808080;
// background: white; } QProgressBar::chunk { background: #000080; }" draws it, at a small part
// of the cost: the style's own bar renders a gradient (in parts on helper threads, which the
// program then waits for) at every value, and a style sheet works its rules out again for every
// paint.
class PlainProgressBar : public QProgressBar {
public:
  explicit PlainProgressBar(QWidget *parent = nullptr);

  // The width in pixels of the fill for this value: the fill follows the value continuously,
  // without the chunks a style draws.
  int fillWidth(int value) const;

  // None: the bar shows no text. QProgressBar works its text out (a format with the value, the
  // range and the percentage in the bar's locale) every time its value is set, to decide whether
  // to repaint, which costs a transfer more than the rest of a step of the bar together.
  QString text() const override;

  // Whether anything is told of the bar's value changes (valueChanged is connected).
  bool valueWatched() const;

protected:
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  QRect inside() const; // within the frame
};

} // namespace platform
