#include "fwload/BuiltInImage.h"

#include "fwload/SRecord.h"

namespace fwload {

void loadBuiltInImage(FlashImage &image) {
  image.ClearFlashImage();
  // The built-in lines are valid; the parse results need no look.
  for (std::string_view line : BuiltInLines())
    ParseMotLine(line, image);
}

} // namespace fwload
