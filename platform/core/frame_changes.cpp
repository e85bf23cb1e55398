// Finding what changed from the two frames' records of what they drew.
#include "platform/core/frame_changes.h"

#include <algorithm>
#include <cstring>

namespace xyscope {

namespace {

constexpr int kW = kScreenWidth;

// Whether the eight pixels are the same in both. A cell is eight pixels
// wide, so the cells' rows are whole groups.
bool SameGroup(const std::uint8_t* a, const std::uint8_t* b) {
  std::uint64_t x, y;
  std::memcpy(&x, a, 8);
  std::memcpy(&y, b, 8);
  return x == y;
}

}  // namespace

Drawn DrawnOf(const Screen& screen) {
  return Drawn{screen.pixels().data(),
               {screen.dots(), static_cast<std::size_t>(screen.dot_count())},
               {screen.cells(), static_cast<std::size_t>(screen.cell_count())},
               screen.complete(),
               screen.dot_columns()};
}

Drawn DrawnUnderDots(const Screen& screen) {
  return Drawn{screen.pixels_under_dots().data(),
               {screen.dots(), static_cast<std::size_t>(screen.dot_count())},
               {screen.cells(), static_cast<std::size_t>(screen.cell_count())},
               screen.complete(),
               screen.dot_columns(),
               static_cast<std::size_t>(screen.painted())};
}

std::array<BandColumns, kBands> DotColumnsOf(std::span<const std::uint32_t> dots) {
  std::array<BandColumns, kBands> columns{};
  for (const std::uint32_t d : dots) columns[static_cast<std::size_t>(DotY(d) / kBandRows)].Add(DotX(d));
  return columns;
}

void ShownFrame::AddRows(const Box& b) {
  for (int y = b.top; y < b.bottom; ++y) spans_.push_back(Span{b.left, y, b.right - b.left});
  for (int band = b.top / kBandRows; band * kBandRows < b.bottom; ++band) {
    Band& to = bands_[static_cast<std::size_t>(band)];
    to.left = std::min(to.left, b.left);
    to.right = std::max(to.right, b.right);
  }
}

bool ShownFrame::Take(const Drawn& next) {
  const bool changes = Compare(next);
  Keep(next);
  return changes;
}

bool ShownFrame::Compare(const Drawn& next_frame) {
  // A frame put together without the screen's columns has them worked out.
  Drawn next = next_frame;
  if (next.dot_columns.size() == next_columns_.size()) {
    std::copy(next.dot_columns.begin(), next.dot_columns.end(), next_columns_.begin());
  } else {
    next_columns_ = DotColumnsOf(next.dots);
  }
  next.dot_columns = next_columns_;
  spans_.clear();
  boxes_.clear();
  before_ = {};
  after_ = {};
  if (!valid_ || !next.complete) return false;
  bands_.assign(kBands, Band{kScreenWidth, 0});
  matched_.assign(cells_.size(), false);
  // A cell box drawn in both frames: in each row, the runs of groups of
  // eight that differ.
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
    if (w % 8 != 0) {  // not the screen's cells: all of it
      AddRows(b);
      continue;
    }
    const std::uint8_t* before = cell_pixels_.data() + cell_at_[i];
    for (int y = b.top; y < b.bottom; ++y, before += w) {
      const std::uint8_t* now = next.pixels + y * kW + b.left;
      // Each run of groups of eight that differ is a span. The groups are
      // compared eight bytes at a time, a row that is the same included:
      // the page's C library compares memory a byte at a time.
      for (int g = 0; g < w;) {
        if (SameGroup(now + g, before + g)) {
          g += 8;
          continue;
        }
        int end = g + 8;
        while (end < w && !SameGroup(now + end, before + end)) end += 8;
        AddRows(Box{b.left + g, y, b.left + end, y + 1});
        g = end;
      }
    }
  }
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    if (!matched_[i]) AddRows(cells_[i]);
  }
  const std::vector<std::uint32_t>& before = dots_[current_];
  // The same dots in the same colours and order leave the same pixels
  // wherever no cell is: the cells were compared above. Of dots not in the
  // pixels, so only if as many of them lie over the cells in both frames:
  // else a dot over a cell in one frame may be under its glyph in the other.
  const bool same_dots = before.size() == next.dots.size() && next.painted() == painted_ &&
                         std::equal(before.begin(), before.end(), next.dots.begin());
  if (!same_dots) {
    before_ = before;
    after_ = next.dots;
    for (std::size_t band = 0; band < bands_.size(); ++band) {
      Band& to = bands_[band];
      for (const BandColumns& from : {dot_columns_[band], next.dot_columns[band]}) {
        if (from.empty()) continue;
        to.left = std::min(to.left, from.left());
        to.right = std::max(to.right, from.right);
      }
    }
  }
  for (std::size_t band = 0; band < bands_.size(); ++band) {
    const Band& b = bands_[band];
    const int top = static_cast<int>(band) * kBandRows;
    if (b.left < b.right) boxes_.push_back(Box{b.left, top, b.right, std::min(kScreenHeight, top + kBandRows)});
  }
  return true;
}

void ShownFrame::Keep(const Drawn& next) {
  dot_columns_ = next_columns_;
  painted_ = next.painted();
  // The lists' dots of the frame shown before stay where they are; those of
  // next move to the copy.
  KeepRecord(next);
  if (!after_.empty()) after_ = dots_[current_];
  valid_ = next.complete;
}

ListedDots ListedDotsOf(const ShownFrame& shown, const Drawn& next) {
  const std::span<const std::uint32_t> after = shown.after_dots();
  if (!after.empty()) {
    const std::size_t painted = std::min(next.painted(), after.size());
    return {shown.before_dots(), after.first(painted), after.subspan(painted)};
  }
  // The same dots as before, or none: those in the pixels are as shown,
  // and those not are written again where a span may have gone under them.
  return {shown.before_dots(), {}, shown.spans().empty() ? std::span<const std::uint32_t>{} : next.dots_over()};
}

void ShownFrame::ShowBlank() {
  // As if a frame that drew nothing had been taken. An empty Drawn reads
  // as incomplete, which leaves the display unknown; it is known: black.
  Take(Drawn{});
  valid_ = true;
}

void ShownFrame::KeepRecord(const Drawn& next) {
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
