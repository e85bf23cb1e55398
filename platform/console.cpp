// Console lines and process end, routed to the installed backend.
#include "platform/console.h"

#include <cstdlib>

#include "platform/backend.h"

namespace xyscope {

namespace {
Backend* g_backend = nullptr;
}  // namespace

void SetBackend(Backend& backend) { g_backend = &backend; }

Backend& CurrentBackend() { return *g_backend; }

void WriteLine(std::string_view cp866) { CurrentBackend().WriteConsoleLine(cp866); }

void Halt(int code) {
  CurrentBackend().Exit(code);
  std::abort();  // a backend's Exit never returns
}

}  // namespace xyscope
