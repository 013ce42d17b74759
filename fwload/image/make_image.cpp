// Writes the built-in firmware image: make_image [output file]; without an argument to stdout.
// Regenerate the committed file with `fwload_make_image fwload/image/firmware_E411.mot`.

#include "fwload/image/ImageGenerator.h"

#include <cstdio>
#include <fstream>
#include <iostream>

int main(int argc, char **argv) {
  const std::string text = fwload::makeFirmwareImageText();
  if (argc < 2) {
    std::cout << text;
    return std::cout ? 0 : 1;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << text;
  if (!out) {
    std::fprintf(stderr, "make_image: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
