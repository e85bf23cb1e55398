// xyscope in a browser page.
#include "platform/web/web_backend.h"
#include "src/oscilloscope.h"

int main() {
  // Lives as long as the page keeps this instance. The program's first wait
  // for a key suspends main, and each key the page takes wakes it there.
  static xyscope::web::WebBackend backend;
  xyscope::SetBackend(backend);
  backend.Exit(xyscope::RunOscilloscope());
}
