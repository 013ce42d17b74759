// The "File(&F)" menu: the memory file (Open, Save, and the state file behind the port menu)
// and the CSV channel list (Import, Export). The window gathers what a memory file holds into
// a MemoryFileContent before a save and applies a checked one after a load; the formats
// themselves are the files' own code.
//
// Open and Import hold a busy code from the moment they change anything until they end, so no
// transfer or edit can start in between; they take their own code, not TusinEnd, which would
// move the table to row 1.

#include "memedit/core/BusyCode.h"
#include "memedit/core/Form1.h"

#include "memedit/core/FileText.h"
#include "memedit/core/MemRecordCodec.h"
#include "memedit/core/OwnTextFile.h"
#include "memedit/core/SharedState.h"
#include "memedit/core/StateFilePort.h"
#include "memedit/core/TransferSteps.h"
#include "memedit/editor/BankPage.h"
#include "memedit/editor/OneTouchLists.h"
#include "memedit/files/CommonSetPage.h"
#include "memedit/files/CsvChannelList.h"
#include "memedit/files/MemoryFileReader.h"
#include "memedit/files/MemoryFileWriter.h"
#include "memedit/files/TitleCodec.h"
#include "memedit/settings/DtmfFrame.h"
#include "memedit/settings/SetModePage.h"
#include "memedit/settings/SettingLines.h"
#include "platform/serial/CommPort.h"
#include "platform/text/ShiftJis.h"
#include "platform/text/TextFile.h"
#include "platform/ui/FlexGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>

#include <algorithm>

namespace memedit {

namespace {

// Busy code of Open and Import while they change the window.
constexpr int kCsvBarMaximum = kLastRow; // 1,623

const QString kMemoryFileSaveFilter =
    QStringLiteral("QZK3ファイル(*.K3)|*.K3|すべてのファイル(*.*)|*.*|");
const QString kMemoryFileOpenFilter =
    QStringLiteral("K3|*.K3|K3 Files (*.K3)|*.K3|All Files (*.*)|*.*");
const QString kCsvSaveFilter =
    QStringLiteral("CSVファイル(*.CSV)|*.CSV|すべてのファイル(*.*)|*.*|");
const QString kCsvOpenFilter =
    QStringLiteral("CSV|*.CSV|CSV Files (*.CSV)|*.CSV|All Files (*.*)|*.*");

// The file's lines as UTF-8.
std::vector<std::string> decodedLines(const std::string &bytes) {
  std::vector<std::string> lines = platform::text::splitTextLines(bytes);
  for (std::string &line : lines)
    line = platform::text::fromShiftJis(line);
  return lines;
}

// Asks for the file to save to; a name typed without an extension gets the format's own, and
// the user is asked before a file of that name is replaced. Nothing when the dialog is
// cancelled or the file is to stay.
std::optional<QString> askSaveFile(Form1 &form, const QString &filter, const QString &extension) {
  platform::FileDialogRequest &d = form.CommonDialog1;
  d.save = true;
  d.overwritePrompt = true;
  d.fileMustExist = false;
  d.filter = filter;
  d.filterIndex = 1;
  d.fileName.clear();
  d.initDir = platform::CommPort::programDir();
  const auto chosen = platform::dialogs().fileDialog(&form, d);
  if (!chosen || chosen->isEmpty())
    return std::nullopt;
  d.fileName = platform::withDefaultExtension(*chosen, extension);
  if (!platform::mayReplace(&form, *chosen, d.fileName))
    return std::nullopt;
  return d.fileName;
}

// Asks for an existing file to open; nothing when the dialog is cancelled.
std::optional<QString> askOpenFile(Form1 &form, const QString &filter) {
  platform::FileDialogRequest &d = form.CommonDialog1;
  d.save = false;
  d.overwritePrompt = false;
  d.fileMustExist = true;
  d.filter = filter;
  const auto chosen = platform::dialogs().fileDialog(&form, d);
  if (!chosen || chosen->isEmpty())
    return std::nullopt;
  d.fileName = *chosen;
  return chosen;
}

// The file's lines as UTF-8; nothing when its name is not the format's, or it is no regular
// file of memedit's text within the readers' size limit (readOwnTextFile).
std::optional<std::vector<std::string>> readFileLines(const QString &path, bool nameFits) {
  if (!nameFits)
    return std::nullopt;
  const auto file = readOwnTextFile(path);
  if (file.error != platform::text::ReadFileError::None)
    return std::nullopt;
  return decodedLines(file.bytes);
}

// The CSV list's lines; a control character in a cell or a stored name goes in as a blank.
std::string encodedLines(const std::vector<std::string> &lines) {
  std::string bytes;
  for (const std::string &line : lines) {
    bytes += fileLineBytes(line);
    bytes += memfile::kLineEnd;
  }
  return bytes;
}

// Releases the busy code of Open or Import on every way out.
class FileCommandBusy {
public:
  explicit FileCommandBusy(Form1 &f) : form(f) {
    form.TusinState = busyNumber(BusyCode::FileCommand);
  }
  ~FileCommandBusy() { form.TusinState = 0; }
  FileCommandBusy(const FileCommandBusy &) = delete;
  FileCommandBusy &operator=(const FileCommandBusy &) = delete;

private:
  Form1 &form;
};

// Current row and selection end of the table, switched back with the whole rows selected.
class TablePlace {
public:
  explicit TablePlace(platform::FlexGrid &g) : grid(g), row(g.row()), rowSel(g.rowSel()) {}
  void restore() {
    grid.setRow(row);
    grid.setRowSel(rowSel);
    grid.setCol(kColName);
    grid.setColSel(kColFreq);
    grid.setHighLight(1);
  }

private:
  platform::FlexGrid &grid;
  int row;
  int rowSel;
};

} // namespace

// ---- Menu -------------------------------------------------------------------------------------

void Form1::createFileMenu() {
  MenuFile = menuBar()->addMenu(QStringLiteral("File(&F)"));
  MenuFile->setObjectName(QStringLiteral("MenuFile"));
  const auto item = [this](const char *name, const char *caption, void (Form1::*handler)()) {
    QAction *a = MenuFile->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
  ReadFile = item("ReadFile", "Open(&O)", &Form1::ReadFile_Click);
  TEST_CLICK = item("TEST_CLICK", "Save(&S)", &Form1::TEST_CLICK_Click);
  FILE_INPORT = item("FILE_INPORT", "Import(&I)", &Form1::FILE_INPORT_Click);
  FILE_EXPORT = item("FILE_EXPORT", "Export(&E)", &Form1::FILE_EXPORT_Click);
}

// ---- The memory file --------------------------------------------------------------------------

memfile::MemoryFileContent Form1::memoryFileContent() const {
  const SharedState &s = shared();
  memfile::MemoryFileContent content;
  // Every channel in use, PASS, TSF and BUG channels included, so that a file brings back all
  // that it was saved from.
  for (int c = 0; c < kChannelCount; ++c)
    if (s.MemUsed[c] == 1)
      content.channels.push_back({c, channelOfRow(c + 1)});
  if (totalMemValue() == kBankChannelTotal) {
    content.setBankSizes(bankSizes());
    memfile::KeyFields banks{};
    memfile::KeyFields channels{};
    for (int k = 0; k < kOneTouchKeyCount; ++k) {
      const OneTouchChoice choice = oneTouchLists->keyOf(k);
      banks[k] = commonSetPage->NO_SET[k]->isChecked() || choice.key.noSet ? memfile::kKeyNotSet
                                                                           : choice.key.bank;
      channels[k] = std::max(oneTouchLists->COMMON_CH[k]->currentIndex(), 0);
    }
    content.oneTouchBanks = banks;
    content.oneTouchChannels = channels;
  }
  const DtmfMemories dtmf = setModePage->dtmfFrame()->memories();
  content.dtmfMemories = dtmf.memory;
  content.dtmfTimings = {dtmf.wait, dtmf.head, dtmf.burst, dtmf.pause, dtmf.dialCh};
  content.title = commonSetPage->titleText();
  for (int k = 0; k < kGroupCount; ++k)
    content.groups[k] = s.GroupMatrix[k];
  content.bankOff = s.BankOff;
  content.settingLines = settingLines(setModePage->positions());
  content.comPort = s.ComPortNo;
  return content;
}

bool Form1::WriteMemoryFile() {
  const int savedRow = MSFlexGrid1->row();
  const std::string bytes = memoryFileBytes(memoryFileContent());
  selectRowAcross(savedRow);
  return platform::text::writeFileReplacing(SaveFileName, bytes);
}

void Form1::TEST_CLICK_Click() {
  if (TusinState != 0)
    return;
  HandlerScope scope(*this);
  const auto chosen = askSaveFile(*this, kMemoryFileSaveFilter, QStringLiteral("K3"));
  if (!chosen)
    return;
  SaveFileName = *chosen;
  if (!WriteMemoryFile()) {
    showMessage(*this, "Save File Error", " Error");
    return;
  }
  showMessage(*this, "Save File", "Finish");
}

void Form1::ReadFile_Click() {
  if (TusinState != 0)
    return;
  HandlerScope scope(*this);
  const auto chosen = askOpenFile(*this, kMemoryFileOpenFilter);
  if (!chosen)
    return;
  // Everything is read and checked before the window changes: a bad file changes nothing.
  std::optional<memfile::MemoryFileContent> content;
  if (const auto lines = readFileLines(*chosen, memfile::isMemoryFileName(chosen->toStdString())))
    content = memfile::parseMemoryFile(*lines).content;
  if (!content) {
    showMessage(*this, "This File don't Open", "Error");
    return;
  }
  {
    FileCommandBusy busy(*this);
    applyMemoryFile(*content);
  }
  showMessage(*this, "Read File", "Finish");
}

void Form1::applyMemoryFile(const memfile::MemoryFileContent &content) {
  SharedState &s = shared();
  TablePlace place(*MSFlexGrid1);
  MSFlexGrid1->setHighLight(0);
  const bool redraw = MSFlexGrid1->redraw();
  MSFlexGrid1->setRedraw(false);
  // Rows 1..1,603 start empty, their arrays at 0; the CALL rows keep theirs unless a line
  // carries them, and the BUG rows always do.
  const ChannelRow emptyRow = [] {
    ChannelRow r;
    r.txToneIdx = r.rxToneIdx = r.dcsIdx = r.carrierIdx = r.stepIdx = 0;
    return r;
  }();
  for (int row = 1; row < kFirstBugRow; ++row) {
    if (isCallRow(row))
      continue;
    ChannelRow cleared = emptyRow;
    cleared.memName = s.MemName[channelIndexOfRow(row)];
    showChannelInRow(row, cleared);
  }
  for (const memfile::FileChannel &c : content.channels)
    showChannelInRow(c.index + 1, c.row);
  MSFlexGrid1->setRedraw(redraw);

  if (content.anyBankLine()) {
    // The sizes as the lines give them, their total by the bank page's own rule.
    bankPage->applySizes(content.bankSizesOver(bankSizes()));
    bankPage->recount();
    writeRowLabels();
  }
  // The keys' lists follow the sizes now on the page before any key is put on them.
  if (content.anyBankLine() || content.oneTouchBanks || content.oneTouchChannels)
    oneTouchLists->rebuildBankChoices();
  if (content.oneTouchBanks)
    applyKeyBanks(*content.oneTouchBanks);
  if (content.oneTouchChannels)
    for (int k = 0; k < kOneTouchKeyCount; ++k) {
      const int v = (*content.oneTouchChannels)[k];
      oneTouchLists->chooseChannel(k, v < oneTouchLists->COMMON_CH[k]->count() ? v : 0);
    }

  // The memories a file does not carry are empty after it, not left from before.
  DtmfMemories dtmf = setModePage->dtmfFrame()->memories();
  dtmf.memory = content.dtmfMemories;
  if (content.dtmfTimings) {
    const auto &t = *content.dtmfTimings;
    dtmf.wait = t[0];
    dtmf.head = t[1];
    dtmf.burst = t[2];
    dtmf.pause = t[3];
    dtmf.dialCh = t[4];
  }
  setModePage->dtmfFrame()->setMemories(dtmf);
  if (content.title)
    commonSetPage->setTitleText(limitTitleText(*content.title));
  for (int k = 0; k < kGroupCount; ++k)
    if (content.groups[k])
      s.GroupMatrix[k] = *content.groups[k];
  if (content.bankOff)
    s.BankOff = *content.bankOff;

  if (!content.settingLines.empty()) {
    SetModePositions positions = setModePage->positions();
    for (const std::string &line : content.settingLines)
      mergeSettingLine(positions, parseSettingLine(line));
    setModePage->applyPositions(positions);
  }

  BuildNameTable();
  place.restore();
}

// A key's bank from the file; its channel list is filled for that bank before the channel
// line chooses in it. A bank that holds no channels now leaves the key's bank choice alone.
void Form1::applyKeyBanks(const memfile::KeyFields &banks) {
  for (int k = 0; k < kOneTouchKeyCount; ++k) {
    const int v = banks[k];
    if (v == memfile::kKeyNotSet) {
      oneTouchLists->chooseBank(k, 0);
      oneTouchLists->chooseChannel(k, 0);
      commonSetPage->NO_SET[k]->setChecked(true);
      continue;
    }
    commonSetPage->NO_SET[k]->setChecked(false);
    for (int p = 0; p < kBankCount && BankMap[p] != kNoBank; ++p)
      if (BankMap[p] == v) {
        oneTouchLists->chooseBank(k, p);
        break;
      }
  }
}

void Form1::BuildNameTable() {
  SharedState &s = shared();
  for (int c = 0; c < kChannelCount; ++c) {
    const std::string name = MSFlexGrid1->textMatrix(c + 1, kColName).toStdString();
    s.MemName[c] = s.MemUsed[c] == 1 ? tokensToNames(name) : std::string();
  }
}

// ---- The CSV channel list ---------------------------------------------------------------------

void Form1::FILE_EXPORT_Click() {
  if (TusinState != 0)
    return;
  HandlerScope scope(*this);
  const auto chosen = askSaveFile(*this, kCsvSaveFilter, QStringLiteral("CSV"));
  if (!chosen)
    return;
  SaveFileName = *chosen;

  TablePlace place(*MSFlexGrid1);
  MSFlexGrid1->setHighLight(0);
  ProgressBar1->setMaximum(kCsvBarMaximum);
  ProgressBar1->setValue(0);
  const SharedState &s = shared();
  std::vector<std::string> lines;
  lines.reserve(kGridRowCount);
  std::array<std::string, kColumnCount> cells;
  for (int r = 0; r <= kLastRow; ++r) {
    for (int c = 0; c < kColumnCount; ++c)
      cells[c] = MSFlexGrid1->textMatrix(r, c).toStdString();
    lines.push_back(csv::csvLine(r, cells, r > 0 ? s.MemName[r - 1] : std::string()));
  }
  const bool written = platform::text::writeFileReplacing(SaveFileName, encodedLines(lines));
  place.restore();
  if (!written) {
    ProgressBar1->setValue(0);
    showMessage(*this, "Save File Error", " Error");
    return;
  }
  ProgressBar1->setValue(kCsvBarMaximum);
  showMessage(*this, "Save File", "Finish");
  ProgressBar1->setValue(0);
}

void Form1::FILE_INPORT_Click() {
  if (TusinState != 0)
    return;
  HandlerScope scope(*this);
  const auto chosen = askOpenFile(*this, kCsvOpenFilter);
  if (!chosen)
    return;
  const std::vector<std::string> lines =
      readFileLines(*chosen, csv::isCsvFileName(chosen->toStdString()))
          .value_or(std::vector<std::string>{});
  if (lines.empty() || !csv::isHeadingLine(lines.front())) {
    showMessage(*this, "CSV File Error", " Error");
    return;
  }
  {
    FileCommandBusy busy(*this);
    TablePlace place(*MSFlexGrid1);
    MSFlexGrid1->setHighLight(0);
    const bool redraw = MSFlexGrid1->redraw();
    MSFlexGrid1->setRedraw(false);
    ProgressBar1->setMaximum(kCsvBarMaximum);
    csv::ImportRows rows;
    rows.reserve(csv::kImportRows);
    for (int r = 1; r <= csv::kImportRows; ++r)
      rows.push_back(channelOfRow(r));
    csv::importCsvLines(lines, rows);
    for (int r = 1; r <= csv::kImportRows; ++r)
      showChannelInRow(r, rows[r - 1]);
    MSFlexGrid1->setRedraw(redraw);
    place.restore();
  }
  ProgressBar1->setValue(kCsvBarMaximum);
  showMessage(*this, "Inport CSV File", " Finish");
  ProgressBar1->setValue(0);
}

} // namespace memedit
