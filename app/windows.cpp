// xyscope.exe: the oscilloscope in a Windows window.
#include "platform/win32/win32_backend.h"
#include "src/oscilloscope.h"

int main() {
  xyscope::win32::Win32Backend backend;
  xyscope::SetBackend(backend);
  backend.Exit(xyscope::RunOscilloscope());
}
