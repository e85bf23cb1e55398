// The backend for a real desktop, put together from its parts: the SDL
// window (screen and keys), the user's terminal (console lines), and the
// process signals (Ctrl+C in that terminal is Ctrl+Break).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/backend.h"
#include "platform/posix/tty_console.h"
#include "platform/sdl/sdl_window.h"

namespace xyscope {

// Writes one line on standard error, the last place to report to: a
// failure there goes untold.
void TellOnStderr(std::string_view utf8);

class DesktopBackend final : public Backend {
 public:
  // Starts the console on the controlling terminal and installs the signal
  // handlers; opens no window yet.
  DesktopBackend();
  // Writes console lines to console_fd and installs no signal handlers: a
  // backend that changes nothing in the process around it, for tests.
  explicit DesktopBackend(int console_fd);
  DesktopBackend(const DesktopBackend&) = delete;
  DesktopBackend& operator=(const DesktopBackend&) = delete;

  std::string OpenScreen() override { return window_.Open(); }
  void CloseScreen() override { window_.Close(); }
  KeyPress NextKey(const Screen& screen) override;
  void DiscardKeys() override { window_.DiscardKeys(); }
  void WriteConsoleLine(std::string_view cp866) override;
  void WriteDiagnostic(std::string_view utf8) override;
  int FinalStatus(int code) const override;
  [[noreturn]] void Exit(int code) override;

  sdl::SdlWindow& window() { return window_; }

 private:
  TtyConsole console_;
  // A console line could not be written: later ones are not tried, so the
  // failure is told once, and the exit status tells it too.
  bool console_failed_ = false;
  sdl::SdlWindow window_{&TellOnStderr};
};

// Opens closed standard descriptors on /dev/null first, so that the
// terminal and the window never take their numbers.
std::unique_ptr<Backend> MakeDesktopBackend();

}  // namespace xyscope
