// The frame into 32-bit pixels.
#include "platform/core/palette.h"

#include <algorithm>
#include <cstring>

namespace xyscope {

void ConvertBox(const Screen::Pixels& frame, const Box& box, const NativeColours& colours, std::uint32_t* image,
                std::size_t pitch, int scale) {
  const auto k = static_cast<std::size_t>(scale);
  const auto left = static_cast<std::size_t>(box.left);
  const auto right = static_cast<std::size_t>(box.right);
  for (int y = box.top; y < box.bottom; ++y) {
    const std::uint8_t* row = &frame[static_cast<std::size_t>(y) * kScreenWidth];
    std::uint32_t* first = image + static_cast<std::size_t>(y) * k * pitch;
    // A frame is long runs of black with a few dots and letters in them,
    // so each run of one colour is one fill; eight pixels at a time are
    // compared while they all match.
    for (std::size_t x = left; x < right;) {
      const std::uint8_t colour = row[x];
      const std::uint64_t same = colour * 0x0101010101010101ull;
      std::size_t end = x + 1;
      for (std::uint64_t group; end + 8 <= right && (std::memcpy(&group, row + end, 8), group == same);) end += 8;
      while (end < right && row[end] == colour) ++end;
      std::fill(first + x * k, first + end * k, colours[colour & 0x0Fu]);
      x = end;
    }
    // The row's other lines are copies of its first.
    const std::size_t bytes = (right - left) * k * sizeof(std::uint32_t);
    for (std::size_t line = 1; line < k; ++line) std::memcpy(first + line * pitch + left * k, first + left * k, bytes);
  }
}

}  // namespace xyscope
