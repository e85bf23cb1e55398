// What the tests under wine do to xyscope.exe from inside Windows:
//   wine_helper.exe no-window PROGRAM   starts PROGRAM as a launcher does,
//                                       with CREATE_NO_WINDOW, and exits
//                                       with its exit code
//   wine_helper.exe display WIDTH HEIGHT  changes the screen's resolution,
//                                       as plugging in a projector can
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "wine_helper: %s failed: error %lu\n", what, GetLastError());
  return 120;
}

int NoWindow(const wchar_t* program) {
  std::wstring command = L"\"" + std::wstring(program) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &process)) {
    return Fail("CreateProcessW");
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 121;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

int Display(int width, int height) {
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  mode.dmPelsWidth = static_cast<DWORD>(width);
  mode.dmPelsHeight = static_cast<DWORD>(height);
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  const LONG result = ChangeDisplaySettingsW(&mode, 0);
  if (result != DISP_CHANGE_SUCCESSFUL) {
    std::fprintf(stderr, "wine_helper: ChangeDisplaySettingsW(%dx%d) gave %ld\n", width, height, result);
    return 122;
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wcscmp(argv[1], L"no-window") == 0) return NoWindow(argv[2]);
  if (argc == 4 && std::wcscmp(argv[1], L"display") == 0) {
    return Display(static_cast<int>(std::wcstol(argv[2], nullptr, 10)),
                   static_cast<int>(std::wcstol(argv[3], nullptr, 10)));
  }
  std::fprintf(stderr, "usage: wine_helper.exe no-window PROGRAM | display WIDTH HEIGHT\n");
  return 2;
}
