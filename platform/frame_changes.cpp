// Finding what changed from the two frames' records of what they drew.
#include "platform/frame_changes.h"

#include <algorithm>
#include <cstring>

namespace xyscope {

namespace {

constexpr int kW = kScreenWidth;
constexpr int kBands = (kScreenHeight + ShownFrame::kBandRows - 1) / ShownFrame::kBandRows;

// Whether n (at most 8) pixels are the same in both.
bool SameGroup(const std::uint8_t* a, const std::uint8_t* b, int n) {
  if (n == 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    return x == y;
  }
  return std::memcmp(a, b, static_cast<std::size_t>(n)) == 0;
}

}  // namespace

Drawn DrawnOf(const Screen& screen) {
  return Drawn{screen.pixels().data(),
               {screen.dots(), static_cast<std::size_t>(screen.dot_count())},
               {screen.cells(), static_cast<std::size_t>(screen.cell_count())},
               screen.complete()};
}

void ShownFrame::AddRows(const Box& b) {
  for (int y = b.top; y < b.bottom; ++y) spans_.push_back(Span{b.left, y, b.right - b.left});
  for (int band = b.top / kBandRows; band * kBandRows < b.bottom; ++band) {
    Band& to = bands_[static_cast<std::size_t>(band)];
    to.left = std::min(to.left, b.left);
    to.right = std::max(to.right, b.right);
  }
}

void ShownFrame::DotBands(std::span<const std::uint32_t> dots, std::vector<Band>& out) {
  // The columns only: a band's box spans all of its rows.
  out.assign(kBands, Band{kScreenWidth, 0});
  Band* bands = out.data();
  for (const std::uint32_t d : dots) {
    const int x = DotX(d);
    Band& to = bands[DotY(d) / kBandRows];
    to.left = x < to.left ? x : to.left;
    to.right = x >= to.right ? x + 1 : to.right;
  }
}

bool ShownFrame::Take(const Drawn& next) {
  spans_.clear();
  boxes_.clear();
  same_dots_ = false;
  if (!valid_ || !next.complete) {
    DotBands(next.dots, dot_bands_);
    Keep(next);
    valid_ = next.complete;
    dots_[1 - current_].clear();
    return false;
  }
  bands_.assign(kBands, Band{kScreenWidth, 0});
  matched_.assign(cells_.size(), false);
  // A cell box drawn in both frames: only its groups of eight that differ.
  // A box in one frame only: all of it.
  for (const Box& b : next.cells) {
    const auto old = std::find_if(cells_.begin(), cells_.end(), [&](const Box& c) {
      return c == b && !matched_[static_cast<std::size_t>(&c - cells_.data())];
    });
    if (old == cells_.end()) {
      AddRows(b);
      continue;
    }
    const auto i = static_cast<std::size_t>(old - cells_.begin());
    matched_[i] = true;
    const int w = b.right - b.left;
    const std::uint8_t* before = cell_pixels_.data() + cell_at_[i];
    for (int y = b.top; y < b.bottom; ++y, before += w) {
      const std::uint8_t* now = next.pixels + y * kW + b.left;
      if (std::memcmp(now, before, static_cast<std::size_t>(w)) == 0) continue;
      int run = -1;  // start of the open run of changed groups
      for (int g = 0; g <= w; g += 8) {
        const bool differs = g < w && !SameGroup(now + g, before + g, std::min(8, w - g));
        if (differs && run < 0) run = g;
        if (!differs && run >= 0) {
          AddRows(Box{b.left + run, y, b.left + std::min(g, w), y + 1});
          run = -1;
        }
      }
    }
  }
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    if (!matched_[i]) AddRows(cells_[i]);
  }
  const std::vector<std::uint32_t>& before = dots_[current_];
  // The same dots in the same colours and order leave the same pixels
  // wherever no cell is: the cells were compared above.
  same_dots_ = before.size() == next.dots.size() && std::equal(before.begin(), before.end(), next.dots.begin());
  // The shown frame's dots were banded when it was taken.
  DotBands(next.dots, next_dot_bands_);
  if (!same_dots_) {
    for (std::size_t band = 0; band < bands_.size(); ++band) {
      Band& to = bands_[band];
      for (const Band& from : {dot_bands_[band], next_dot_bands_[band]}) {
        to.left = std::min(to.left, from.left);
        to.right = std::max(to.right, from.right);
      }
    }
  }
  dot_bands_.swap(next_dot_bands_);
  for (std::size_t band = 0; band < bands_.size(); ++band) {
    const Band& b = bands_[band];
    const int top = static_cast<int>(band) * kBandRows;
    if (b.left < b.right) boxes_.push_back(Box{b.left, top, b.right, std::min(kScreenHeight, top + kBandRows)});
  }
  Keep(next);
  return true;
}

void ShownFrame::Keep(const Drawn& next) {
  current_ = 1 - current_;
  dots_[current_].assign(next.dots.begin(), next.dots.end());
  cells_.assign(next.cells.begin(), next.cells.end());
  cell_at_.clear();
  cell_pixels_.clear();
  for (const Box& b : cells_) {
    cell_at_.push_back(cell_pixels_.size());
    for (int y = b.top; y < b.bottom; ++y) {
      const std::uint8_t* row = next.pixels + y * kW;
      cell_pixels_.insert(cell_pixels_.end(), row + b.left, row + b.right);
    }
  }
}

}  // namespace xyscope
