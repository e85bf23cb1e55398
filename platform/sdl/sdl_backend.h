// The desktop backend: an SDL2 window on the plain window surface (no GL),
// keys from SDL events, lines to the terminal.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/backend.h"
#include "platform/key_queue.h"
#include "platform/posix/tty_console.h"
#include "platform/sdl/surface_writer.h"

namespace xyscope::sdl {

// The largest whole scale, at least 1, at which the frame plus the window's
// borders (border_w, border_h in all) fits a usable area of usable_w x usable_h.
int StartScale(int usable_w, int usable_h, int border_w, int border_h);

class SdlBackend final : public Backend {
 public:
  // Starts the console on the controlling terminal and installs the signal
  // handlers; opens no window yet.
  SdlBackend();
  // Writes console lines to console_fd and installs no signal handlers: a
  // backend that changes nothing in the process around it, for tests.
  explicit SdlBackend(int console_fd);
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // Opens the window at the largest whole scale that fits the desktop with
  // its borders, on the display the session names (or on the driver named in
  // SDL_VIDEODRIVER). The reason for a failure names the display.
  std::string OpenScreen() override;
  void CloseScreen() override;
  // Keys come out in the order they were typed; Ctrl+Pause goes ahead of
  // all of them. Alt+Enter toggles full screen and is no key. Before it
  // sleeps, the window is brought up to date with screen.
  KeyPress NextKey(const Screen& screen) override;
  void DiscardKeys() override;
  void WriteConsoleLine(std::string_view cp866) override;
  void WriteDiagnostic(std::string_view utf8) override;
  int FinalStatus(int code) const override;
  [[noreturn]] void Exit(int code) override;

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
  [[noreturn]] void Fail(std::string_view what);
  void Shutdown();

  TtyConsole console_;
  // A console line could not be written: later ones are not tried, so the
  // failure is told once, and the exit status tells it too.
  bool console_failed_ = false;
  bool sdl_started_ = false;
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  KeyQueue queue_;
  std::vector<KeyPress> text_keys_;
  // Set by expose, resize and full screen: the window needs the frame again.
  bool must_present_ = true;
  // No surface could be had; nothing is presented until the size changes.
  bool surface_lost_ = false;
  bool cursor_hidden_ = false;
  std::uint64_t presented_generation_ = 0;
  SurfaceWriter writer_;
};

}  // namespace xyscope::sdl
