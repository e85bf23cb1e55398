// The graphics layer: a 640x480 screen of 16-colour palette indices and the
// calls the oscilloscope draws with (InitGraph, ClearDevice, OutTextXY,
// PutPixel, CloseGraph). Every call here works on the in-memory screen; the
// backend only shows it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace xyscope {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// Driver and mode numbers as InitGraph reports them.
inline constexpr std::int16_t kDetect = 0;
inline constexpr std::int16_t kVga = 9;
inline constexpr std::int16_t kVgaHi = 2;
inline constexpr std::int16_t kGraphNotDetected = -2;

// The standard 16-colour palette, as 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

inline constexpr std::uint8_t kBlack = 0;
inline constexpr std::uint8_t kLightGreen = 10;
inline constexpr std::uint8_t kWhite = 15;

// A rectangle of screen pixels, right and bottom exclusive.
struct Box {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  constexpr bool empty() const { return right <= left || bottom <= top; }
  friend bool operator==(const Box&, const Box&) = default;
};

// The smallest box holding both; an empty box adds nothing.
constexpr Box Union(const Box& a, const Box& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return Box{a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top, a.right > b.right ? a.right : b.right,
             a.bottom > b.bottom ? a.bottom : b.bottom};
}

// A dot as the screen's record keeps it: its place in Screen::pixels()
// (y * kScreenWidth + x) in bits 0-18, its colour in bits 20-23. The place
// is what clearing and converting a dot need first, so it is kept whole.
// Two records with the same dots in the same order are the same numbers.
constexpr std::uint32_t PackDot(int x, int y, int colour) {
  return static_cast<std::uint32_t>(y * kScreenWidth + x) | static_cast<std::uint32_t>(colour) << 20;
}
// Where the dot is in Screen::pixels().
constexpr std::size_t DotIndex(std::uint32_t dot) { return dot & 0x7FFFFu; }
constexpr int DotY(std::uint32_t dot) { return static_cast<int>((dot & 0x7FFFFu) / unsigned{kScreenWidth}); }
constexpr int DotX(std::uint32_t dot) { return static_cast<int>((dot & 0x7FFFFu) % unsigned{kScreenWidth}); }
constexpr std::uint8_t DotColour(std::uint32_t dot) { return static_cast<std::uint8_t>(dot >> 20 & 0x0Fu); }
static_assert(kScreenWidth * kScreenHeight <= 0x80000, "a dot's place fits its bits");

// The rows of the screen in bands of kBandRows, for a backend that shows a
// frame's dots in one box per band, so that the boxes follow a figure's
// outline rather than its whole extent.
inline constexpr int kBandRows = 32;
inline constexpr int kBands = (kScreenHeight + kBandRows - 1) / kBandRows;

// The columns a frame's dots take in one band: [left(), right), or none. Kept
// as two maxima, so that all zero is a band without dots.
struct BandColumns {
  int right = 0;
  int reach = 0;  // kScreenWidth - left()
  constexpr int left() const { return kScreenWidth - reach; }
  constexpr bool empty() const { return right == 0; }
  // Takes column x in.
  constexpr void Add(int x) {
    right = x + 1 > right ? x + 1 : right;
    reach = kScreenWidth - x > reach ? kScreenWidth - x : reach;
  }
  friend bool operator==(const BandColumns&, const BandColumns&) = default;
};

// The screen contents and state the backends read.
class Screen {
 public:
  using Pixels = std::array<std::uint8_t, kScreenWidth * kScreenHeight>;

  // Every pixel of the frame as drawn so far.
  const Pixels& pixels() const {
    PaintDots();
    return pixels_;
  }
  std::uint8_t at(int x, int y) const { return pixels()[static_cast<std::size_t>(y * kScreenWidth + x)]; }
  // The pixels as drawn so far, but for the record's dots from painted() on,
  // which are not written yet: they lie over these pixels, each over those
  // before it. For a backend that takes those dots' colours from the record,
  // so that no dot of a frame is written here, nor cleared at the next.
  const Pixels& pixels_under_dots() const { return pixels_; }
  int painted() const { return painted_; }
  bool is_open() const { return open_; }
  // Changes whenever a pixel may have changed, so a backend can skip
  // presenting a frame it already showed. Each dot kept below counts one.
  std::uint64_t generation() const { return generation_ + static_cast<std::uint64_t>(dot_count_); }
  // Holds every pixel drawn in a colour other than black since the last
  // ClearDevice: outside it the screen is black. Worked out from the record
  // below, dot by dot, so it is for the clear of a frame beyond its record
  // and for tests; a backend finds changes from the record itself.
  Box ink() const;

  // What was drawn in a colour other than black since the last ClearDevice,
  // as the drawing calls made it: the pixels PutPixel set and the character
  // cells OutTextXY wrote, and the pixels PutPixel put out in black. Every
  // non-black pixel lies on one of them, and two frames with the same
  // record have the same pixels, unless a frame drew more than is kept here
  // (complete() is then false, and only the box above holds).
  static constexpr int kMaxDots = 2048;
  static constexpr int kMaxCells = 16;
  bool complete() const { return !overflow_ && cell_count_ <= kMaxCells; }
  // Packed as PackDot does, in drawing order, repeats kept.
  const std::uint32_t* dots() const { return dots_.data(); }
  int dot_count() const { return dot_count_; }
  // Per band, the columns of the dots kept in the record.
  const std::array<BandColumns, kBands>& dot_columns() const { return columns_; }
  // The runs of character cells, one per OutTextXY call that wrote any.
  const Box* cells() const { return cells_.data(); }
  int cell_count() const { return cell_count_ < kMaxCells ? cell_count_ : kMaxCells; }

 private:
  friend struct ScreenAccess;
  friend void PutPixel(std::int16_t x, std::int16_t y, std::int16_t colour);

  // Writes the record's dots from painted_ on into pixels_. A dot that
  // PutPixel records is written only here: when the pixels are read, or
  // before any other call writes them, so that the later call is drawn over
  // it. The frame is the same either way; only when its dot pixels are
  // written changes, and so pixels() may write while it reads.
  void PaintDots() const {
    for (; painted_ < dot_count_; ++painted_) {
      const std::uint32_t d = dots_[static_cast<std::size_t>(painted_)];
      pixels_[DotIndex(d)] = DotColour(d);
    }
  }

  mutable Pixels pixels_{};
  // How many of the record's dots pixels_ holds; the rest lie over it.
  mutable int painted_ = 0;
  // How many dots PutPixel may record straight into the screen: kMaxDots
  // while the screen is open and unwatched, else none.
  int room_ = 0;
  bool open_ = false;
  // A dot in colour found no room among dots_.
  bool overflow_ = false;
  int dot_count_ = 0;
  int cell_count_ = 0;
  std::uint64_t generation_ = 0;
  // The box of what is drawn other than through dots_ (text cells, dots past
  // kMaxDots). The dots' part is worked out when asked for. Every member
  // starts as zero, so that the screen takes no room in the program file
  // and no memory where nothing is drawn.
  Box box_{};
  std::array<std::uint32_t, kMaxDots> dots_{};
  std::array<BandColumns, kBands> columns_{};
  std::array<Box, kMaxCells> cells_{};
};

namespace graphics_internal {
// The one screen; only the drawing calls write it.
inline Screen screen;
// PutPixel's checked path: the guard, the observer, clipping.
void PutPixelChecked(std::int16_t x, std::int16_t y, std::int16_t colour);
}  // namespace graphics_internal

// The one screen.
const Screen& CurrentScreen();

// Watches the drawing calls, for recorders that read labels as text or count
// dots. The screen keeps only where it drew, not the calls, so a frame costs
// no more than its pixels and their places when nobody watches.
class DrawObserver {
 public:
  virtual ~DrawObserver() = default;
  // ClearDevice ran.
  virtual void OnClear() = 0;
  // OutTextXY was called, whether or not any character fitted.
  virtual void OnText(int x, int y, std::string_view cp866) = 0;
  // PutPixel was called, on the screen or off it; only where the observer
  // watches pixels.
  virtual void OnPixel(int x, int y, int colour) = 0;
  // False for an observer that reads only clears and text: the dots then go
  // straight into the screen, as when nobody watches.
  virtual bool WatchesPixels() const { return true; }
};

// Installs the observer of every later drawing call; nullptr removes it.
void SetDrawObserver(DrawObserver* observer);

// Removes observer if it is the installed one, as an observer that goes away
// must.
void RemoveDrawObserver(const DrawObserver* observer);

// Opens the screen. With driver = kDetect it detects VGA and sets driver to
// kVga and mode to kVgaHi; if the backend cannot open a screen, driver
// becomes kGraphNotDetected and the screen stays closed. The drawing colour
// returns to 15; the 8x8 font and the black background are the only ones.
void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view driver_path);

// Fills the whole screen with the background colour.
// Guard: on a closed screen, writes "BGI Error: Graphics not initialized
// (use InitGraph)" on the console and ends the process with exit code 1.
void ClearDevice();

// Writes CP866 text in the 8x8 font, the top-left corner of the first cell at
// (x, y), in the drawing colour over a transparent background. Characters
// that do not fit wholly on the screen are dropped. Same guard as ClearDevice.
void OutTextXY(std::int16_t x, std::int16_t y, std::string_view text);

// Sets one pixel to colour (0..15); pixels off the screen are dropped.
// Same guard as ClearDevice. Inline, as a frame of dots calls it hundreds
// of times: a pixel on an open, unwatched screen is recorded here, and
// written into the pixels only when something needs them (see
// Screen::PaintDots).
inline void PutPixel(std::int16_t x, std::int16_t y, std::int16_t colour) {
  Screen& s = graphics_internal::screen;
  const int n = s.dot_count_;
  // room_ is 0 unless the screen is open and unwatched, so one comparison
  // covers that and the record's room.
  if (static_cast<unsigned>(x) < unsigned{kScreenWidth} && static_cast<unsigned>(y) < unsigned{kScreenHeight} &&
      (colour & 0x0F) != 0 && n < s.room_) {
    s.dots_[static_cast<std::size_t>(n)] = PackDot(x, y, colour & 0x0F);
    s.dot_count_ = n + 1;
    s.columns_[static_cast<unsigned>(y) / unsigned{kBandRows}].Add(x);
    return;
  }
  graphics_internal::PutPixelChecked(x, y, colour);
}

// Closes the screen; later drawing calls meet the guard.
void CloseGraph();

}  // namespace xyscope
