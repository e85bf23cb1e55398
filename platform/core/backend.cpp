// The one installed backend, which every platform call goes through.
#include "platform/core/backend.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/graphics.h"

namespace xyscope {

namespace {

Backend* g_backend = nullptr;

// A fault of the code that calls the platform, not one a user can meet:
// told as plainly as it can be, then the process stops.
[[noreturn]] void Misuse(const char* what) {
  // Plain writes, not fprintf: the page would carry a formatter for this
  // one line.
  std::fputs("xyscope: ", stderr);
  std::fputs(what, stderr);
  std::fputs("\n", stderr);
  std::fflush(stderr);
  std::abort();
}

}  // namespace

void SetBackend(Backend& backend) {
  // The open screen belongs to the backend that opened it: CloseGraph must
  // reach that one.
  if (g_backend && g_backend != &backend && CurrentScreen().is_open()) {
    Misuse("SetBackend: another backend cannot take over while the screen is open (CloseGraph first)");
  }
  g_backend = &backend;
}

Backend& CurrentBackend() {
  if (!g_backend) Misuse("no backend: the entry point must call SetBackend before any platform call");
  return *g_backend;
}

}  // namespace xyscope
