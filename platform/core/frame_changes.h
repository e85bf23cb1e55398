// Where the next frame differs from the one a backend shows, found from what
// each frame drew (the screen's record of dots and character cells), not by
// comparing whole screens. Every front end presents through it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/graphics.h"

namespace xyscope {

// What one frame drew: its pixels (kScreenWidth x kScreenHeight palette
// indices), and the places where they may be other than black. Outside the
// dots and cells the frame is black.
struct Drawn {
  const std::uint8_t* pixels = nullptr;
  std::span<const std::uint32_t> dots;  // as PackDot packs them
  std::span<const Box> cells;
  // False when the frame drew more than its record holds: then only a whole
  // write is sure to show it.
  bool complete = false;
  // Per band, the columns of the dots (kBands of them; when there are not
  // that many, ShownFrame works them out from the dots).
  std::span<const BandColumns> dot_columns;
  // The dots from this one on are not in pixels: the frame has each of them
  // over the pixels and over the dots before it (see DrawnUnderDots).
  static constexpr std::size_t kAllPainted = ~std::size_t{0};
  std::size_t unpainted = kAllPainted;

  // How many of the dots are in pixels, and those that are not.
  std::size_t painted() const { return std::min(unpainted, dots.size()); }
  std::span<const std::uint32_t> dots_over() const { return dots.subspan(painted()); }
};

// The screen's frame as drawn so far.
Drawn DrawnOf(const Screen& screen);

// The same frame, but with the pixels as the screen keeps them, which lack
// the dots it has not written yet (Screen::pixels_under_dots): for a
// backend that takes their colours from the record (see ForEachListed), so
// that the screen never writes them.
Drawn DrawnUnderDots(const Screen& screen);

// The columns per band of these dots, as the screen keeps them while it
// draws: for a frame put together some other way.
std::array<BandColumns, kBands> DotColumnsOf(std::span<const std::uint32_t> dots);

// Pixels [x, x + w) of row y.
struct Span {
  int x;
  int y;
  int w;
};

// Keeps what a display shows, as the record of the frame last taken, and
// works out what to write so that it shows the next one.
class ShownFrame {
 public:
  // The display's contents are unknown: the next Take writes everything.
  void Invalidate() { valid_ = false; }
  // The display shows a black frame that drew nothing (a new canvas, say):
  // the next Take writes only what that frame drew.
  void ShowBlank();

  // Takes `next` as shown. Returns true when only these need writing from
  // next.pixels: the dots of the frame shown before (before_dots()), those
  // of next (after_dots(); both are empty when the two frames have the same
  // dots in the same colours and order), and the spans. Every pixel where
  // next differs from the frame shown before is one of them, and all of
  // them lie in boxes(). Of the character cells, only the groups of eight
  // pixels that changed are spans; dots are fewer than their comparisons
  // would cost. Returns false when all of the frame must be written
  // (nothing shown yet, Invalidate, or a frame whose record is not
  // complete); the lists are then empty.
  bool Take(const Drawn& next);

  // Take in two steps, for a backend that writes the changes before it
  // takes the time to keep a copy of next's record: Compare gives the same
  // answer and lists as Take (the after_dots are next's own until Keep),
  // and leaves the frame shown as it was; Keep then takes next, which must
  // be the frame last compared and still as it was, as shown. The lists
  // stay as they are.
  bool Compare(const Drawn& next);
  void Keep(const Drawn& next);

  std::span<const std::uint32_t> before_dots() const { return before_; }
  std::span<const std::uint32_t> after_dots() const { return after_; }
  const std::vector<Span>& spans() const { return spans_; }
  // Do not overlap; at most one per band of rows (kBandRows), all of its rows.
  const std::vector<Box>& boxes() const { return boxes_; }

 private:
  void AddRows(const Box& b);
  struct Band {
    int left;
    int right;
  };
  void KeepRecord(const Drawn& next);

  bool valid_ = false;
  // The dots of the frame shown, and of the one before it.
  std::vector<std::uint32_t> dots_[2];
  int current_ = 0;
  // The lists' dots: of the frame shown before, and of the one compared.
  std::span<const std::uint32_t> before_;
  std::span<const std::uint32_t> after_;
  // The columns of the frame compared, per band.
  std::array<BandColumns, kBands> next_columns_{};
  std::vector<Box> cells_;
  std::vector<std::size_t> cell_at_;  // where each cell's pixels start
  std::vector<bool> matched_;
  // The pixels of the cells, box after box, row after row.
  std::vector<std::uint8_t> cell_pixels_;
  std::vector<Span> spans_;
  std::vector<Box> boxes_;
  // Per band, the columns it changes in; inside out while empty.
  std::vector<Band> bands_;
  // The columns of the shown frame's dots, per band.
  std::array<BandColumns, kBands> dot_columns_{};
  // How many of the shown frame's dots are in its pixels.
  std::size_t painted_ = 0;
};

// The dots that the frame compared last lists (ShownFrame::Compare, or
// Take, returned true), as a display writes them to show next: before and
// in_pixels in next's colour in its pixels, then, after everything else,
// over in the colours of next's record.
struct ListedDots {
  std::span<const std::uint32_t> before;     // of the frame shown before
  std::span<const std::uint32_t> in_pixels;  // next's, in its pixels
  std::span<const std::uint32_t> over;       // next's, not in its pixels
};
ListedDots ListedDotsOf(const ShownFrame& shown, const Drawn& next);

// Calls write(at, colour) for each pixel, by its place in the screen's
// pixels, that the frame compared last lists (ShownFrame::Compare, or Take,
// returned true), with next's colour there: so that a display that showed
// the frame before shows next once they are written. A pixel may come more
// than once; the last has the right colour.
template <typename Write>
void ForEachListed(const ShownFrame& shown, const Drawn& next, Write write) {
  const std::uint8_t* pixels = next.pixels;
  const ListedDots dots = ListedDotsOf(shown, next);
  for (const std::uint32_t d : dots.before) write(DotIndex(d), pixels[DotIndex(d)]);
  for (const Span& s : shown.spans()) {
    const auto at = static_cast<std::size_t>(s.y * kScreenWidth + s.x);
    for (std::size_t i = 0; i < static_cast<std::size_t>(s.w); ++i) write(at + i, pixels[at + i]);
  }
  for (const std::uint32_t d : dots.in_pixels) write(DotIndex(d), pixels[DotIndex(d)]);
  for (const std::uint32_t d : dots.over) write(DotIndex(d), DotColour(d));
}

}  // namespace xyscope
