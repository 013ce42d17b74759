/*
 * Holds one grid row per one-touch key, with a bank list and a channel list, and keeps them in
 * step with the bank rules. A handler reads a key's lists into a OneTouchListState, lets a rule
 * function change that state against BankMap and the bank sizes, and then writes the state back
 * through show. Bank lists show BankMap's entries, and channel lists show the numbers 0 to count -
 * 1.
 */
#include "memedit/editor/OneTouchLists.h"

#include "memedit/core/Form1.h"
#include "memedit/core/SharedState.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PickOnlyComboBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QStringList>

namespace memedit {

namespace {

constexpr int kDefaultListedBanks = 10;

// "0", "1", ... built once; a channel list takes its first n in one call.
const QStringList &numberTexts(int n) {
  // The list only grows, so later calls reuse the texts already built.
  static QStringList texts;
  while (texts.size() < n)
    texts.append(QString::number(texts.size()));
  return texts;
}

} // namespace

OneTouchLists::OneTouchLists(Form1 &f, QWidget *parent) : QWidget(parent), form(f) {
  setObjectName(QStringLiteral("OneTouchLists"));
  rows = new QGridLayout(this);
  rows->setContentsMargins(0, 0, 0, 0);
  for (int k = 0; k < kOneTouchKeyCount; ++k) {
    COMMON_BANK[k] = new platform::PickOnlyComboBox(this);
    COMMON_BANK[k]->setObjectName(QStringLiteral("COMMON_BANK_%1").arg(k));
    COMMON_CH[k] = new platform::PickOnlyComboBox(this);
    COMMON_CH[k]->setObjectName(QStringLiteral("COMMON_CH_%1").arg(k));
    rows->addWidget(COMMON_BANK[k], kFirstKeyRow + k, kBankColumn);
    rows->addWidget(COMMON_CH[k], kFirstKeyRow + k, kChannelColumn);
    // Only the user's choice raises activated; choices from code call the handler themselves.
    connect(COMMON_BANK[k], &QComboBox::activated, this, [this, k] { COMMON_BANK_Click(k); });
  }
}

OneTouchListState OneTouchLists::state(int k) const {
  // The positions are QComboBox indices, which are -1 when nothing is chosen.
  return {static_cast<int>(COMMON_BANK[k]->count()), COMMON_BANK[k]->currentIndex(),
          static_cast<int>(COMMON_CH[k]->count()), COMMON_CH[k]->currentIndex()};
}

OneTouchListStates OneTouchLists::states() const {
  OneTouchListStates s;
  for (int k = 0; k < kOneTouchKeyCount; ++k)
    s[k] = state(k);
  return s;
}

void OneTouchLists::fillBankList(int k, int count) {
  QStringList items;
  for (int p = 0; p < count; ++p)
    items.append(QString::number(form.BankMap[p]));
  QComboBox *list = COMMON_BANK[k];
  // An unchanged list is left alone, so its items and current index are not cleared and rebuilt.
  bool same = list->count() == items.size();
  for (int p = 0; same && p < count; ++p)
    same = list->itemText(p) == items[p];
  if (same)
    return;
  list->clear();
  list->addItems(items);
}

void OneTouchLists::fillChannelList(int k, int count) {
  QComboBox *list = COMMON_CH[k];
  if (list->count() == count)
    return; // a channel list holds 0 .. count - 1, so equal counts are equal lists
  list->clear();
  if (count > 0)
    list->addItems(numberTexts(count).mid(0, count));
}

// The channel list is refilled between the two index settings, so the channel position refers to
// the list of the bank just chosen.
void OneTouchLists::show(int k, const OneTouchListState &key) {
  COMMON_BANK[k]->setCurrentIndex(key.bankPos);
  fillChannelList(k, key.channelCount);
  COMMON_CH[k]->setCurrentIndex(key.channelPos);
}

void OneTouchLists::COMMON_BANK_Click(int k) {
  OneTouchListState key = state(k);
  commonBankClick(key, form.BankMap, form.bankSizes(), shared().SuppressBankClick);
  show(k, key);
}

void OneTouchLists::chooseBank(int k, int position) {
  OneTouchListState key = state(k);
  chooseBankPosition(key, position, form.BankMap, form.bankSizes(), shared().SuppressBankClick);
  show(k, key);
}

void OneTouchLists::chooseChannel(int k, int position) {
  // A position outside the list, such as 0 on an empty list, leaves no channel chosen.
  COMMON_CH[k]->setCurrentIndex(position >= 0 && position < COMMON_CH[k]->count() ? position
                                                                                  : kNoChoice);
}

void OneTouchLists::rebuildBankChoices() {
  // All keys' states go into the rule together, and only after that are the lists refilled and
  // set.
  OneTouchListStates keys = states();
  rebuildOneTouchChoices(keys, form.BankMap, form.bankSizes(), shared().SuppressBankClick);
  for (int k = 0; k < kOneTouchKeyCount; ++k) {
    fillBankList(k, keys[k].bankCount);
    show(k, keys[k]);
  }
}

void OneTouchLists::showDefaultBanks() {
  // The default map is set first, because fillBankList takes its texts from BankMap.
  form.BankMap = defaultBankMap();
  for (int k = 0; k < kOneTouchKeyCount; ++k) {
    fillBankList(k, kDefaultListedBanks);
    chooseBank(k, 0);
    chooseChannel(k, 0);
  }
}

OneTouchChoice OneTouchLists::keyOf(int k) const {
  return oneTouchKeyOf(state(k), form.BankMap, form.bankSizes());
}

bool OneTouchLists::refusesChannelsBeyondTheRadio() {
  // A negative index means no key's channel lies beyond the radio's range. Otherwise the first
  // such key is reported, numbered from 1, and true tells the caller that a key was refused.
  const int k = firstKeyBeyondTheRadio(states());
  if (k < 0)
    return false;
  const QString text =
      QStringLiteral("One-touch key %1 is on channel %2 of bank %3.\n"
                     "The radio takes channels 0 to %4 for a key: nothing was written.")
          .arg(k + 1)
          .arg(COMMON_CH[k]->currentIndex())
          .arg(COMMON_BANK[k]->currentText())
          .arg(kLargestKeyChannel);
  form.MsgResult = platform::MsgBox(text, platform::vbOKOnly, QStringLiteral(" Error"), &form);
  return true;
}

} // namespace memedit
