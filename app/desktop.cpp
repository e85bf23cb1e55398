// xyscope: the oscilloscope in a desktop window.
#include "platform/desktop/desktop_backend.h"
#include "src/oscilloscope.h"

int main() {
  const auto backend = xyscope::MakeDesktopBackend();
  xyscope::SetBackend(*backend);
  return backend->FinalStatus(xyscope::RunOscilloscope());
}
