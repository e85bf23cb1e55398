// The change finder: a bounded compare of the new frame with the last.
#include "platform/core/frame_changes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace xyscope {

namespace {

// Rows are compared in groups of 32 pixels, as four 64-bit words with one
// test, where most of a row is the same black in both frames. Not memcmp:
// in the page's WebAssembly that is a call to a loop over bytes.
constexpr int kGroup = 32;
static_assert(kScreenWidth % kGroup == 0, "a row is whole groups");

bool SameGroup(const std::uint8_t* a, const std::uint8_t* b) {
  std::uint64_t differ = 0;
  for (int i = 0; i < kGroup; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    differ |= x ^ y;
  }
  return differ == 0;
}

}  // namespace

const std::vector<Box>& ChangeFinder::Find(const Screen& screen) {
  boxes_.clear();
  const Screen::Pixels& now = screen.pixels();
  // Outside both frames' drawn boxes both are black.
  Box area = Union(shown_drawn_, screen.drawn());
  if (!known_) {
    boxes_.push_back(Box{0, 0, kScreenWidth, kScreenHeight});
    // The copy needs only the rows that can be other than black; the rest
    // of its memory is never touched.
    for (int y = area.top; y < area.bottom; ++y) {
      const auto at = static_cast<std::size_t>(y * kScreenWidth);
      std::memcpy(&shown_[at], &now[at], kScreenWidth);
    }
  } else {
    // Only the union of the drawn boxes is compared, in whole groups.
    area.left = area.left / kGroup * kGroup;
    area.right = (area.right + kGroup - 1) / kGroup * kGroup;
    Box run{};  // the changed rows so far, as one box
    for (int y = area.top; y < area.bottom; ++y) {
      const std::uint8_t* a = &now[static_cast<std::size_t>(y * kScreenWidth)];
      const std::uint8_t* b = &shown_[static_cast<std::size_t>(y * kScreenWidth)];
      int left = area.left;
      while (left < area.right && SameGroup(a + left, b + left)) left += kGroup;
      if (left == area.right) {
        if (!run.empty()) boxes_.push_back(run);
        run = Box{};
        continue;
      }
      int right = area.right;
      while (SameGroup(a + right - kGroup, b + right - kGroup)) right -= kGroup;
      run = run.empty() ? Box{left, y, right, y + 1} : Union(run, Box{left, y, right, y + 1});
    }
    if (!run.empty()) boxes_.push_back(run);
    // Only what differs is copied: the rest of the copy is as the screen.
    for (const Box& b : boxes_) {
      for (int y = b.top; y < b.bottom; ++y) {
        const auto at = static_cast<std::size_t>(y * kScreenWidth + b.left);
        std::memcpy(&shown_[at], &now[at], static_cast<std::size_t>(b.right - b.left));
      }
    }
  }
  shown_drawn_ = screen.drawn();
  known_ = true;
  return boxes_;
}

}  // namespace xyscope
