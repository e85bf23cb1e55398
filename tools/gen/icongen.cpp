// Turns the window icon's PNGs into C++ arrays of ARGB pixels, at build
// time, so that the window carries its icon without reading files.
//   xyscope-icongen OUT.inc NAME=ICON.png ...
// Each NAME becomes `constexpr std::uint32_t NAME[]`: width, height, then
// the pixels row by row as 0xAARRGGBB (the layout of _NET_WM_ICON).
#include <png.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: xyscope-icongen OUT.inc NAME=ICON.png ...\n");
    return 2;
  }
  std::string out = "// Made by xyscope-icongen from the icon's PNGs; do not edit.\n";
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::size_t eq = arg.find('=');
    if (eq == std::string::npos) {
      std::fprintf(stderr, "xyscope-icongen: %s is not NAME=ICON.png\n", argv[i]);
      return 2;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const std::string path = arg.substr(eq + 1);
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
      std::fprintf(stderr, "xyscope-icongen: %s: %s\n", path.c_str(), image.message);
      return 1;
    }
    // Little-endian BGRA bytes read as one 0xAARRGGBB word each.
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> pixels(std::size_t{image.width} * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
      std::fprintf(stderr, "xyscope-icongen: %s: %s\n", path.c_str(), image.message);
      return 1;
    }
    out += "constexpr std::uint32_t " + arg.substr(0, eq) + "[] = {" + std::to_string(image.width) + ", " +
           std::to_string(image.height) + ",";
    for (std::size_t p = 0; p < pixels.size(); ++p) {
      char word[24];
      std::uint32_t v = pixels[p];
      if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
      std::snprintf(word, sizeof word, "%s0x%08X,", p % 8 == 0 ? "\n    " : " ", static_cast<unsigned>(v));
      out += word;
    }
    out += "\n};\n";
  }
  std::ofstream file(argv[1], std::ios::binary);
  file << out;
  file.close();
  if (!file) {
    std::fprintf(stderr, "xyscope-icongen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
