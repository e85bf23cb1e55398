// The seam between the platform core and a front end. The core does the
// drawing, the two-read key protocol and the console routing (graphics.cpp,
// keyboard.cpp, console.cpp) once for every front end; a front end (the
// desktop, the headless recorder, the browser page, Windows) only shows the
// screen, delivers keys, writes lines and ends the process.
//
// A new front end derives from Backend and provides, one line each:
//   OpenScreen        open a window or canvas for the 640x480 screen, or say why not
//   CloseScreen       close it again
//   NextKey           the oldest queued key; when none, show the screen and sleep
//   DiscardKeys       empty the type-ahead queue
//   WriteConsoleLine  one CP866 line on the user's console
//   WriteDiagnostic   one UTF-8 line for the user on standard error
//   FinalStatus       (optional) the exit status for a program's exit code
//   Exit              end the process; never returns
// and its entry point in app/ calls SetBackend before anything else. A
// front end keeps its key table on platform/core/pc_keys.h, and may use the
// type-ahead queue in platform/core/key_queue.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xyscope {

class Screen;

// One key press as the keyboard delivers it, before the two-read protocol.
struct KeyPress {
  enum class Kind : std::uint8_t {
    Character,  // code holds the character code (1..255)
    Extended,   // code holds the PC scan code; the reads give 0, then code
    Break,      // Ctrl+Break: ends the program with "^C" and exit code 255
  };
  Kind kind = Kind::Character;
  std::uint8_t code = 0;

  static constexpr KeyPress Char(std::uint8_t c) { return {Kind::Character, c}; }
  static constexpr KeyPress Scan(std::uint8_t s) { return {Kind::Extended, s}; }
  static constexpr KeyPress CtrlBreak() { return {Kind::Break, 0}; }
  friend constexpr bool operator==(const KeyPress&, const KeyPress&) = default;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Called by InitGraph. Returns an empty string when the screen is open,
  // otherwise the reason it could not be opened.
  virtual std::string OpenScreen() = 0;

  // Called by CloseGraph, only after a successful OpenScreen.
  virtual void CloseScreen() = 0;

  // Blocks until a key press is queued and returns the oldest one. When none
  // is queued it first shows `screen` (if it changed) and then sleeps; it
  // never polls. Frames drawn while keys are queued need not be shown.
  virtual KeyPress NextKey(const Screen& screen) = 0;

  // Empties the type-ahead queue (Ctrl+Break does this).
  virtual void DiscardKeys() = 0;

  // Writes one console line of CP866 text followed by a line break.
  virtual void WriteConsoleLine(std::string_view cp866) = 0;

  // Writes a diagnostic line (UTF-8) for the user on standard error.
  virtual void WriteDiagnostic(std::string_view utf8) = 0;

  // The exit status of a program that ends with `code`: a success becomes
  // 2 once a console line could not be written.
  virtual int FinalStatus(int code) const { return code; }

  // Ends the process with FinalStatus(code). Never returns.
  [[noreturn]] virtual void Exit(int code) = 0;
};

// Installs the backend every platform operation goes through, before
// InitGraph; the backend must outlive every later platform call. Another
// backend cannot take over while the screen that one opened is open: that
// is a fault of the caller, told on standard error before the process
// aborts.
void SetBackend(Backend& backend);

// The installed backend. A platform call made before SetBackend is a fault
// of the entry point, told on standard error before the process aborts.
Backend& CurrentBackend();

}  // namespace xyscope
