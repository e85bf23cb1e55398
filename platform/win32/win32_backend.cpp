// The Win32 window, its message loop and the presenting of frames.
#include "platform/win32/win32_backend.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/graphics.h"
#include "platform/core/palette.h"
#include "platform/core/pc_keys.h"
#include "platform/win32/keymap.h"

namespace xyscope::win32 {

namespace {

constexpr const wchar_t* kClassName = L"xyscope";
constexpr const wchar_t* kWindowTitle = L"Осциллограф X-Y";
constexpr std::string_view kCannotOpen = "xyscope: cannot open a window: ";
// The resource number of the icon (app/xyscope.rc).
constexpr int kIconResource = 1;
// Wakes the message loop for Ctrl+C in the console.
constexpr UINT kWakeMessage = WM_APP + 1;
// Not in the headers of every SDK that builds for Windows 7.
constexpr UINT kDpiChanged = 0x02E0;

// A function looked up at run time: Windows 7 lacks most of these, and an
// import it lacks would stop the program from starting at all.
template <typename Function>
Function Lookup(HMODULE module, const char* name) {
  if (!module) return nullptr;
  // Through a pointer to a function of no arguments, the type GCC accepts
  // any function pointer to be cast from.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Per-monitor DPI awareness where Windows has it (10 1703, then 8.1), the
// whole-system kind on Windows 7, so that Windows never stretches the
// picture and blurs it.
void BecomeDpiAware() {
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  using SetContext = BOOL(WINAPI*)(HANDLE);
  if (const auto set_context = Lookup<SetContext>(user32, "SetProcessDpiAwarenessContext")) {
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    if (set_context(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)))) return;
  }
  // From System32 only, never from the folder xyscope sits in. Windows 7
  // has no shcore.dll at all.
  if (const HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    using SetAwareness = HRESULT(WINAPI*)(int);
    const auto set_awareness = Lookup<SetAwareness>(shcore, "SetProcessDpiAwareness");
    // PROCESS_PER_MONITOR_DPI_AWARE
    const bool done = set_awareness && SUCCEEDED(set_awareness(2));
    FreeLibrary(shcore);
    if (done) return;
  }
  using SetAware = BOOL(WINAPI*)();
  if (const auto set_aware = Lookup<SetAware>(user32, "SetProcessDPIAware")) set_aware();
}

// The 8-bit DIB header with the 16 colours; the screen's rows are used as
// they are, top row first.
struct PaletteBitmapInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colours[16];
};

PaletteBitmapInfo MakeBitmapInfo() {
  PaletteBitmapInfo info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = kScreenWidth;
  info.header.biHeight = -kScreenHeight;  // top-down
  info.header.biPlanes = 1;
  info.header.biBitCount = 8;
  info.header.biCompression = BI_RGB;
  info.header.biClrUsed = 16;
  // An RGBQUAD is blue, green, red and a zero byte: a little-endian word.
  static_assert(sizeof(RGBQUAD) == sizeof(std::uint32_t));
  const NativeColours colours = NativePalette(16, 8, 0);
  std::memcpy(info.colours, colours.data(), sizeof info.colours);
  return info;
}

const PaletteBitmapInfo kBitmapInfo = MakeBitmapInfo();

const std::vector<Box> kWholeScreen{Box{0, 0, kScreenWidth, kScreenHeight}};

bool Down(int virtual_key) { return (GetKeyState(virtual_key) & 0x8000) != 0; }

}  // namespace

std::atomic<bool> Win32Backend::console_break_{false};
std::atomic<DWORD> Win32Backend::thread_{0};

RECT PictureRect(int client_w, int client_h) {
  int width = kScreenWidth;
  int height = kScreenHeight;
  if (client_w >= kScreenWidth && client_h >= kScreenHeight) {
    const int k = WholeScale(client_w, client_h);
    width *= k;
    height *= k;
  } else if (client_w > 0 && client_h > 0) {
    // Smaller than the frame: the whole frame, scaled down to fit, rather
    // than a part of it.
    if (client_w * kScreenHeight <= client_h * kScreenWidth) {
      width = client_w;
      height = std::max(1, client_w * kScreenHeight / kScreenWidth);
    } else {
      height = client_h;
      width = std::max(1, client_h * kScreenWidth / kScreenHeight);
    }
  }
  const int left = (client_w - width) / 2;
  const int top = (client_h - height) / 2;
  return RECT{left, top, left + width, top + height};
}

bool WindowFits(int usable_w, int usable_h, int border_w, int border_h) {
  return usable_w >= kScreenWidth + border_w && usable_h >= kScreenHeight + border_h;
}

Win32Backend::Win32Backend() : instance_(GetModuleHandleW(nullptr)) {
  BecomeDpiAware();
  thread_ = GetCurrentThreadId();
  // The thread's message queue exists from now on, so that Ctrl+C can post
  // to it even before the window opens.
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  if (!console_.detached() && !SetConsoleCtrlHandler(ConsoleHandler, TRUE)) {
    WriteDiagnostic("xyscope: Ctrl+C will not end xyscope: " + ErrorText(GetLastError()));
  }
}

Win32Backend::~Win32Backend() {
  Shutdown();
  SetConsoleCtrlHandler(ConsoleHandler, FALSE);
}

void Win32Backend::Shutdown() {
  window_.reset();
  if (class_) {
    UnregisterClassW(kClassName, instance_);
    class_ = 0;
  }
  fullscreen_ = false;
}

BOOL WINAPI Win32Backend::ConsoleHandler(DWORD event) {
  // Runs on a thread of its own; the message loop acts on the flag.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  console_break_ = true;
  PostThreadMessageW(thread_, kWakeMessage, 0, 0);
  return TRUE;
}

std::string Win32Backend::OpenScreen() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_HREDRAW | CS_VREDRAW;  // the picture stays centred
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance_;
  // A missing icon leaves the system's own; the window works without.
  window_class.hIcon = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                                     GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  window_class.hIconSm =
      static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                    GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = kClassName;
  class_ = RegisterClassExW(&window_class);
  if (!class_) return std::string(kCannotOpen) + ErrorText(GetLastError());

  constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
  RECT frame{0, 0, 0, 0};
  if (!AdjustWindowRectEx(&frame, kStyle, FALSE, 0)) frame = RECT{0, 0, 0, 0};
  const int border_w = frame.right - frame.left;
  const int border_h = frame.bottom - frame.top;
  RECT work{0, 0, kScreenWidth + border_w, kScreenHeight + border_h};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) work = RECT{0, 0, kScreenWidth, kScreenHeight};
  const int k = WholeScale(work.right - work.left - border_w, work.bottom - work.top - border_h);
  const int width = kScreenWidth * k + border_w;
  const int height = kScreenHeight * k + border_h;
  const int x = work.left + std::max(0, (static_cast<int>(work.right - work.left) - width) / 2);
  const int y = work.top + std::max(0, (static_cast<int>(work.bottom - work.top) - height) / 2);
  const HWND window =
      CreateWindowExW(0, kClassName, kWindowTitle, kStyle, x, y, width, height, nullptr, nullptr, instance_, this);
  if (!window) {
    std::string reason = std::string(kCannotOpen) + ErrorText(GetLastError());
    Shutdown();
    return reason;
  }
  window_.reset(window);
  // SW_SHOWDEFAULT honours a shortcut's "Run: minimised / maximised".
  ShowWindow(window, SW_SHOWDEFAULT);
  SetForegroundWindow(window);
  must_present_ = true;
  // A screen too small for the window at scale 1 (640x480, or less) shows
  // the whole frame full screen instead.
  if (!WindowFits(work.right - work.left, work.bottom - work.top, border_w, border_h)) ToggleFullscreen();
  return {};
}

void Win32Backend::FitToScreen() {
  const HWND window = window_.get();
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) return;
  if (fullscreen_) {
    const RECT& r = monitor.rcMonitor;
    SetWindowPos(window, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOOWNERZORDER);
  } else {
    RECT frame{0, 0, 0, 0};
    if (!AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE, 0)) return;
    const int border_w = frame.right - frame.left;
    const int border_h = frame.bottom - frame.top;
    const RECT& work = monitor.rcWork;
    const int work_w = work.right - work.left;
    const int work_h = work.bottom - work.top;
    if (!WindowFits(work_w, work_h, border_w, border_h)) {
      ToggleFullscreen();
      return;
    }
    RECT now{0, 0, 0, 0};
    if (!GetWindowRect(window, &now)) return;
    const bool inside =
        now.left >= work.left && now.top >= work.top && now.right <= work.right && now.bottom <= work.bottom;
    // A maximised window Windows fits itself.
    if (inside || IsZoomed(window)) return;
    // Off the new screen, or larger than it: the largest whole scale that
    // fits, in the middle.
    const int k = WholeScale(work_w - border_w, work_h - border_h);
    const int width = kScreenWidth * k + border_w;
    const int height = kScreenHeight * k + border_h;
    SetWindowPos(window, nullptr, work.left + (work_w - width) / 2, work.top + (work_h - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(window, nullptr, FALSE);
  must_present_ = true;
}

void Win32Backend::CloseScreen() { Shutdown(); }

LRESULT CALLBACK Win32Backend::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wparam, lparam);
  return self->OnMessage(window, message, wparam, lparam);
}

LRESULT Win32Backend::OnMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      // Closing the window reads as Esc; the program closes it.
      queue_.Push(KeyPress::Char(pc::kEscape));
      return 0;
    case WM_ERASEBKGND: return 1;  // Paint covers every pixel, so the window never flickers
    case WM_PAINT: {
      PAINTSTRUCT paint;
      if (const HDC dc = BeginPaint(window, &paint)) {
        // The whole of the screen as it is now, which the change finder has
        // not taken: the next present is whole too.
        Paint(window, dc, kWholeScreen, true);
        EndPaint(window, &paint);
        changes_.Invalidate();
      }
      return 0;
    }
    case WM_CHAR:
      if (const auto key = TranslateChar(static_cast<wchar_t>(wparam))) queue_.Push(*key);
      return 0;
    case WM_SYSCHAR:
      // Alt+letter would look for a menu and beep; Alt+Space keeps the
      // window menu.
      if (wparam != L' ') return 0;
      break;
    case WM_SETCURSOR:
      if (fullscreen_ && LOWORD(lparam) == HTCLIENT) {
        SetCursor(nullptr);
        return TRUE;
      }
      break;
    case WM_DISPLAYCHANGE:
      // A projector plugged in, or the resolution changed.
      FitToScreen();
      return 0;
    case kDpiChanged:
      // Windows proposes the same size in the new monitor's pixels.
      if (!fullscreen_) {
        const auto* proposed = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, proposed->left, proposed->top, proposed->right - proposed->left,
                     proposed->bottom - proposed->top, SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    default: break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void Win32Backend::Handle(const MSG& message) {
  if (message.hwnd == nullptr && message.message == kWakeMessage) return;  // NextKey reads the flag
  if ((message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) && window_ && message.hwnd == window_.get()) {
    // Each key's state asked of the system is a round trip to the window
    // system (to wine's server), so only what the key needs is asked. Alt
    // is in the message (bit 29, for WM_SYSKEYDOWN); with Ctrl down the
    // message is a WM_KEYDOWN even when Alt is down too (AltGr), so then
    // Alt is asked as well.
    const auto virtual_key = static_cast<unsigned>(message.wParam);
    const bool ctrl = CtrlMatters(virtual_key) && Down(VK_CONTROL);
    const bool alt = (message.lParam & (LPARAM{1} << 29)) != 0 || (ctrl && Down(VK_MENU));
    if (virtual_key == VK_RETURN && alt && !ctrl) {
      // Held down, the key repeats; full screen changes once per press.
      if ((message.lParam & (LPARAM{1} << 30)) == 0) ToggleFullscreen();
      return;
    }
    const KeyDown key{virtual_key, ctrl, alt};
    if (const auto press = TranslateKeyDown(key)) {
      // Neither translated nor dispatched: the key comes only once, and
      // F10 does not open the window menu.
      queue_.Push(*press);
      return;
    }
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

KeyPress Win32Backend::NextKey(const Screen& screen) {
  MSG message;
  for (;;) {
    if (console_break_.exchange(false)) queue_.Push(KeyPress::CtrlBreak());
    if (const auto key = queue_.Pop()) return *key;
    // Nothing queued: what the program drew is shown, and xyscope sleeps
    // in GetMessage. Messages are taken one at a time: asking first whether
    // more wait would cost a round trip to the window system at every key,
    // so Ctrl+Pause typed in the window comes in its turn (Ctrl+C in the
    // console still goes ahead of every key).
    if (window_ && (must_present_ || presented_generation_ != screen.generation())) Present(screen);
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) {
      WriteDiagnostic("xyscope: lost the window while waiting for a key: " + ErrorText(GetLastError()));
      Exit(1);
    }
    // Nothing here posts WM_QUIT; should someone else, it ends the program
    // as Esc does.
    if (got == 0) return KeyPress::Char(pc::kEscape);
    Handle(message);
  }
}

void Win32Backend::Present(const Screen& screen) {
  const HWND window = window_.get();
  if (must_present_) changes_.Invalidate();
  const std::vector<Box>& boxes = changes_.Find(screen);
  if (const HDC dc = GetDC(window)) {
    Paint(window, dc, boxes, must_present_);
    ReleaseDC(window, dc);
  }
  presented_generation_ = screen.generation();
  must_present_ = false;
}

void Win32Backend::Paint(HWND window, HDC dc, const std::vector<Box>& boxes, bool with_border) {
  RECT client{0, 0, 0, 0};
  // Minimised, the window has no client area to show anything in.
  if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return;
  const RECT picture = PictureRect(client.right, client.bottom);
  if (with_border) {
    const auto black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT bands[] = {
        {0, 0, client.right, picture.top},
        {0, picture.bottom, client.right, client.bottom},
        {0, picture.top, picture.left, picture.bottom},
        {picture.right, picture.top, client.right, picture.bottom},
    };
    for (const RECT& band : bands) {
      if (band.right > band.left && band.bottom > band.top) FillRect(dc, &band, black);
    }
  }
  SetStretchBltMode(dc, COLORONCOLOR);
  const int k = (picture.right - picture.left) / kScreenWidth;
  // Scaled down to fit a screen smaller than the frame, a box's edges would
  // fall between pixels: the whole frame goes instead, once.
  const bool whole = k == 0 && !boxes.empty();
  for (const Box& b : whole ? kWholeScreen : boxes) {
    // The box's rows as a DIB of their own, so that the source is counted
    // from its top row whatever the DIB's direction.
    PaletteBitmapInfo info = kBitmapInfo;
    info.header.biHeight = -(b.bottom - b.top);
    const std::uint8_t* rows = CurrentScreen().pixels().data() + static_cast<std::size_t>(b.top) * kScreenWidth;
    const RECT to = whole ? picture
                          : RECT{picture.left + b.left * k, picture.top + b.top * k, picture.left + b.right * k,
                                 picture.top + b.bottom * k};
    const int shown =
        StretchDIBits(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, b.left, 0, b.right - b.left,
                      b.bottom - b.top, rows, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
    if (shown == 0 && !paint_failed_) {
      // Said once: the next frames would only say it again.
      WriteDiagnostic("xyscope: cannot draw into the window: " + ErrorText(GetLastError()));
      paint_failed_ = true;
    }
  }
}

void Win32Backend::ToggleFullscreen() {
  const HWND window = window_.get();
  if (!fullscreen_) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    placement_.length = sizeof placement_;
    if (!GetWindowPlacement(window, &placement_) ||
        !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
      WriteDiagnostic("xyscope: cannot switch to full screen: " + ErrorText(GetLastError()));
      return;
    }
    style_ = GetWindowLongPtrW(window, GWL_STYLE);
    SetWindowLongPtrW(window, GWL_STYLE, (style_ & ~static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW)) | WS_POPUP);
    const RECT& r = monitor.rcMonitor;
    SetWindowPos(window, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    fullscreen_ = true;
  } else {
    SetWindowLongPtrW(window, GWL_STYLE, style_);
    SetWindowPlacement(window, &placement_);
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    fullscreen_ = false;
  }
  InvalidateRect(window, nullptr, FALSE);
  must_present_ = true;
}

void Win32Backend::DiscardKeys() {
  queue_.Clear();
  MSG message;
  while (PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
  }
}

void Win32Backend::WriteConsoleLine(std::string_view cp866) {
  // Said once: the next line would fail the same way.
  if (console_failed_) return;
  if (!console_.WriteLine(cp866)) {
    console_failed_ = true;
    WriteDiagnostic("xyscope: cannot write on the console: " + ErrorText(GetLastError()));
  }
}

int Win32Backend::FinalStatus(int code) const { return code == 0 && console_failed_ ? 2 : code; }

void Win32Backend::WriteDiagnostic(std::string_view utf8) { console_.WriteDiagnostic(utf8); }

void Win32Backend::Exit(int code) {
  Shutdown();
  // After a double-click the farewell, or the reason for exit code 1, is
  // shown in a box; Ctrl+Break asked to stop at once.
  if (code != 255) console_.ShowKept(code != 0);
  std::exit(FinalStatus(code));
}

}  // namespace xyscope::win32
