// The graphics layer's drawing operations on the in-memory screen.
#include "platform/graphics.h"

#include <algorithm>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/font8x8.h"

namespace xyscope {

struct ScreenAccess {
  static Screen::Pixels& pixels(Screen& s) { return s.pixels_; }
  static bool& open(Screen& s) { return s.open_; }
  static void touch(Screen& s) { ++s.generation_; }
  static Box& ink(Screen& s) { return s.ink_; }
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
  // A second InitGraph keeps the window and only resets the drawing state.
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
  ScreenAccess::open(g_screen) = true;
  ClearDevice();
}

void ClearDevice() {
  Guard();
  auto& px = ScreenAccess::pixels(g_screen);
  std::fill(px.begin(), px.end(), kBlack);
  ScreenAccess::ink(g_screen) = Box{kScreenWidth, kScreenHeight, 0, 0};
  ScreenAccess::touch(g_screen);
  if (g_observer) g_observer->OnClear();
}

void OutTextXY(std::int16_t x, std::int16_t y, std::string_view text) {
  Guard();
  if (g_observer) g_observer->OnText(x, y, text);
  if (y < 0 || y + 8 > kScreenHeight) return;
  auto& px = ScreenAccess::pixels(g_screen);
  int left = x;
  Box drawn{kScreenWidth, y, 0, y + 8};  // the cells drawn, whether or not their glyphs have ink
  for (char c : text) {
    if (left >= kScreenWidth) break;
    if (left >= 0 && left + 8 <= kScreenWidth) {
      drawn.left = std::min(drawn.left, left);
      drawn.right = left + 8;
      const Glyph& glyph = kFont8x8[static_cast<std::uint8_t>(c)];
      std::uint8_t* row_start = &px[static_cast<std::size_t>(y * kScreenWidth + left)];
      for (std::uint8_t bits : glyph) {
        for (int col = 0; bits != 0; ++col, bits = static_cast<std::uint8_t>(bits << 1)) {
          if (bits & 0x80) row_start[col] = g_colour;
        }
        row_start += kScreenWidth;
      }
    }
    left += 8;
  }
  if (g_colour != kBlack && !drawn.empty()) {
    Box& ink = ScreenAccess::ink(g_screen);
    ink.left = std::min(ink.left, drawn.left);
    ink.top = std::min(ink.top, drawn.top);
    ink.right = std::max(ink.right, drawn.right);
    ink.bottom = std::max(ink.bottom, drawn.bottom);
  }
  ScreenAccess::touch(g_screen);
}

void PutPixel(std::int16_t x, std::int16_t y, std::int16_t colour) {
  Guard();
  if (g_observer) g_observer->OnPixel(x, y, colour);
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
  const auto index = static_cast<std::uint8_t>(colour & 0x0F);
  ScreenAccess::pixels(g_screen)[static_cast<std::size_t>(y * kScreenWidth + x)] = index;
  if (index != kBlack) {
    Box& ink = ScreenAccess::ink(g_screen);
    ink.left = std::min<int>(ink.left, x);
    ink.top = std::min<int>(ink.top, y);
    ink.right = std::max(ink.right, x + 1);
    ink.bottom = std::max(ink.bottom, y + 1);
  }
  ScreenAccess::touch(g_screen);
}

void CloseGraph() {
  if (!g_screen.is_open()) return;
  ScreenAccess::open(g_screen) = false;
  CurrentBackend().CloseScreen();
}

}  // namespace xyscope
