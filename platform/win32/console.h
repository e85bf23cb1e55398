// The Windows console: the farewell, the guard message and "^C" as UTF-16
// through WriteConsoleW, so the Cyrillic is right in any console code page;
// UTF-8 where the output goes to a file or a pipe; and, when xyscope was
// started with a double-click and so sits alone on a console of its own,
// no console at all: the lines are kept and shown in a message box at the
// end.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <string_view>

namespace xyscope::win32 {

// Where text for the user goes.
class Console {
 public:
  // Looks at the standard handles; frees the console when the process is
  // alone on it (a double-click in Explorer made it just for xyscope).
  Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Writes one CP866 line and a line break on standard output; false with
  // GetLastError() set when the write failed.
  [[nodiscard]] bool WriteLine(std::string_view cp866);

  // Writes one UTF-8 line and a line break on standard error; a failure
  // there goes untold, it being the last place to report to.
  void WriteDiagnostic(std::string_view utf8);

  // True when there is no console and the lines wait for ShowKept.
  bool detached() const { return detached_; }

  // Shows the kept lines, if any, in a message box; as an error when
  // `failed`.
  void ShowKept(bool failed);

 private:
  bool Write(HANDLE handle, const std::wstring& line);

  HANDLE out_ = nullptr;
  HANDLE err_ = nullptr;
  bool detached_ = false;
  std::wstring kept_;
};

// UTF-16 of UTF-8 text; malformed bytes become U+FFFD.
std::wstring Widen(std::string_view utf8);

// The system's text for an error code from GetLastError(), on one line.
std::string ErrorText(DWORD code);

}  // namespace xyscope::win32
