#pragma once
// The "Common Set" page (A_FRAME(2)): the frame "OneTouch Memory" with the nine keys, the frame
// "Title Name" with the opening title, and the set-mode "Setting" frame. The page holds the
// controls and the title's own editing rules; the transfers that read and write the keys and
// the title belong to the main window, which connects the buttons.

#include "platform/ui/TextBox.h"

#include <QWidget>

#include <array>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace memedit {

inline constexpr int kTitleTokenButtons = 8;
inline constexpr int kSlideOff = 0;
inline constexpr int kSlideOnPosition = 1;

class CommonSetPage : public QWidget {
  Q_OBJECT
public:
  explicit CommonSetPage(QWidget *parent = nullptr);

  // ---- OneTouch Memory ----
  QGroupBox *oneTouchFrame = nullptr;
  std::array<QLabel *, 3> keyHeadings{}; // "Key No", "Bank", "CH"
  std::array<QLabel *, 9> keyNumbers{};  // "1" to "9"
  std::array<QCheckBox *, 9> NO_SET{};   // "No Setting"; all ticked at start
  QPushButton *COMMON_ONE_TOUCH_RESET = nullptr;
  QPushButton *READ_ONE_TOUCH = nullptr;
  QPushButton *WRITE_ONE_TOUCH = nullptr;
  // Where the bank and channel lists of the keys go, in rows that the headings, the numbers and
  // the "No Setting" boxes above join.
  QVBoxLayout *oneTouchListsPlace = nullptr;

  // ---- Title Name ----
  QGroupBox *titleFrame = nullptr;
  // A rich text box, as the detail dialog's name boxes: text gets in only by keys and an input
  // method, each character through the typing filter; no paste or drop by any path.
  platform::RichTextBox *TITLE_TEXT = nullptr;
  std::array<QPushButton *, kTitleTokenButtons> Command2{};
  QComboBox *Combo1 = nullptr; // "OFF", "ON"
  QLabel *DOUSA = nullptr;     // "Opening Slide"
  QPushButton *TITLE_CLEAR = nullptr;
  QPushButton *TITLE_READ = nullptr;
  QPushButton *TITLE_WRITE = nullptr;

  // ---- Setting ----
  QVBoxLayout *settingPlace = nullptr; // the set-mode "Setting" frame goes here

  // The title box's text (UTF-8, tokens included) and the slide option. A text put in (from a
  // file, from the radio) keeps only what the radio shows, at most 16 characters of it
  // (limitTitleText): what the box shows is what a save keeps and a write sends.
  std::string titleText() const;
  void setTitleText(const std::string &text);
  bool slideOn() const;

  // Token button `index` (0..7) appends ":1~".. to the end of the box while there is room.
  void Command2_Click(int index);
  // Reset: empty box, empty converted title, "OFF".
  void TITLE_CLEAR_Click();
  // COMMON_BANK_KeyPress and COMMON_CH_KeyPress: a key's lists change only by picking an item,
  // never by typing into them.
  void refuseTypingIn(QWidget *list);
  // The typing filter: sets *keyCode to 0 to refuse a key (Shift-JIS code of a character,
  // 8 Backspace, 22 Ctrl+V).
  void TITLE_TEXT_KeyPress(int *keyCode);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void createOneTouchFrame();
  void createTitleFrame();
  bool refusesComposedText(const QString &text) const;

  std::vector<QWidget *> untypedLists;
};

} // namespace memedit
