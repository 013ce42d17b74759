#pragma once
// LinkLog: keeps what the link logs ("qzk3.link") while it lives, instead of writing it out, so a
// test can read which exchanges, owed waits and settles took place. Other messages go on to the
// handler that was there before.
//
//   const testsupport::LinkLog log;
//   ... the transfer ...
//   EXPECT_TRUE(testsupport::LinkLog::has("settle: quiet"));

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>

namespace testsupport {

class LinkLog {
public:
  LinkLog() {
    lines().clear();
    QLoggingCategory::setFilterRules(QStringLiteral("qzk3.link.debug=true"));
    previous() = qInstallMessageHandler(&LinkLog::keep);
  }
  ~LinkLog() {
    qInstallMessageHandler(previous());
    QLoggingCategory::setFilterRules(QStringLiteral("qzk3.link.debug=false"));
  }
  LinkLog(const LinkLog &) = delete;
  LinkLog &operator=(const LinkLog &) = delete;

  // The lines kept, in order.
  static QStringList &lines() {
    static QStringList kept;
    return kept;
  }
  // Whether a line kept holds `part`.
  static bool has(const QString &part) {
    return std::any_of(lines().begin(), lines().end(),
                       [&](const QString &line) { return line.contains(part); });
  }
  // How many lines kept begin with `head` ("settle: ", "owed: ").
  static qsizetype countBeginning(const QString &head) {
    return std::count_if(lines().begin(), lines().end(),
                         [&](const QString &line) { return line.startsWith(head); });
  }

private:
  static void keep(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (context.category && QLatin1String(context.category) == QLatin1String("qzk3.link"))
      lines().append(text);
    else if (previous())
      previous()(type, context, text);
  }
  static QtMessageHandler &previous() {
    static QtMessageHandler handler = nullptr;
    return handler;
  }
};

} // namespace testsupport
