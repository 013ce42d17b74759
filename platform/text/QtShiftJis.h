#pragma once
// QString conveniences over ShiftJis.h for the windows.

#include "platform/text/ShiftJis.h"

#include <QString>
#include <string>

namespace platform::text {

inline std::string qToShiftJis(const QString &s) {
  return toShiftJis(std::string_view(s.toStdString()));
}
inline QString qFromShiftJis(std::string_view sjis) {
  return QString::fromStdString(fromShiftJis(sjis));
}

} // namespace platform::text
