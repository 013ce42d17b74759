// What the window looks like at the moment each transfer shows its message: a success is shown
// while the transfer still holds its busy code and "100%", before TusinEnd; most failures come
// after TusinEnd, a few before it. Also the pass-table progress around a frame that fails.

#include "transfers_support.h"

#include "memedit/core/PassTable.h"

#include <functional>

namespace memedit::test {
namespace {

// The window as it stood when a message box came up.
struct AtMessage {
  QString text;
  std::int16_t busy = 0;
  QString percent;
  bool painting = false;
  int highLight = 0;
  int allMode = 0;

  bool operator==(const AtMessage &) const = default;
};

std::ostream &operator<<(std::ostream &os, const AtMessage &m) {
  return os << m.text.toStdString() << " busy " << m.busy << " " << m.percent.toStdString()
            << " painting " << m.painting << " highlight " << m.highLight << " AllMode "
            << m.allMode;
}

// Records the window's state with every message box and answers OK.
class SnapshotDialogs : public platform::DialogService {
public:
  explicit SnapshotDialogs(Form1 *&form) : form(form) {}
  int msgBox(QWidget *, const QString &text, int, const QString &) override {
    shown.push_back({text, form->TusinState, form->Progress->text(), form->MSFlexGrid1->redraw(),
                     form->MSFlexGrid1->highLight(), form->AllMode});
    return platform::vbOK;
  }
  std::optional<QString> fileDialog(QWidget *, const platform::FileDialogRequest &) override {
    return std::nullopt;
  }

  std::vector<AtMessage> shown;

private:
  Form1 *&form;
};

class MessageOrderTest : public TransferTest {
protected:
  void SetUp() override {
    TransferTest::SetUp();
    platform::setDialogs(&snapshots);
  }
  void TearDown() override {
    platform::setDialogs(&*dialogs);
    TransferTest::TearDown();
  }
  // Scans the log only once the records are written, so the watchers stay cheap.
  int sendsOfFrame(int k) const {
    if (radio.counters().writes < static_cast<std::uint64_t>(kLastRow))
      return 0;
    return writesTo(passFrameAddress(k));
  }

  SnapshotDialogs snapshots{f};
};

struct OrderCase {
  const char *name;
  std::function<void(sim::CloneRadio &)> faults;
  std::function<void(Form1 &)> run;
  AtMessage expected;
};

void selectAndRun(Form1 &f, int from, int to, void (Form1::*handler)()) {
  f.MSFlexGrid1->setRow(from);
  f.MSFlexGrid1->setRowSel(to);
  (f.*handler)();
}

TEST_F(MessageOrderTest, MessageComesBeforeOrAfterTusinEndAsEachPathRequires) {
  using sim::CloneFault;
  const auto none = [](sim::CloneRadio &) {};
  const auto identFails = [](sim::CloneRadio &r) { r.failNext(3, CloneFault::wrongByte(0)); };
  const auto rowFails = [](int row, int times) {
    return [row, times](sim::CloneRadio &r) {
      r.failAddress(rowAddress(row), times, CloneFault::wrongByte(0));
    };
  };
  const auto frameFails = [](int k, int times) {
    return [k, times](sim::CloneRadio &r) {
      r.failAddress(passFrameAddress(k), times, CloneFault::wrongByte(0));
    };
  };
  const auto read = [](Form1 &w) { w.READ_Botton_Click(); };
  const auto write = [](Form1 &w) { w.WRITE_Botton_Click(); };
  const auto oneRead = [](Form1 &w) { selectAndRun(w, 5, 6, &Form1::MEM_ONE_READ_Click); };
  const auto oneWrite = [](Form1 &w) { selectAndRun(w, 5, 6, &Form1::MEM_ONE_WRITE_Click); };
  const auto passWrite = [](Form1 &w) {
    selectAndRun(w, kFirstPassRow, kFirstPassRow, &Form1::MEM_ONE_WRITE_Click);
  };
  // Success: still busy, "100%", before TusinEnd. "Memory Read" turns painting on first.
  const AtMessage readDone{"Success", 232, "100%", true, 0, 0};
  const AtMessage writeDone{"Success", 201, "100%", false, 0, 0};
  // Failure after TusinEnd: idle, "0%", highlighting and painting back on.
  const AtMessage afterEnd{"Error", 0, "0%", true, 1, 2};
  const OrderCase cases[] = {
      {"read succeeds", none, read, readDone},
      {"read: identification fails", identFails, read, afterEnd},
      {"read: 30 failed rows", rowFails(7, 30), read, afterEnd},
      {"write succeeds", none, write, writeDone},
      {"write: identification fails", identFails, write, afterEnd},
      {"write: 20 failed rows", rowFails(7, 20), write, afterEnd},
      {"write: pass frame 1 fails", frameFails(1, 3), write, afterEnd},
      {"write: pass frames 2 to 11 fail", frameFails(4, 10), write, afterEnd},
      {"write: pass frame 12 fails", frameFails(12, 2), write, afterEnd},
      {"selected read succeeds", none, oneRead, {"Success", 232, "100%", false, 0, 0}},
      {"selected read: identification fails, message first",
       identFails,
       oneRead,
       {"Error", 0, "0%", false, 0, 2}},
      {"selected read: 30 failed rows", rowFails(6, 30), oneRead, afterEnd},
      {"selected write succeeds", none, oneWrite, {"Success", 230, "100%", false, 0, 0}},
      {"selected write with pass table succeeds", none, passWrite, writeDone},
      {"selected write: identification fails, message first",
       identFails,
       oneWrite,
       {"Error", 0, "0%", false, 0, 2}},
      {"selected write: 20 failed rows", rowFails(6, 20), oneWrite, afterEnd},
      {"selected write: pass frame 1 fails", frameFails(1, 3), passWrite, afterEnd},
      // The message while frames 2 to 11 still hold the phase's busy code.
      {"selected write: pass frames 2 to 11 fail, message first",
       frameFails(4, 10),
       passWrite,
       {"Error", 200, "100%", false, 0, 2}},
      {"selected write: pass frame 12 fails", frameFails(12, 2), passWrite, afterEnd},
  };
  quickSettle();
  for (const OrderCase &c : cases) {
    SCOPED_TRACE(c.name);
    snapshots.shown.clear();
    f->AllMode = Form1::kAllModeDone;
    c.faults(radio);
    c.run(*f);
    radio.clearFaults();
    ASSERT_EQ(snapshots.shown.size(), 1u);
    EXPECT_EQ(snapshots.shown[0], c.expected);
    EXPECT_EQ(f->TusinState, 0);
    EXPECT_TRUE(f->MSFlexGrid1->redraw());
    EXPECT_EQ(f->Progress->text(), "0%");
  }
}

// A frame of the pass table that is not answered twice: sent three times, the progress stays at
// its own 45 around each reply, and frame 6 goes out with the two failures counted.
TEST_F(MessageOrderTest, PassFrameThatFailsTwiceIsSentAgainWithItsProgress) {
  radio.failAddress(passFrameAddress(5), 2, sim::CloneFault::silence());
  std::vector<QString> percentWhileFrame5Repeats;
  int failuresAtFrame6 = -1;
  for (int sends : {2, 3})
    onceWhen([this, sends] { return sendsOfFrame(5) == sends; },
             [this, &percentWhileFrame5Repeats] {
               percentWhileFrame5Repeats.push_back(f->Progress->text());
               EXPECT_EQ(f->ProgressBar1->value(), 45);
             });
  // Frame 6 finishes its answer 300 ms late, well inside the 1,000 ms time-out, so its wait
  // can be watched however busy the host is.
  radio.failAddress(passFrameAddress(6), 1,
                    sim::CloneFault::lateTail(std::chrono::milliseconds(300)));
  onceWhen([this] { return sendsOfFrame(6) == 1; },
           [this, &failuresAtFrame6] { failuresAtFrame6 = f->RetryCount; });
  watchProgress();

  f->WRITE_Botton_Click();
  ASSERT_EQ(snapshots.shown.size(), 1u);
  EXPECT_EQ(snapshots.shown[0].text, "Success");
  EXPECT_EQ(sendsOfFrame(5), 3);
  EXPECT_EQ(percentWhileFrame5Repeats, (std::vector<QString>{"45%", "45%"}));
  EXPECT_EQ(failuresAtFrame6, 2);
  // The percentage of the phase: 20, then 30 to 75 in steps of 5, then 100.
  const std::vector<QString> texts = progressTexts();
  ASSERT_GE(texts.size(), 13u);
  const std::vector<QString> phase(texts.end() - 13, texts.end() - 1);
  std::vector<QString> expected{"20%"};
  for (int p = 30; p <= 75; p += 5)
    expected.push_back(QString::number(p) + "%");
  expected.push_back("100%");
  EXPECT_EQ(phase, expected);
}

} // namespace
} // namespace memedit::test

int main(int argc, char **argv) {
  return runQtTests<QApplication>(argc, argv);
}
