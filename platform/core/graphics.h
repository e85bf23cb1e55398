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

// The largest whole scale, at least 1, at which the frame fits w x h pixels:
// for a display that chooses its size or fits the frame into its own.
constexpr int WholeScale(int w, int h) {
  const int k = w / kScreenWidth < h / kScreenHeight ? w / kScreenWidth : h / kScreenHeight;
  return k > 1 ? k : 1;
}

// The screen: 640x480 palette indices, written by the drawing calls as they
// draw, and the state the backends read.
class Screen {
 public:
  using Pixels = std::array<std::uint8_t, kScreenWidth * kScreenHeight>;

  const Pixels& pixels() const { return pixels_; }
  bool is_open() const { return open_; }
  // Changes whenever a pixel may have changed, so a backend can skip
  // presenting a frame it already showed.
  std::uint64_t generation() const { return generation_; }
  // Holds every pixel drawn in a colour other than black since the last
  // ClearDevice: outside it the screen is black. Kept by the drawing calls
  // as they write, so that the clear and a change finder need look only
  // inside it.
  Box drawn() const { return drawn_; }

 private:
  friend struct ScreenAccess;

  Pixels pixels_{};
  bool open_ = false;
  std::uint64_t generation_ = 0;
  Box drawn_{};
};

// The one screen.
const Screen& CurrentScreen();

// Watches the drawing calls, for recorders that read labels as text or count
// dots.
class DrawObserver {
 public:
  virtual ~DrawObserver() = default;
  // ClearDevice ran.
  virtual void OnClear() = 0;
  // OutTextXY was called, whether or not any character fitted.
  virtual void OnText(int x, int y, std::string_view cp866) = 0;
  // PutPixel was called, on the screen or off it.
  virtual void OnPixel(int x, int y, int colour) = 0;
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
// Same guard as ClearDevice.
void PutPixel(std::int16_t x, std::int16_t y, std::int16_t colour);

// Closes the screen; later drawing calls meet the guard.
void CloseGraph();

}  // namespace xyscope
