// The floor for xyscope.exe's figures: the least Win32 window that does the
// same work per key. It fills a 640x480 8-bit DIB with the 16 colours and
// shows it with StretchDIBits, once per key, and otherwise waits in
// GetMessage. Esc or closing the window ends it.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Win32's BITMAPINFO declares a single palette entry; this layout puts 16 right behind the header,
// so a pointer to it can be passed as a BITMAPINFO.
struct Info {
  BITMAPINFOHEADER header;
  RGBQUAD colours[16];
};

Info g_info{};
// One palette index per byte. DIB rows are padded to 4 bytes, and 640 divides by 4, so the rows
// sit back to back.
std::vector<unsigned char> g_pixels(kWidth* kHeight);
unsigned char g_fill = 0;

void Show(HWND window, HDC dc) {
  StretchDIBits(dc, 0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, g_pixels.data(),
                reinterpret_cast<const BITMAPINFO*>(&g_info), DIB_RGB_COLORS, SRCCOPY);
  (void)window;
}

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_KEYDOWN:
      if (wparam == VK_ESCAPE) {
        PostQuitMessage(0);
        return 0;
      }
      // Runs 1, 2 ... 15, 0, so each key changes the picture and the index stays inside the
      // 16-entry palette.
      g_fill = static_cast<unsigned char>((g_fill + 1) % 16);
      std::memset(g_pixels.data(), g_fill, g_pixels.size());
      // Drawn at once instead of through InvalidateRect, since pending WM_PAINTs merge and several
      // keys could then share one frame.
      if (const HDC dc = GetDC(window)) {
        Show(window, dc);
        ReleaseDC(window, dc);
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint also validates the window; without it WM_PAINT would keep coming.
      if (const HDC dc = BeginPaint(window, &paint)) {
        Show(window, dc);
        EndPaint(window, &paint);
      }
      return 0;
    }
    case WM_CLOSE: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

int main() {
  g_info.header.biSize = sizeof(BITMAPINFOHEADER);
  g_info.header.biWidth = kWidth;
  // A negative height makes the DIB top-down, with row 0 first in memory.
  g_info.header.biHeight = -kHeight;
  g_info.header.biPlanes = 1;
  g_info.header.biBitCount = 8;
  // Zero would mean 256 entries at 8 bits, more than the array holds.
  g_info.header.biClrUsed = 16;
  for (int i = 0; i < 16; ++i) {
    // Even greys: 0 gives 0, 15 gives 255.
    const auto level = static_cast<BYTE>(i * 17);
    g_info.colours[i] = RGBQUAD{level, level, level, 0};
  }
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = Proc;
  window_class.hInstance = instance;
  window_class.lpszClassName = L"floor";
  if (!RegisterClassExW(&window_class)) return 1;
  // Grown from client to outer size; left and top may turn negative, hence the subtractions below.
  RECT frame{0, 0, kWidth, kHeight};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  const HWND window =
      CreateWindowExW(0, L"floor", L"floor", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                      frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, SW_SHOWDEFAULT);
  MSG message;
  // Stops on WM_QUIT (0) and on an error (-1) alike.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
