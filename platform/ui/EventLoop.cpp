/*
 * Picks Qt's own Unix event loop unless the environment already chooses.
 */
#include "platform/ui/EventLoop.h"

#include <QByteArray>
#include <QtGlobal>

namespace platform {

void chooseEventLoop() {
  if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
    qputenv("QT_NO_GLIB", QByteArray("1"));
}

} // namespace platform
