// xyscope in a browser page.
#include "platform/web/web_backend.h"
#include "src/oscilloscope.h"

namespace {

// The program, from its first frame to its end; each key the page takes
// resumes it where it waits.
[[noreturn]] void RunPage() { xyscope::CurrentBackend().Exit(xyscope::RunOscilloscope()); }

}  // namespace

int main() {
  // Lives as long as the page keeps this instance: the program never ends.
  static xyscope::web::WebBackend backend;
  xyscope::SetBackend(backend);
  backend.Start(&RunPage);
  return 0;
}
