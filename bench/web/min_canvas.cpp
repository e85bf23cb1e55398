// The floor for the page's start-up: a tiny WebAssembly module that paints
// one 640x480 canvas once, built into one HTML file the same way as
// xyscope.html.
#include <emscripten.h>

#include <cstdint>

namespace {

// clang-format off
EM_JS(void, paint, (const void* rgba, int bytes), { Module.paint(HEAPU8.subarray(rgba, rgba + bytes)); });
// clang-format on

std::uint32_t pixels[640 * 480];

}  // namespace

int main() {
  // Black, with one light-green dot in the middle, as opaque RGBA.
  for (auto& p : pixels) p = 0xFF000000u;
  pixels[150 * 640 + 300] = 0xFF55FF55u;
  paint(pixels, static_cast<int>(sizeof pixels));
  return 0;
}
