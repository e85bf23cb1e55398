// The SDL window, its event loop and the presenting of frames.
#include "platform/sdl/sdl_backend.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/graphics.h"
#include "platform/posix/signals.h"
#include "platform/posix/std_fds.h"
#include "platform/desktop.h"
#include "platform/sdl/keymap.h"

namespace xyscope::sdl {

namespace {

constexpr const char* kWindowTitle = "Осциллограф X-Y";
constexpr std::string_view kCannotOpen = "xyscope: cannot open a window: ";

// The largest whole scale at which the screen fits the usable desktop.
int StartScale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  return std::max(1, std::min(usable.w / kScreenWidth, usable.h / kScreenHeight));
}

// A whole scale when one fits, else the largest rectangle of the same
// aspect; centred, the rest of the window is black bars.
SDL_Rect FitRect(int w, int h) {
  int dw, dh;
  const int k = std::min(w / kScreenWidth, h / kScreenHeight);
  if (k >= 1) {
    dw = kScreenWidth * k;
    dh = kScreenHeight * k;
  } else if (w * kScreenHeight <= h * kScreenWidth) {
    dw = w;
    dh = w * kScreenHeight / kScreenWidth;
  } else {
    dh = h;
    dw = h * kScreenWidth / kScreenHeight;
  }
  return SDL_Rect{(w - dw) / 2, (h - dh) / 2, std::max(dw, 1), std::max(dh, 1)};
}

}  // namespace

SdlBackend::SdlBackend() {
  if (const std::string failed = InstallSignalHandlers(console_.fd()); !failed.empty()) WriteDiagnostic(failed);
}

SdlBackend::~SdlBackend() { Shutdown(); }

void SdlBackend::Shutdown() {
  window_.reset();
  if (sdl_started_) {
    SDL_Quit();
    sdl_started_ = false;
  }
}

std::string SdlBackend::OpenScreen() {
  // Signals stay ours: SIGINT is Ctrl+Break, not a window close.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Try only the display system the session names, so that a desktop
  // without Wayland prints no Wayland complaints. A driver the user names
  // in SDL_VIDEODRIVER wins over this.
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const bool user_chose = asked && *asked;
  if (!user_chose) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool has_x11 = x11 && *x11;
    const bool has_wayland = wayland && *wayland;
    if (!has_x11 && !has_wayland) {
      return std::string(kCannotOpen) + "no display found (DISPLAY and WAYLAND_DISPLAY are unset)";
    }
    if (!has_wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (!has_x11) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return std::string(kCannotOpen) + SDL_GetError();
  sdl_started_ = true;
  // Without a display SDL falls back to drivers that show nothing and take
  // no keys; unless the user asked for one by name, that is no display.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && !user_chose && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    Shutdown();
    return std::string(kCannotOpen) + "no display could be reached";
  }
  // On X11 the window surface stays in shared memory: a 640x480 indexed
  // image needs no GL, which would cost some 90 MB. Other drivers have no
  // such surface and keep SDL's default.
  if (driver && std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const int k = StartScale();
  window_.reset(SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * k,
                                 kScreenHeight * k, SDL_WINDOW_RESIZABLE));
  if (!window_) {
    std::string reason = std::string(kCannotOpen) + SDL_GetError();
    Shutdown();
    return reason;
  }
  SDL_StartTextInput();
  must_present_ = true;
  return {};
}

void SdlBackend::CloseScreen() { Shutdown(); }

void SdlBackend::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      // Closing the window reads as Esc.
      queue_.push_back(KeyPress::Char(27));
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_RESTORED) {
        must_present_ = true;
      }
      break;
    case SDL_KEYDOWN: {
      const SDL_Keysym& ks = event.key.keysym;
      if (ks.scancode == SDL_SCANCODE_RETURN && (ks.mod & KMOD_ALT) != 0) {
        if (!event.key.repeat && window_) {
          const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
          SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
          must_present_ = true;
        }
        break;
      }
      const auto key = TranslateKeyDown(ks.scancode, ks.sym, ks.mod);
      if (!key) break;
      if (key->kind == KeyPress::Kind::Break) {
        break_pending_ = true;
      } else {
        queue_.push_back(*key);
      }
      break;
    }
    case SDL_TEXTINPUT:
      text_keys_.clear();
      TranslateText(event.text.text, text_keys_);
      queue_.insert(queue_.end(), text_keys_.begin(), text_keys_.end());
      break;
    default:
      break;
  }
}

KeyPress SdlBackend::NextKey(const Screen& screen) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
  for (;;) {
    // Ctrl+Break jumps the queue, as the BIOS acts on it at once.
    if (break_pending_) {
      break_pending_ = false;
      return KeyPress::CtrlBreak();
    }
    if (!queue_.empty()) {
      const KeyPress key = queue_.front();
      queue_.pop_front();
      return key;
    }
    if (window_ && (must_present_ || presented_generation_ != screen.generation())) Present(screen);
    if (!SDL_WaitEvent(&event)) Fail("lost the window while waiting for a key");
    HandleEvent(event);
    while (SDL_PollEvent(&event)) HandleEvent(event);
  }
}

void SdlBackend::Present(const Screen& screen) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
  if (!surface) Fail("cannot draw into the window");
  const int bpp = surface->format->BytesPerPixel;
  if (surface != mapped_surface_ || surface->w != mapped_w_ || surface->h != mapped_h_) {
    // A new surface (first present, or the window was resized): map the
    // palette, work out where the picture goes, and black out the bars.
    mapped_surface_ = surface;
    mapped_w_ = surface->w;
    mapped_h_ = surface->h;
    for (std::size_t i = 0; i < 16; ++i) {
      const std::uint32_t rgb = kPalette[i];
      mapped_palette_[i] = SDL_MapRGB(surface->format, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                                      static_cast<Uint8>(rgb));
    }
    dest_ = FitRect(surface->w, surface->h);
    source_column_.resize(static_cast<std::size_t>(dest_.w));
    for (int x = 0; x < dest_.w; ++x) {
      source_column_[static_cast<std::size_t>(x)] = static_cast<int>(static_cast<long>(x) * kScreenWidth / dest_.w);
    }
    row_.assign(static_cast<std::size_t>(dest_.w * bpp), 0);
    if (SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0)) != 0) Fail("cannot draw into the window");
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) Fail("cannot draw into the window");
  // Nearest neighbour: build each distinct source row once at the window's
  // scale, then copy it to every window row it covers.
  const auto* pixels = screen.pixels().data();
  auto* base = static_cast<std::uint8_t*>(surface->pixels);
  int built_row = -1;
  for (int y = 0; y < dest_.h; ++y) {
    const int sy = static_cast<int>(static_cast<long>(y) * kScreenHeight / dest_.h);
    if (sy != built_row) {
      const std::uint8_t* src = pixels + sy * kScreenWidth;
      std::uint8_t* out = row_.data();
      if (bpp == 4 && dest_.w == kScreenWidth) {
        // The usual case, a 32-bit surface at scale 1: one store per pixel.
        for (int x = 0; x < kScreenWidth; ++x, out += 4) {
          std::memcpy(out, &mapped_palette_[src[x] & 0x0F], 4);
        }
      } else {
        for (int x = 0; x < dest_.w; ++x, out += bpp) {
          const std::uint32_t value = mapped_palette_[src[source_column_[static_cast<std::size_t>(x)]] & 0x0F];
          std::memcpy(out, &value, static_cast<std::size_t>(bpp));
        }
      }
      built_row = sy;
    }
    std::memcpy(base + (dest_.y + y) * surface->pitch + dest_.x * bpp, row_.data(), row_.size());
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (SDL_UpdateWindowSurface(window_.get()) != 0) Fail("cannot show the window");
  presented_generation_ = screen.generation();
  must_present_ = false;
}

void SdlBackend::DiscardKeys() {
  queue_.clear();
  if (sdl_started_) SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
}

void SdlBackend::WriteConsoleLine(std::string_view cp866) {
  if (!console_.WriteLine(cp866)) {
    WriteDiagnostic(std::string("xyscope: cannot write on the terminal: ") + std::strerror(errno));
  }
}

void SdlBackend::WriteDiagnostic(std::string_view utf8) {
  std::string line(utf8);
  line += '\n';
  // Standard error is the last place to report to; a failure there goes untold.
  (void)WriteAll(2, line.data(), line.size());
}

void SdlBackend::Fail(std::string_view what) {
  WriteDiagnostic(std::string("xyscope: ") + std::string(what) + ": " + SDL_GetError());
  Exit(1);
}

void SdlBackend::Exit(int code) {
  Shutdown();
  std::exit(code);
}

}  // namespace xyscope::sdl

namespace xyscope {

std::unique_ptr<Backend> MakeDesktopBackend() {
  // Before the terminal and the window open their files.
  OpenClosedStandardFds();
  return std::make_unique<sdl::SdlBackend>();
}

}  // namespace xyscope
