// The graphics layer's drawing operations on the in-memory screen.
#include "platform/core/graphics.h"

#include <algorithm>
#include <bit>

#include "platform/core/backend.h"
#include "platform/core/console.h"
#include "platform/core/font8x8.h"

namespace xyscope {

struct ScreenAccess {
  static Screen::Pixels& pixels(Screen& s) { return s.pixels_; }
  static void set_open(Screen& s, bool open) { s.open_ = open; }
  // A pixel may have changed; a pixel in colour is taken into the box.
  static void touch(Screen& s, const Box& inked) {
    ++s.generation_;
    s.drawn_ = Union(s.drawn_, inked);
  }
  static void forget_drawn(Screen& s) {
    ++s.generation_;
    s.drawn_ = Box{};
  }
};

namespace {

Screen g_screen;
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

}  // namespace

const Screen& CurrentScreen() { return g_screen; }

void SetDrawObserver(DrawObserver* observer) { g_observer = observer; }

void RemoveDrawObserver(const DrawObserver* observer) {
  if (g_observer == observer) g_observer = nullptr;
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
  ScreenAccess::set_open(g_screen, true);
  ClearDevice();
}

void ClearDevice() {
  Guard();
  // Outside the rows drawn in since the last clear the screen is black
  // already; the rest of its memory is never touched.
  auto& px = ScreenAccess::pixels(g_screen);
  const Box drawn = g_screen.drawn();
  std::fill(px.begin() + drawn.top * kScreenWidth, px.begin() + drawn.bottom * kScreenWidth, kBlack);
  ScreenAccess::forget_drawn(g_screen);
  if (g_observer) g_observer->OnClear();
}

void OutTextXY(std::int16_t x, std::int16_t y, std::string_view text) {
  Guard();
  if (g_observer) g_observer->OnText(x, y, text);
  if (y < 0 || y + 8 > kScreenHeight) return;
  // Only characters that fit wholly on the screen are drawn.
  auto& px = ScreenAccess::pixels(g_screen);
  Box cells{kScreenWidth, y, 0, y + 8};
  int left = x;
  for (const char c : text) {
    if (left >= kScreenWidth) break;
    if (left >= 0 && left + 8 <= kScreenWidth) {
      const auto& glyph = kFont8x8[static_cast<std::uint8_t>(c)];
      for (int row = 0; row < 8; ++row) {
        std::uint8_t* out = &px[static_cast<std::size_t>((y + row) * kScreenWidth + left)];
        // Bit 7 is the glyph's left column; only the set bits are visited.
        for (unsigned bits = glyph[static_cast<std::size_t>(row)]; bits != 0; bits &= bits - 1) {
          out[7 - std::countr_zero(bits)] = g_colour;
        }
      }
      cells.left = std::min(cells.left, left);
      cells.right = left + 8;
    }
    left += 8;
  }
  ScreenAccess::touch(g_screen, g_colour == kBlack ? Box{} : cells);
}

void PutPixel(std::int16_t x, std::int16_t y, std::int16_t colour) {
  Guard();
  if (g_observer) g_observer->OnPixel(x, y, colour);
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
  const auto index = static_cast<std::uint8_t>(colour & 0x0F);
  ScreenAccess::pixels(g_screen)[static_cast<std::size_t>(y * kScreenWidth + x)] = index;
  ScreenAccess::touch(g_screen, index == kBlack ? Box{} : Box{x, y, x + 1, y + 1});
}

void CloseGraph() {
  if (!g_screen.is_open()) return;
  ScreenAccess::set_open(g_screen, false);
  CurrentBackend().CloseScreen();
}

}  // namespace xyscope
