// Console lines and process end, routed to the installed backend.
#include "platform/core/console.h"

#include <cstdlib>

#include "platform/core/backend.h"

namespace xyscope {

void WriteLine(std::string_view cp866) { CurrentBackend().WriteConsoleLine(cp866); }

void Halt(int code) {
  CurrentBackend().Exit(code);
  std::abort();  // a backend's Exit never returns
}

}  // namespace xyscope
