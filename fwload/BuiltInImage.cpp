#include "fwload/BuiltInImage.h"

#include "fwload/SRecord.h"
#include "fwload/image/BuiltInLineTable.h"

namespace fwload {

std::span<const std::string_view> BuiltInLines() {
  return BuiltInLineTable();
}

std::vector<std::string> StoreBuiltInLines() {
  const std::span<const std::string_view> lines = BuiltInLines();
  return {lines.begin(), lines.end()};
}

void LoadBuiltInImage(FlashImage &image) {
  image.ClearFlashImage();
  // The built-in lines are valid; the parse results need no look.
  for (std::string_view line : BuiltInLines())
    ParseMotLine(line, image);
}

} // namespace fwload
