// The palette in a display's own pixel format, and the conversion of a part
// of the frame into 32-bit pixels at a whole scale: the same for the SDL
// window, the page's canvas and any other 32-bit display.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/core/graphics.h"

namespace xyscope {

using NativeColours = std::array<std::uint32_t, 16>;

// Each palette colour with its red, green and blue bytes shifted to those
// bit positions, and alpha set.
constexpr NativeColours NativePalette(int r_shift, int g_shift, int b_shift, std::uint32_t alpha = 0) {
  NativeColours out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::uint32_t rgb = kPalette[i];
    out[i] = alpha | (rgb >> 16 & 0xFFu) << r_shift | (rgb >> 8 & 0xFFu) << g_shift | (rgb & 0xFFu) << b_shift;
  }
  return out;
}

// Writes the frame's pixels in box, each as a scale x scale square of its
// native colour, into a 32-bit image whose pixel (0, 0) shows the frame's
// (0, 0) and whose rows are pitch words apart.
void ConvertBox(const Screen::Pixels& frame, const Box& box, const NativeColours& colours, std::uint32_t* image,
                std::size_t pitch, int scale);

}  // namespace xyscope
