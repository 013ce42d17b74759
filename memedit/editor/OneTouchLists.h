#pragma once
// OneTouchLists: the bank list COMMON_BANK(k) and the channel list COMMON_CH(k) of the nine
// one-touch keys (k = 0..8), owned by Form1 (Form1::oneTouchLists) and shown on the
// "Common Set" page. The lists mirror the pure model of OneTouchModel.h; every rule is there.
//
// How to use it:
//   - rebuildBankChoices(): on entering "Common Set", on "Bank_Link" and after a memory file
//     was read. Rebuilds Form1::BankMap from the bank page's sizes and refills the lists; each
//     key keeps its bank, and its channel while the bank still holds it.
//   - chooseBank(k, p): chooses position p of COMMON_BANK(k) from code and runs
//     COMMON_BANK_Click(k), as a user's choice does (nothing happens while
//     shared().SuppressBankClick is 10). chooseChannel(k, p) chooses a channel position.
//   - showDefaultBanks(): items "0".."9" in every bank list, BankMap at its defaults, bank and
//     channel position 0 chosen (set-up and the one-touch page's "Reset").
//   - keyOf(k): the key as it goes to the radio: its bank and channel, or not set when the
//     chosen position names no bank (stale lists) or a bank without channels.
//     `channelChosen` false: a listed bank but no channel chosen, for the caller to refuse.
//   - refusesChannelsBeyondTheRadio(): before a key write, refuses keys on channels above 255
//     with a message naming the key (the radio keeps a key's channel in one byte).
//   - state(k): the lists of key k as the model sees them.
//   - rows: the layout, key k in row kFirstKeyRow + k, bank list in column kBankColumn and
//     channel list in column kChannelColumn; the one-touch page puts its headings in the row
//     above the keys and its own controls in the other columns.

#include "memedit/editor/OneTouchModel.h"

#include <QWidget>

#include <array>

class QComboBox;
class QGridLayout;

namespace memedit {

class Form1;

class OneTouchLists : public QWidget {
  Q_OBJECT
public:
  static constexpr int kFirstKeyRow = 1;
  static constexpr int kBankColumn = 1;
  static constexpr int kChannelColumn = 2;

  OneTouchLists(Form1 &form, QWidget *parent);

  std::array<QComboBox *, kOneTouchKeyCount> COMMON_BANK{};
  std::array<QComboBox *, kOneTouchKeyCount> COMMON_CH{};
  QGridLayout *rows = nullptr;

  void COMMON_BANK_Click(int k);
  void rebuildBankChoices();
  void chooseBank(int k, int position);
  void chooseChannel(int k, int position);
  void showDefaultBanks();
  OneTouchChoice keyOf(int k) const;
  // Before a key write: when a key stands on a channel the radio cannot take, says which (a
  // message box) and returns true; nothing may be sent then.
  bool refusesChannelsBeyondTheRadio();
  OneTouchListState state(int k) const;

private:
  OneTouchListStates states() const;
  // Makes the lists show the model: bank items from BankMap, channels 0 .. count - 1.
  void show(int k, const OneTouchListState &key);
  void fillBankList(int k, int count);
  void fillChannelList(int k, int count);

  Form1 &form;
};

} // namespace memedit
