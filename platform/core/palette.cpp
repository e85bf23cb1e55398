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
    std::size_t x = left;
    for (; x + 8 <= right; x += 8) {
      // Most of a frame is black, so eight pixels of one colour are one
      // fill rather than eight lookups.
      std::uint64_t group;
      std::memcpy(&group, row + x, 8);
      if (group == row[x] * 0x0101010101010101ull) {
        std::fill_n(first + x * k, 8 * k, colours[row[x] & 0x0Fu]);
        continue;
      }
      for (std::size_t i = x; i < x + 8; ++i) std::fill_n(first + i * k, k, colours[row[i] & 0x0Fu]);
    }
    for (; x < right; ++x) std::fill_n(first + x * k, k, colours[row[x] & 0x0Fu]);
    // The row's other lines are copies of its first.
    const std::size_t bytes = (right - left) * k * sizeof(std::uint32_t);
    for (std::size_t line = 1; line < k; ++line) std::memcpy(first + line * pitch + left * k, first + left * k, bytes);
  }
}

}  // namespace xyscope
