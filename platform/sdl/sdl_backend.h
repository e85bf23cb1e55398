// The desktop backend: an SDL2 window on the plain window surface (no GL),
// keys from SDL events, lines to the terminal.
#pragma once

#include <SDL.h>

#include <deque>
#include <memory>
#include <vector>

#include "platform/backend.h"
#include "platform/posix/tty_console.h"

namespace xyscope::sdl {

class SdlBackend final : public Backend {
 public:
  // Starts the console and the signal handling; opens no window yet.
  SdlBackend();
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  std::string OpenScreen() override;
  void CloseScreen() override;
  KeyPress NextKey(const Screen& screen) override;
  void DiscardKeys() override;
  void WriteConsoleLine(std::string_view cp866) override;
  void WriteDiagnostic(std::string_view utf8) override;
  [[noreturn]] void Exit(int code) override;

 private:
  struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  };

  void HandleEvent(const SDL_Event& event);
  void Present(const Screen& screen);
  [[noreturn]] void Fail(std::string_view what);
  void Shutdown();

  TtyConsole console_;
  bool sdl_started_ = false;
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  std::deque<KeyPress> queue_;
  std::vector<KeyPress> text_keys_;
  bool break_pending_ = false;
  // Set by expose and resize: the window needs the frame again.
  bool must_present_ = true;
  std::uint64_t presented_generation_ = 0;
  // Palette in the window surface's pixel format, and the column map for the
  // current surface size.
  SDL_Surface* mapped_surface_ = nullptr;
  int mapped_w_ = 0;
  int mapped_h_ = 0;
  std::uint32_t mapped_palette_[16] = {};
  SDL_Rect dest_{};
  std::vector<int> source_column_;
  std::vector<std::uint8_t> row_;
};

}  // namespace xyscope::sdl
