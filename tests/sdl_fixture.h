// Shared helpers of the SDL tests: a real DesktopBackend on SDL's dummy video
// driver (a real window surface, no display), key events pushed the way SDL
// delivers them, and the surface a frame must give, worked out here from
// the palette and the fit.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/graphics.h"
#include "platform/core/pc_keys.h"
#include "platform/desktop/desktop_backend.h"
#include "platform/sdl/sdl_window.h"
#include "src/oscilloscope.h"

namespace xyscope::sdl::testing {

inline constexpr SignalSettingsRecord kDefaults{100, 100, 1, 1, 0.0, 0.0};

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Where the picture goes in a w x h window: the largest whole scale that
// fits, else the largest rectangle of 4:3, centred.
inline SDL_Rect PictureIn(int w, int h) {
  const int k = std::min(w / kScreenWidth, h / kScreenHeight);
  int dw = kScreenWidth * k, dh = kScreenHeight * k;
  if (k == 0) {
    if (w * 3 <= h * 4) {
      dw = w;
      dh = w * 3 / 4;
    } else {
      dh = h;
      dw = h * 4 / 3;
    }
  }
  return SDL_Rect{(w - dw) / 2, (h - dh) / 2, dw, dh};
}

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// What a w x h surface of `format` must hold for the frame: each pixel the
// palette colour of the frame pixel under it, black around the picture.
// Built as ARGB8888 and converted to the format by SDL itself.
inline SurfacePtr ExpectedSurface(const std::uint8_t* frame, int w, int h, Uint32 format) {
  SurfacePtr argb(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888), SDL_FreeSurface);
  EXPECT_TRUE(argb) << SDL_GetError();
  const SDL_Rect p = PictureIn(w, h);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < w; ++x) {
      std::uint32_t rgb = 0;
      if (x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h) {
        const long sx = static_cast<long>(x - p.x) * kScreenWidth / p.w;
        const long sy = static_cast<long>(y - p.y) * kScreenHeight / p.h;
        rgb = kPalette[frame[sy * kScreenWidth + sx]];
      }
      row[x] = 0xFF000000u | rgb;
    }
  }
  SurfacePtr out(SDL_ConvertSurfaceFormat(argb.get(), format, 0), SDL_FreeSurface);
  EXPECT_TRUE(out) << SDL_GetError();
  return out;
}

// Where two surfaces of one size and format differ, or "" when they agree.
inline std::string SurfaceDifference(const SDL_Surface* actual, const SDL_Surface* expected) {
  if (actual->w != expected->w || actual->h != expected->h) {
    return "sizes differ: " + std::to_string(actual->w) + "x" + std::to_string(actual->h) + " against " +
           std::to_string(expected->w) + "x" + std::to_string(expected->h);
  }
  const int bpp = actual->format->BytesPerPixel;
  int count = 0;
  std::string first;
  for (int y = 0; y < actual->h; ++y) {
    const auto* a = static_cast<const std::uint8_t*>(actual->pixels) + y * actual->pitch;
    const auto* e = static_cast<const std::uint8_t*>(expected->pixels) + y * expected->pitch;
    if (std::memcmp(a, e, static_cast<std::size_t>(actual->w * bpp)) == 0) continue;
    for (int x = 0; x < actual->w; ++x) {
      if (std::memcmp(a + x * bpp, e + x * bpp, static_cast<std::size_t>(bpp)) != 0 && count++ == 0) {
        first = " first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  return count == 0 ? "" : std::to_string(count) + " pixels differ," + first;
}

// A real DesktopBackend on the dummy driver, installed as the platform's
// backend, with the graphics screen open and the settings at their defaults.
class DummyWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver_ = std::make_unique<ScopedEnv>("SDL_VIDEODRIVER", "dummy");
    ASSERT_EQ(pipe(console_), 0);
    backend_ = std::make_unique<DesktopBackend>(console_[1]);
    SetBackend(*backend_);
    std::int16_t driver = kDetect, mode = 0;
    InitGraph(driver, mode, "");
    ASSERT_EQ(driver, kVga) << "the dummy driver did not open";
    ASSERT_NE(window(), nullptr);
    SignalSettings = kDefaults;
    DrawFrame();
  }
  void TearDown() override {
    CloseGraph();
    backend_.reset();
    close(console_[0]);
    close(console_[1]);
    driver_.reset();
  }

  SDL_Window* window() const { return backend_->window().window(); }

  void PushKey(SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(window());
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    event.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
  void PushText(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = SDL_GetWindowID(window());
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
  // Resizes the window as a user would; the backend hears of it as SDL's
  // size-change event.
  void Resize(int w, int h) {
    SDL_SetWindowSize(window(), w, h);
    int got_w = 0, got_h = 0;
    SDL_GetWindowSize(window(), &got_w, &got_h);
    ASSERT_EQ(got_w, w);
    ASSERT_EQ(got_h, h);
  }

  // Handles `count` keys already pushed as the program does, a frame after
  // each. Then lets the backend run out of keys, present and fall asleep,
  // and wakes it with F1, which changes nothing: the window must then show
  // the frame drawn last.
  void HandleKeysAndWait(int count) {
    for (int i = 0; i < count; ++i) {
      HandleKey(LastKey);
      DrawFrame();
    }
    // The backend presents within microseconds of running out of keys; the
    // wake-up comes long after that.
    std::thread waker([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      PushKey(SDL_SCANCODE_F1);
    });
    std::int16_t code = 0;
    HandleKey(code);
    waker.join();
    EXPECT_EQ(code, pc::kF1);
  }

  // The window surface against what the current frame must give.
  std::string WindowDifference() {
    SDL_Surface* surface = SDL_GetWindowSurface(window());
    if (!surface) return std::string("no window surface: ") + SDL_GetError();
    const SurfacePtr expected =
        ExpectedSurface(CurrentScreen().pixels().data(), surface->w, surface->h, surface->format->format);
    return SurfaceDifference(surface, expected.get());
  }

  std::unique_ptr<ScopedEnv> driver_;
  int console_[2] = {-1, -1};
  std::unique_ptr<DesktopBackend> backend_;
};

}  // namespace xyscope::sdl::testing
