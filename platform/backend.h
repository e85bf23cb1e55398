// The seam between the platform operations the program calls (graphics,
// keyboard, console, process end) and the thing that shows them: a real SDL
// window, or the headless recorder used by tests and tools. The operations
// themselves live in graphics.cpp and keyboard.cpp and are the same for both.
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

// Installs the backend every platform operation goes through. Called once,
// before InitGraph; the backend must outlive every later platform call.
void SetBackend(Backend& backend);

// The installed backend.
Backend& CurrentBackend();

}  // namespace xyscope
