// Console lines on Windows.
#include "platform/win32/console.h"

#include <array>

#include "platform/core/cp866.h"

namespace xyscope::win32 {

namespace {

constexpr const wchar_t* kTitle = L"Осциллограф X-Y";

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

std::string Narrow(const std::wstring& text) {
  std::string out;
  if (text.empty()) return out;
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return out;
  out.resize(static_cast<std::size_t>(size));
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

std::wstring Widen(std::string_view utf8) {
  std::wstring out;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t cp = cp866::DecodeUtf8(utf8, pos);
    if (cp < 0x10000) {
      out += static_cast<wchar_t>(cp);
    } else {
      out += static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  return out;
}

std::string ErrorText(DWORD code) {
  // Some calls fail without setting an error (CreateWindowExW with no
  // desktop to show the window on).
  if (code == ERROR_SUCCESS) return "the system gave no reason";
  std::array<wchar_t, 512> buffer{};
  const DWORD size = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                    buffer.data(), static_cast<DWORD>(buffer.size()), nullptr);
  std::wstring text(buffer.data(), size);
  // The system ends its texts with a full stop and a line break.
  while (!text.empty() &&
         (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.')) {
    text.pop_back();
  }
  std::string out = text.empty() ? "error" : Narrow(text);
  return out + " (" + std::to_string(code) + ")";
}

Console::Console() : out_(GetStdHandle(STD_OUTPUT_HANDLE)), err_(GetStdHandle(STD_ERROR_HANDLE)) {
  // Explorer gives a console program a console window of its own; a shell
  // shares its console, so more than one process is on it. Alone on a
  // console, with the output there, xyscope lets it go so that no empty
  // console stands behind the graphics window or takes its keys. A console
  // with no window at all (a launcher's CREATE_NO_WINDOW) is let go too:
  // nobody would see the lines written on it.
  std::array<DWORD, 2> processes{};
  if (IsConsole(out_) && GetConsoleProcessList(processes.data(), static_cast<DWORD>(processes.size())) == 1) {
    FreeConsole();
    detached_ = true;
    out_ = nullptr;
    err_ = nullptr;
  } else if (GetConsoleWindow() == nullptr && (out_ == nullptr || out_ == INVALID_HANDLE_VALUE)) {
    // Started with no console and no output at all (a launcher's
    // DETACHED_PROCESS): the box is the only place left to tell the user.
    detached_ = true;
  }
}

bool Console::Write(HANDLE handle, const std::wstring& line) {
  if (detached_) {
    kept_ += line;
    return true;
  }
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  if (IsConsole(handle)) {
    for (std::size_t done = 0; done < line.size();) {
      DWORD wrote = 0;
      const auto rest = static_cast<DWORD>(line.size() - done);
      if (!WriteConsoleW(handle, line.data() + done, rest, &wrote, nullptr) || wrote == 0) return false;
      done += wrote;
    }
    return true;
  }
  const std::string bytes = Narrow(line);
  for (std::size_t done = 0; done < bytes.size();) {
    DWORD wrote = 0;
    const auto rest = static_cast<DWORD>(bytes.size() - done);
    if (!WriteFile(handle, bytes.data() + done, rest, &wrote, nullptr) || wrote == 0) return false;
    done += wrote;
  }
  return true;
}

bool Console::WriteLine(std::string_view cp866) {
  std::wstring line;
  for (const char c : cp866) line += static_cast<wchar_t>(cp866::ToUnicode(static_cast<std::uint8_t>(c)));
  line += L"\r\n";
  return Write(out_, line);
}

void Console::WriteDiagnostic(std::string_view utf8) { (void)Write(err_, Widen(utf8) + L"\r\n"); }

void Console::ShowKept(bool failed) {
  if (kept_.empty()) return;
  // A message box is the last place to tell the user; if it cannot be shown
  // the text goes untold.
  (void)MessageBoxW(nullptr, kept_.c_str(), kTitle,
                    MB_OK | MB_SETFOREGROUND | (failed ? MB_ICONERROR : MB_ICONINFORMATION));
  kept_.clear();
}

}  // namespace xyscope::win32
