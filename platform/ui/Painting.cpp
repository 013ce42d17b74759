/*
 * Limits Qt's global thread pool to one thread, which raster fills then share.
 */
#include "platform/ui/Painting.h"

#include <QThreadPool>

namespace platform {

void setUpPainting() {
  QThreadPool::globalInstance()->setMaxThreadCount(1);
}

} // namespace platform
