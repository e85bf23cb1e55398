// The graphics layer's drawing operations on the in-memory screen.
#include "platform/core/graphics.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/core/backend.h"
#include "platform/core/console.h"
#include "platform/core/font8x8.h"

namespace xyscope {

struct ScreenAccess {
  static Screen::Pixels& pixels(Screen& s) { return s.pixels_; }
  // Before a call writes pixels other than by recording a dot: every dot
  // recorded before it goes in first, so that the call is drawn over them.
  static Screen::Pixels& pixels_for_writing(Screen& s) {
    s.PaintDots();
    return s.pixels_;
  }
  static void touch(Screen& s) { ++s.generation_; }
  static void set_open(Screen& s, bool open, bool watched) {
    s.open_ = open;
    s.room_ = open && !watched ? Screen::kMaxDots : 0;
  }
  static void grow(Screen& s, const Box& b) { s.box_ = Union(s.box_, b); }
  // One pixel on the screen; x and y are inside it.
  static void plot(Screen& s, int x, int y, std::uint8_t index) {
    const auto at = static_cast<std::uint32_t>(y * kScreenWidth + x);
    Screen::Pixels& px = pixels_for_writing(s);
    // A black dot changes the frame only where it puts out colour; it is
    // kept then, so that two frames with the same record have the same
    // pixels.
    const bool kept = index != kBlack || px[at] != kBlack;
    px[at] = index;
    if (kept && s.dot_count_ < Screen::kMaxDots) {
      s.dots_[static_cast<std::size_t>(s.dot_count_++)] = PackDot(x, y, index);
      s.painted_ = s.dot_count_;
      s.columns_[static_cast<std::size_t>(y / kBandRows)].Add(x);
      return;
    }
    if (kept) s.overflow_ = true;
    if (index != kBlack) grow(s, Box{x, y, x + 1, y + 1});
    touch(s);
  }
  static void add_cells(Screen& s, const Box& cells) {
    grow(s, cells);
    if (s.cell_count_ < Screen::kMaxCells) s.cells_[static_cast<std::size_t>(s.cell_count_)] = cells;
    if (s.cell_count_ <= Screen::kMaxCells) ++s.cell_count_;
  }
  // After a clear: nothing drawn, and a generation no earlier frame had.
  static void forget_drawn(Screen& s) {
    s.generation_ += static_cast<std::uint64_t>(s.dot_count_) + 1;
    s.dot_count_ = 0;
    s.painted_ = 0;
    s.cell_count_ = 0;
    s.overflow_ = false;
    s.box_ = Box{};
    s.columns_ = {};
  }
};

Box Screen::ink() const {
  Box b = box_.empty() ? Box{kScreenWidth, kScreenHeight, 0, 0} : box_;
  for (int i = 0; i < dot_count_; ++i) {
    if (DotColour(dots_[static_cast<std::size_t>(i)]) == kBlack) continue;
    const int x = DotX(dots_[static_cast<std::size_t>(i)]);
    const int y = DotY(dots_[static_cast<std::size_t>(i)]);
    b.left = std::min(b.left, x);
    b.top = std::min(b.top, y);
    b.right = std::max(b.right, x + 1);
    b.bottom = std::max(b.bottom, y + 1);
  }
  return b.empty() ? Box{} : b;
}

namespace {

Screen& g_screen = graphics_internal::screen;
DrawObserver* g_observer = nullptr;
std::uint8_t g_colour = kWhite;
// Why the last InitGraph failed, shown after the guard message.
std::string g_open_failure;

constexpr std::string_view kNotInitialized = "BGI Error: Graphics not initialized (use InitGraph)";

// Every drawing call checks that the screen is open before it draws.
void Guard() {
  if (g_screen.is_open()) return;
  WriteLine(kNotInitialized);
  if (!g_open_failure.empty()) CurrentBackend().WriteDiagnostic(g_open_failure);
  Halt(1);
}

// Whether an observer must see each PutPixel, so that none goes straight in.
bool PixelsWatched() { return g_observer != nullptr && g_observer->WatchesPixels(); }

}  // namespace

const Screen& CurrentScreen() { return g_screen; }

void SetDrawObserver(DrawObserver* observer) {
  g_observer = observer;
  ScreenAccess::set_open(g_screen, g_screen.is_open(), PixelsWatched());
}

void RemoveDrawObserver(const DrawObserver* observer) {
  if (g_observer == observer) SetDrawObserver(nullptr);
}

void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view /*driver_path*/) {
  // The driver path only matters to a layer that loads drivers from disk;
  // this one has its single VGA driver built in.
  if (driver != kDetect && driver != kVga) {
    driver = kGraphNotDetected;
    return;
  }
  // A second InitGraph keeps the window and only resets the drawing colour.
  if (!g_screen.is_open()) {
    g_open_failure = CurrentBackend().OpenScreen();
    if (!g_open_failure.empty()) {
      driver = kGraphNotDetected;
      return;
    }
  }
  driver = kVga;
  mode = kVgaHi;
  g_colour = kWhite;
  ScreenAccess::set_open(g_screen, true, PixelsWatched());
  ClearDevice();
}

void ClearDevice() {
  Guard();
  auto& px = ScreenAccess::pixels(g_screen);
  // Only what was drawn since the last clear can be other than black, and
  // of the dots, only those written into the pixels.
  if (g_screen.complete()) {
    const std::uint32_t* dots = g_screen.dots();
    // The count is read once: the stores are bytes, which the compiler must
    // otherwise take to change it.
    const int count = g_screen.painted();
    int i = 0;
    for (; i + 4 <= count; i += 4) {  // four at a time, as in the present
      px[DotIndex(dots[i])] = kBlack;
      px[DotIndex(dots[i + 1])] = kBlack;
      px[DotIndex(dots[i + 2])] = kBlack;
      px[DotIndex(dots[i + 3])] = kBlack;
    }
    for (; i < count; ++i) px[DotIndex(dots[i])] = kBlack;
    const Box* cells = g_screen.cells();
    for (int i = 0; i < g_screen.cell_count(); ++i) {
      const Box& c = cells[i];
      for (int y = c.top; y < c.bottom; ++y) {
        std::uint8_t* row = &px[static_cast<std::size_t>(y * kScreenWidth)];
        std::fill(row + c.left, row + c.right, kBlack);
      }
    }
  } else {
    const Box ink = g_screen.ink();
    if (!ink.empty()) {
      std::fill(px.begin() + ink.top * kScreenWidth, px.begin() + ink.bottom * kScreenWidth, kBlack);
    }
  }
  ScreenAccess::forget_drawn(g_screen);
  ScreenAccess::touch(g_screen);
  if (g_observer) g_observer->OnClear();
}

namespace {

// The eight pixels a glyph row byte covers, as a 64-bit mask in memory
// order: byte j is 0xFF where column j is set (bit 7 - j). A row of a
// character is then one load, one blend and one store. Computed rather than
// looked up, so that no 2 KB table of all 256 is carried (the page's module
// included): every byte a copy of bits, of which byte j keeps bit 7 - j;
// adding 0x7F sets a byte's top bit just where its bit was kept, and that
// bit becomes the byte's 0xFF.
constexpr std::uint64_t RowMask(std::uint8_t bits) {
  constexpr std::uint64_t kColumnBits =
      std::endian::native == std::endian::little ? 0x0102040810204080ull : 0x8040201008040201ull;
  const std::uint64_t kept = (bits * 0x0101010101010101ull) & kColumnBits;
  return (((kept + 0x7F7F7F7F7F7F7F7Full) & 0x8080808080808080ull) >> 7) * 0xFFu;
}

// Each mask against the pixels set one column at a time.
static_assert([] {
  for (unsigned bits = 0; bits < 256; ++bits) {
    std::uint64_t mask = 0;
    for (unsigned j = 0; j < 8; ++j) {
      const unsigned shift = std::endian::native == std::endian::little ? 8 * j : 8 * (7 - j);
      if ((bits >> (7 - j)) & 1) mask |= std::uint64_t{0xFF} << shift;
    }
    if (RowMask(static_cast<std::uint8_t>(bits)) != mask) return false;
  }
  return true;
}());

}  // namespace

void OutTextXY(std::int16_t x, std::int16_t y, std::string_view text) {
  Guard();
  if (g_observer) g_observer->OnText(x, y, text);
  if (y < 0 || y + 8 > kScreenHeight) return;
  // The characters that fit wholly: [first, last) of text, from column left.
  std::size_t first = 0;
  int left = x;
  while (first < text.size() && left < 0) {
    ++first;
    left += 8;
  }
  const std::size_t fit = left < kScreenWidth ? static_cast<std::size_t>((kScreenWidth - left) / 8) : 0;
  const std::size_t last = first + std::min(fit, text.size() - first);
  if (last > first) {
    auto& px = ScreenAccess::pixels_for_writing(g_screen);
    const std::uint64_t ink = 0x0101010101010101ull * g_colour;
    std::uint8_t* out = &px[static_cast<std::size_t>(y * kScreenWidth + left)];
    for (std::size_t i = first; i < last; ++i, out += 8) {
      const std::uint8_t* glyph = kFont8x8[static_cast<std::uint8_t>(text[i])].data();
      std::uint64_t rows;
      std::memcpy(&rows, glyph, 8);
      if (rows == 0) continue;  // a blank, such as the space
      for (int row = 0; row < 8; ++row) {
        const std::uint8_t bits = glyph[row];
        if (bits == 0) continue;
        std::uint8_t* at = out + row * kScreenWidth;
        const std::uint64_t mask = RowMask(bits);
        std::uint64_t pixels;
        std::memcpy(&pixels, at, 8);
        pixels = (pixels & ~mask) | (ink & mask);
        std::memcpy(at, &pixels, 8);
      }
    }
    // The cells written, whether or not their glyphs have ink.
    const Box drawn{left, y, left + static_cast<int>(last - first) * 8, y + 8};
    if (g_colour != kBlack) ScreenAccess::add_cells(g_screen, drawn);
  }
  ScreenAccess::touch(g_screen);
}

void graphics_internal::PutPixelChecked(std::int16_t x, std::int16_t y, std::int16_t colour) {
  Guard();
  if (PixelsWatched()) g_observer->OnPixel(x, y, colour);
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
  ScreenAccess::plot(g_screen, x, y, static_cast<std::uint8_t>(colour & 0x0F));
}

void CloseGraph() {
  if (!g_screen.is_open()) return;
  ScreenAccess::set_open(g_screen, false, PixelsWatched());
  CurrentBackend().CloseScreen();
}

}  // namespace xyscope
