// The desktop's window: an SDL2 window on the plain window surface (no GL),
// and the keys from its events. The desktop backend puts it together with
// the terminal console and the signals.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/key_queue.h"
#include "platform/sdl/surface_writer.h"

namespace xyscope::sdl {

// The screen number an X display name gives ("host:0.1" gives 1), or 0.
int ScreenOfDisplay(std::string_view display);

class SdlWindow {
 public:
  // Where the window tells the user of what goes wrong: one UTF-8 line.
  using Tell = void (*)(std::string_view utf8);

  // Opens no window yet.
  explicit SdlWindow(Tell tell) : tell_(tell) {}
  ~SdlWindow() { Close(); }
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Opens the window at the largest whole scale that fits the desktop with
  // its borders, on the display the session names (or on the driver named in
  // SDL_VIDEODRIVER). Returns "" or the reason for a failure, which names
  // the display.
  std::string Open();
  // Closes the window and SDL; again is harmless.
  void Close();
  // Keys come out in the order they were typed; Ctrl+Pause goes ahead of
  // all of them. Alt+Enter toggles full screen and is no key. Before it
  // sleeps, the window is brought up to date with screen. None when the
  // display or the window is lost, which has been told: the program can
  // only end.
  std::optional<KeyPress> NextKey(const Screen& screen);
  void DiscardKeys();

  // The window, null while none is open.
  SDL_Window* window() const { return window_.get(); }

 private:
  struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  };

  void HandleEvent(const SDL_Event& event);
  void ToggleFullscreen();
  void ShowCursorUnlessFullscreen();
  // The whole present: conversion, then update.
  void Present(const Screen& screen);
  // Writes what changed of the frame into the window surface (all of it on a
  // new surface). Out of line and so named that instruction counts can
  // single out the conversion.
  bool ConvertRects(const Screen& screen, SDL_Surface* surface);
  // Hands the rectangles just written to the window system.
  bool UpdateRects();
  void LoseSurface(std::string_view what);
  void WriteDiagnostic(std::string_view utf8) { tell_(utf8); }

  Tell tell_;
  // The display or the window is gone.
  bool lost_ = false;
  bool sdl_started_ = false;
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  KeyQueue queue_;
  std::vector<KeyPress> text_keys_;
  // Set by expose, resize and full screen: the window needs the frame again.
  bool must_present_ = true;
  // No surface could be had; nothing is presented until the size changes.
  bool surface_lost_ = false;
  // On an 8-bit colour-mapped screen: the window surface's palette, so
  // that SDL maps each colour of the frame to the colormap cell it has.
  bool colour_mapped_ = false;
  // No visual of the screen gives a surface: a new size will not help.
  bool undrawable_ = false;
  std::array<SDL_Color, 256> palette_{};
  bool cursor_hidden_ = false;
  std::uint64_t presented_generation_ = 0;
  SurfaceWriter writer_;
};

}  // namespace xyscope::sdl
