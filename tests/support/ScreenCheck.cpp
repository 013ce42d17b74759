#include "tests/support/ScreenCheck.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>

namespace screencheck {

namespace {

std::string nameOf(const QWidget *w) {
  const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                 : w->objectName();
  return name.toStdString();
}

// A single "&" marks the next character as an access key and is drawn as an underline; "&&"
// draws one "&".
bool marksAccessKey(const QString &caption) {
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] != QLatin1Char('&'))
      continue;
    if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return true;
  }
  return false;
}

// Menus carry their access keys as "Name(&X)", and only so.
bool menuCaptionIsRight(const QString &caption) {
  static const QRegularExpression accessKeyAtEnd(QStringLiteral("\\(&[A-Z]\\)$"));
  QString rest = caption;
  rest.remove(accessKeyAtEnd);
  return !marksAccessKey(rest);
}

// The width and height a push button needs for its caption: the text, the style's margin
// around it and the frame (and the default-button indicator where the button can be default).
// The text's height is that of its ink: a caption is centred, and a line's room for accents and
// descenders that the caption does not have may stand out of a low button without cutting
// anything.
QSize pushButtonNeeds(const QPushButton &b) {
  QStyleOptionButton opt;
  opt.initFrom(&b);
  opt.text = b.text();
  if (b.autoDefault())
    opt.features |= QStyleOptionButton::AutoDefaultButton;
  const QStyle *style = b.style();
  const QSize text(b.fontMetrics().size(Qt::TextShowMnemonic, b.text()).width(),
                   b.fontMetrics().tightBoundingRect(b.text()).height());
  const int frame = 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &b);
  const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &opt, &b);
  int indicator = 0;
  if (b.autoDefault())
    indicator = 2 * style->pixelMetric(QStyle::PM_ButtonDefaultIndicator, &opt, &b);
  return {text.width() + margin + frame + indicator, text.height() + frame + indicator};
}

QRect groupTitleRect(const QGroupBox &g) {
  QStyleOptionGroupBox opt;
  opt.initFrom(&g);
  opt.text = g.title();
  opt.lineWidth = 1;
  opt.textAlignment = g.alignment();
  opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  if (g.isFlat())
    opt.features |= QStyleOptionFrame::Flat;
  if (g.isCheckable())
    opt.subControls |= QStyle::SC_GroupBoxCheckBox;
  return g.style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, &g);
}

// Why the caption of `w` does not show whole, or an empty string.
std::string captionFault(QWidget *w) {
  const auto tooSmall = [](QSize needs, QSize has) {
    return "needs " + std::to_string(needs.width()) + "x" + std::to_string(needs.height()) +
           ", has " + std::to_string(has.width()) + "x" + std::to_string(has.height());
  };
  if (auto *b = qobject_cast<QPushButton *>(w)) {
    const QSize needs = pushButtonNeeds(*b);
    if (needs.width() > b->width() || needs.height() > b->height())
      return "\"" + b->text().toStdString() + "\" cut: " + tooSmall(needs, b->size());
  } else if (qobject_cast<QCheckBox *>(w) != nullptr || qobject_cast<QRadioButton *>(w)) {
    auto *b = static_cast<QAbstractButton *>(w);
    const QSize needs = b->sizeHint();
    if (needs.width() > b->width() || b->fontMetrics().height() > b->height())
      return "\"" + b->text().toStdString() + "\" cut: " + tooSmall(needs, b->size());
  } else if (auto *l = qobject_cast<QLabel *>(w)) {
    if (l->text().isEmpty())
      return {};
    if (l->wordWrap()) {
      if (l->heightForWidth(l->width()) > l->height())
        return "\"" + l->text().toStdString() + "\" cut: needs " +
               std::to_string(l->heightForWidth(l->width())) + " high, has " +
               std::to_string(l->height());
    } else {
      const QSize needs = l->sizeHint();
      if (needs.width() > l->width() || l->fontMetrics().height() > l->height())
        return "\"" + l->text().toStdString() + "\" cut: " + tooSmall(needs, l->size());
    }
  } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
    const QRect title = groupTitleRect(*g);
    if (!g->title().isEmpty() && !g->rect().contains(title))
      return "title \"" + g->title().toStdString() +
             "\" cut: needs to x=" + std::to_string(title.right()) + ", has " +
             std::to_string(g->width());
  }
  return {};
}

std::string accessKeyFault(QWidget *w) {
  QString caption;
  if (auto *b = qobject_cast<QAbstractButton *>(w))
    caption = b->text();
  else if (auto *g = qobject_cast<QGroupBox *>(w))
    caption = g->title();
  else if (auto *l = qobject_cast<QLabel *>(w); l != nullptr && l->buddy() != nullptr)
    caption = l->text(); // a label shows "&" as it is unless it stands for another control
  if (marksAccessKey(caption))
    return "\"" + caption.toStdString() + "\" shows an access key";
  return {};
}

bool isControl(QWidget *w) {
  return qobject_cast<QAbstractButton *>(w) || qobject_cast<QLabel *>(w) ||
         qobject_cast<QGroupBox *>(w) || qobject_cast<QComboBox *>(w) ||
         qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w) ||
         qobject_cast<QProgressBar *>(w) || qobject_cast<QAbstractSlider *>(w) ||
         qobject_cast<QAbstractScrollArea *>(w) || qobject_cast<QTabBar *>(w);
}

// Parts of a compound control (a grid's headers and scroll bars, a list's own text box) are the
// control's business, not the window's.
bool isPartOfControl(QWidget *w, QWidget *window) {
  for (QWidget *p = w->parentWidget(); p != nullptr && p != window; p = p->parentWidget())
    if (qobject_cast<QAbstractScrollArea *>(p) || qobject_cast<QComboBox *>(p) ||
        qobject_cast<QAbstractSpinBox *>(p) || qobject_cast<QTabBar *>(p))
      return true;
  return false;
}

// Where `w` is cut off by a widget that holds it, or an empty string.
std::string reachFault(QWidget *w, QWidget *window) {
  for (QWidget *p = w->parentWidget(); p != nullptr; p = p->parentWidget()) {
    const QRect inHolder(w->mapTo(p, QPoint(0, 0)), w->size());
    if (!p->rect().contains(inHolder)) {
      const auto text = [](const QRect &r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
               std::to_string(r.width()) + "x" + std::to_string(r.height());
      };
      return "at " + text(inHolder) + " outside " + nameOf(p) + " (" + text(p->rect()) + ")";
    }
    if (p == window)
      break;
  }
  return {};
}

void checkMenus(QWidget &window, const std::string &what, std::vector<std::string> &faults) {
  for (QMenuBar *bar : window.findChildren<QMenuBar *>()) {
    for (QAction *menu : bar->actions()) {
      std::vector<QAction *> actions{menu};
      if (menu->menu() != nullptr)
        for (QAction *item : menu->menu()->actions())
          actions.push_back(item);
      for (QAction *a : actions)
        if (!menuCaptionIsRight(a->text()))
          faults.push_back(what + ": menu \"" + a->text().toStdString() + "\" shows an access key");
    }
  }
}

} // namespace

std::vector<std::string> screenFaults(QWidget &window, const std::string &what) {
  std::vector<std::string> faults;
  if (!fitsScreen(window.size()))
    faults.push_back(what + ": the window (" + std::to_string(window.width()) + "x" +
                     std::to_string(window.height()) + ") does not fit the screen");
  for (QWidget *w : window.findChildren<QWidget *>()) {
    if (!w->isVisibleTo(&window) || !isControl(w) || isPartOfControl(w, &window))
      continue;
    for (const std::string &fault : {captionFault(w), accessKeyFault(w), reachFault(w, &window)})
      if (!fault.empty())
        faults.push_back(what + ": " + nameOf(w) + " " + fault);
  }
  checkMenus(window, what, faults);
  return faults;
}

bool fitsScreen(QSize windowSize) {
  return windowSize.width() + kWindowFrame.width() <= kScreen.width() &&
         windowSize.height() + kWindowFrame.height() + kPanelHeight <= kScreen.height();
}

std::string joined(const std::vector<std::string> &lines) {
  std::string all;
  for (const std::string &line : lines)
    all += line + "\n";
  return all;
}

} // namespace screencheck
