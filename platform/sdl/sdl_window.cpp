// The SDL window, its event loop and the presenting of frames.
#include "platform/sdl/sdl_window.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/core/graphics.h"
#include "platform/core/pc_keys.h"
#include "platform/core/quoted.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/native.h"

namespace xyscope::sdl {

namespace {

constexpr const char* kWindowTitle = "Осциллограф X-Y";
constexpr std::string_view kCannotOpen = "xyscope: cannot open a window: ";
// A window larger than this many screens would only cost memory: at 8 a
// 1920x1080 desktop allows 15360x8640, some 530 MB of surface.
constexpr int kMaxScreens = 8;

const char* NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// Sends standard error to /dev/null while it lives. libdecor, which SDL
// starts for Wayland, prints notes such as "No plugins found, falling back
// on no decorations" there; they are not for users, and SDL reports real
// failures through SDL_GetError.
class QuietStderr {
 public:
  QuietStderr() : saved_(::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3)) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

}  // namespace

int ScreenOfDisplay(std::string_view display) {
  const std::size_t colon = display.rfind(':');
  if (colon == std::string_view::npos) return 0;
  const std::size_t dot = display.find('.', colon);
  if (dot == std::string_view::npos) return 0;
  int screen = 0;
  for (const char c : display.substr(dot + 1)) {
    if (c < '0' || c > '9' || screen > 9999) return 0;
    screen = screen * 10 + (c - '0');
  }
  return screen;
}

void SdlWindow::Close() {
  window_.reset();
  if (sdl_started_) {
    SDL_Quit();
    sdl_started_ = false;
  }
}

std::string SdlWindow::Open() {
  // Signals stay ours: SIGINT is Ctrl+Break, not a window close.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Try only the display system the session names, so that a desktop
  // without Wayland prints no Wayland complaints. A driver the user names
  // in SDL_VIDEODRIVER wins over this.
  const char* asked = NonEmptyEnv("SDL_VIDEODRIVER");
  const char* x11 = NonEmptyEnv("DISPLAY");
  const char* wayland = NonEmptyEnv("WAYLAND_DISPLAY");
  if (!asked) {
    if (!x11 && !wayland) {
      return std::string(kCannotOpen) + "no display found (DISPLAY and WAYLAND_DISPLAY are unset)";
    }
    if (!wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (!x11) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
  }
  // SDL 2.26 lists the monitors of every X screen through XRandR in its own
  // order and centres a window on the first, which is on screen 0; it has
  // no map from its displays to X screens. Without XRandR it sees only the
  // screen DISPLAY names, and centres the window there. The cost: on that
  // screen SDL no longer tells its monitors apart. SDL_VIDEO_X11_XRANDR
  // in the environment still wins.
  if (x11 && ScreenOfDisplay(x11) > 0) SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
  IgnoreLateWakeUpErrors();
  ReportLostXDisplay();
  int started = 0;
  {
    const QuietStderr quiet;
    started = SDL_Init(SDL_INIT_VIDEO);
  }
  if (started != 0) {
    const std::string error = SDL_GetError();
    // Let SDL release what it took while trying.
    SDL_Quit();
    std::string reason(kCannotOpen);
    if (asked) reason += "with SDL_VIDEODRIVER=" + Quoted(asked) + ", ";
    if (x11 && wayland) {
      reason += "neither the X display " + Quoted(x11) + " nor the Wayland display " + Quoted(wayland) + " can";
    } else if (x11 || wayland) {
      reason += std::string(x11 ? "the X display " : "the Wayland display ") + Quoted(x11 ? x11 : wayland) + " cannot";
    } else {
      reason += "no display can";
    }
    return reason + " be reached (" + error + ")";
  }
  sdl_started_ = true;
  // Without a display SDL falls back to drivers that show nothing and take
  // no keys; unless the user asked for one by name, that is no display.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && !asked && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    Close();
    return std::string(kCannotOpen) + "no display could be reached";
  }
  // On X11 the window surface stays in shared memory: a 640x480 indexed
  // image needs no GL, which would cost some 90 MB. Other drivers have no
  // such surface and keep SDL's default.
  const bool on_x11 = driver && std::strcmp(driver, "x11") == 0;
  if (on_x11) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, kScreenWidth, kScreenHeight};
  const int k = WholeScale(usable.w, usable.h);
  // A screen too small for the frame at scale 1 gets a window as large as
  // the screen, which the frame fills scaled down, and a window manager is
  // asked to make it full screen: where the whole screen holds the frame,
  // it is then at scale 1. (Created full screen, the X window would keep
  // the frame's size, half off a screen with no window manager.)
  const bool room = usable.w >= kScreenWidth && usable.h >= kScreenHeight;
  const auto create = [&] {
    window_.reset(room ? SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          kScreenWidth * k, kScreenHeight * k, SDL_WINDOW_RESIZABLE)
                       : SDL_CreateWindow(kWindowTitle, usable.x, usable.y, usable.w, usable.h, SDL_WINDOW_RESIZABLE));
    return window_ != nullptr;
  };
  bool created = create();
  undrawable_ = false;
  // On a screen whose visual SDL cannot draw into (30 bits, 8 bits), the
  // window is made again on one it can; a user's SDL_VIDEO_X11_WINDOW_VISUALID wins.
  if (created && on_x11 && !SDL_GetWindowSurface(window_.get())) {
    if (const unsigned long visual = DrawableVisual(window_.get()); visual != 0) {
      window_.reset();
      char id[32];
      std::snprintf(id, sizeof id, "0x%lx", visual);
      SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, id);
      created = create();
    }
    undrawable_ = created && !SDL_GetWindowSurface(window_.get());
  }
  if (!created) {
    std::string reason = std::string(kCannotOpen) + SDL_GetError();
    Close();
    return reason;
  }
  colour_mapped_ = on_x11 && MapColours(window_.get(), kPalette, palette_);
  // The window manager tells the border sizes once it has framed the
  // window; where the frame would push the window off the usable area, the
  // next smaller scale is taken. Events pumped here wait in SDL's queue.
  SDL_PumpEvents();
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_.get(), &top, &left, &bottom, &right) == 0) {
    const int fit = WholeScale(usable.w - left - right, usable.h - top - bottom);
    if (fit < k) {
      SDL_SetWindowSize(window_.get(), kScreenWidth * fit, kScreenHeight * fit);
      SDL_SetWindowPosition(window_.get(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    // Or the frame fits, but not with the window manager's borders.
    if (!room || usable.w < kScreenWidth + left + right || usable.h < kScreenHeight + top + bottom) {
      (void)SDL_SetWindowFullscreen(window_.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
  }
  SDL_Rect screen{0, 0, kScreenWidth, kScreenHeight};
  const int display = SDL_GetWindowDisplayIndex(window_.get());
  if (display < 0 || SDL_GetDisplayBounds(display, &screen) != 0) screen = usable;
  SDL_SetWindowMaximumSize(window_.get(), std::max(screen.w, kScreenWidth) * kMaxScreens,
                           std::max(screen.h, kScreenHeight) * kMaxScreens);
  // Only taskbars that match no desktop entry need it; no message if not.
  (void)SetX11WindowIcons(window_.get());
  SDL_StartTextInput();
  must_present_ = true;
  surface_lost_ = false;
  cursor_hidden_ = false;  // a new SDL session shows the pointer
  ShowCursorUnlessFullscreen();
  writer_.Invalidate();
  return {};
}

void SdlWindow::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
  int old_w = 0, old_h = 0;
  const bool x11 = !full && X11WindowSize(window_.get(), old_w, old_h);
  if (SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    WriteDiagnostic(std::string("xyscope: cannot ") + (full ? "leave" : "switch to") +
                    " full screen: " + SDL_GetError());
    return;
  }
  int new_w = 0, new_h = 0;
  if (x11 && X11WindowSize(window_.get(), new_w, new_h) && new_w == old_w && new_h == old_h) {
    // No window manager made the window full screen (there may be none):
    // the window goes back to what it was, and SDL with it.
    SDL_SetWindowFullscreen(window_.get(), 0);
    SDL_SetWindowSize(window_.get(), old_w, old_h);
    WriteDiagnostic("xyscope: cannot switch to full screen: no window manager made the window full screen");
  }
  ShowCursorUnlessFullscreen();
  writer_.Invalidate();
  must_present_ = true;
}

void SdlWindow::ShowCursorUnlessFullscreen() {
  // Also after a size change: the window manager may have made the window
  // full screen on its own.
  const bool hide = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
  if (hide == cursor_hidden_) return;
  if (SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE) < 0) {
    WriteDiagnostic(std::string("xyscope: cannot ") + (hide ? "hide" : "show") +
                    " the mouse pointer: " + SDL_GetError());
  }
  cursor_hidden_ = hide;
}

void SdlWindow::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: {
      // Closing the window reads as Esc; a lost display does not.
      const std::string lost = LostDisplay(window_.get());
      if (!lost.empty()) {
        WriteDiagnostic("xyscope: " + lost);
        lost_ = true;
        break;
      }
      queue_.Push(KeyPress::Char(pc::kEscape));
      break;
    }
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // A new size is a new surface: worth trying again after a loss.
          surface_lost_ = false;
          if (window_) ShowCursorUnlessFullscreen();
          [[fallthrough]];
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        // Under Wayland, libdecor draws the title bar when the compositor
        // configures the window after its first frame, which SDL reports as
        // moved and focused; the bar shows only with the window's next commit.
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          writer_.Invalidate();
          must_present_ = true;
          break;
        default: break;
      }
      break;
    case SDL_KEYDOWN: {
      const SDL_Keysym& ks = event.key.keysym;
      if (ks.scancode == SDL_SCANCODE_RETURN && (ks.mod & KMOD_ALT) != 0) {
        if (!event.key.repeat && window_) ToggleFullscreen();
        break;
      }
      const auto key = TranslateKeyDown(ks.scancode, ks.sym, ks.mod);
      if (key) queue_.Push(*key);
      break;
    }
    case SDL_TEXTINPUT:
      text_keys_.clear();
      TranslateText(event.text.text, text_keys_);
      for (const KeyPress& key : text_keys_) queue_.Push(key);
      break;
    default: break;
  }
}

std::optional<KeyPress> SdlWindow::NextKey(const Screen& screen) {
  SDL_Event event;
  while (!lost_ && SDL_PollEvent(&event)) HandleEvent(event);
  for (;;) {
    if (lost_) return std::nullopt;
    if (const auto key = queue_.Pop()) return *key;
    if (window_ && !surface_lost_ && (must_present_ || presented_generation_ != screen.generation())) {
      Present(screen);
    }
    if (!SDL_WaitEvent(&event)) {
      WriteDiagnostic(std::string("xyscope: lost the window while waiting for a key: ") + SDL_GetError());
      return std::nullopt;
    }
    HandleEvent(event);
    while (!lost_ && SDL_PollEvent(&event)) HandleEvent(event);
  }
}

void SdlWindow::Present(const Screen& screen) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
  if (!surface) return LoseSurface("cannot draw into the window");
  // A new surface after a size change comes with a palette of its own.
  if (colour_mapped_ && surface->format->palette &&
      SDL_SetPaletteColors(surface->format->palette, palette_.data(), 0, static_cast<int>(palette_.size())) != 0) {
    return LoseSurface("cannot set the window's colours");
  }
  if (!ConvertRects(screen, surface)) return LoseSurface("cannot draw into the window");
  if (!UpdateRects()) return LoseSurface("cannot show the window");
  presented_generation_ = screen.generation();
  must_present_ = false;
}

[[gnu::noinline]] bool SdlWindow::ConvertRects(const Screen& screen, SDL_Surface* surface) {
  return writer_.Write(screen, surface);
}

[[gnu::noinline]] bool SdlWindow::UpdateRects() {
  if (writer_.full()) return SDL_UpdateWindowSurface(window_.get()) == 0;
  const std::vector<SDL_Rect>& rects = writer_.rects();
  if (rects.empty()) return true;
  return SDL_UpdateWindowSurfaceRects(window_.get(), rects.data(), static_cast<int>(rects.size())) == 0;
}

void SdlWindow::LoseSurface(std::string_view what) {
  // A window too large for memory, or one the window system refuses: the
  // session goes on, and the next size change tries again.
  WriteDiagnostic(std::string("xyscope: ") + std::string(what) + ": " + SDL_GetError() +
                  (undrawable_ ? " (SDL can draw on none of this screen's visuals)"
                               : " (nothing is shown until the window changes size)"));
  surface_lost_ = true;
  writer_.Invalidate();
}

void SdlWindow::DiscardKeys() {
  queue_.Clear();
  if (sdl_started_) SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
}

}  // namespace xyscope::sdl
