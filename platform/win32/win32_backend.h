// The backend for Windows: a Win32 window that shows the screen as an 8-bit
// DIB at the largest whole scale that fits, and the Windows console.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <memory>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/frame_changes.h"
#include "platform/core/graphics.h"
#include "platform/core/key_queue.h"
#include "platform/win32/console.h"

namespace xyscope::win32 {

// Where the picture goes in a client area of client_w x client_h: the
// largest whole scale that fits, centred; in a client area smaller than the
// frame, the whole frame scaled down to fit (no longer exact).
RECT PictureRect(int client_w, int client_h);

// Whether the window, its frame of border_w x border_h and the picture at
// scale 1 fit in usable_w x usable_h.
bool WindowFits(int usable_w, int usable_h, int border_w, int border_h);

class Win32Backend final : public Backend {
 public:
  // Sets up the console, Ctrl+C and DPI awareness; opens no window yet.
  Win32Backend();
  ~Win32Backend() override;
  Win32Backend(const Win32Backend&) = delete;
  Win32Backend& operator=(const Win32Backend&) = delete;

  std::string OpenScreen() override;
  void CloseScreen() override;
  // Keys come out in the order they were typed, Ctrl+Pause among them;
  // Ctrl+C in the console goes ahead of them all. Sleeps in GetMessage.
  KeyPress NextKey(const Screen& screen) override;
  void DiscardKeys() override;
  void WriteConsoleLine(std::string_view cp866) override;
  void WriteDiagnostic(std::string_view utf8) override;
  // 2 for an exit code of 0 when a line could not be written.
  int FinalStatus(int code) const override;
  [[noreturn]] void Exit(int code) override;

 private:
  struct WindowDeleter {
    void operator()(HWND window) const { DestroyWindow(window); }
  };

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static BOOL WINAPI ConsoleHandler(DWORD event);
  LRESULT OnMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void Handle(const MSG& message);
  // Paints these boxes of the frame, and with_border the black bars around
  // it too.
  void Paint(HWND window, HDC dc, const std::vector<Box>& boxes, bool with_border);
  void Present(const Screen& screen);
  void ToggleFullscreen();
  // After a change of resolution: full screen covers the new screen, and a
  // window that no longer fits is fitted, or goes full screen.
  void FitToScreen();
  void Shutdown();

  Console console_;
  HINSTANCE instance_ = nullptr;
  ATOM class_ = 0;
  std::unique_ptr<std::remove_pointer_t<HWND>, WindowDeleter> window_;
  KeyQueue queue_;
  std::uint64_t presented_generation_ = 0;
  bool must_present_ = true;
  bool fullscreen_ = false;
  bool paint_failed_ = false;
  bool console_failed_ = false;
  // What the window shows, to find what a frame changes.
  ChangeFinder changes_;
  WINDOWPLACEMENT placement_{};
  LONG_PTR style_ = 0;
  // Ctrl+C in the console, set on the console's own thread.
  static std::atomic<bool> console_break_;
  // The thread that runs the message loop, for the console's thread to wake.
  static std::atomic<DWORD> thread_;
};

}  // namespace xyscope::win32
