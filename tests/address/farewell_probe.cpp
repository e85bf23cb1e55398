// Runs the program on the headless backend with Esc as its only key and
// writes the console lines it said, as the CP866 bytes it gave the console,
// each with a line break. The address test reads them from a build
// configured with another address.
#include <cstdio>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/pc_keys.h"
#include "platform/headless/headless_backend.h"
#include "src/oscilloscope.h"

int main() {
  using namespace xyscope;
  HeadlessBackend backend(std::vector<KeyPress>{KeyPress::Char(pc::kEscape)});
  SetBackend(backend);
  if (RunOscilloscope() != 0) return 1;
  for (const auto& line : backend.console_lines()) {
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() || std::fputc('\n', stdout) == EOF) return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
