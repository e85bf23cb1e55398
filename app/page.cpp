// xyscope in a browser page.
#include "platform/web/web_backend.h"
#include "src/oscilloscope.h"

int main() {
  // Lives as long as the page keeps this instance: Exit never returns.
  static xyscope::web::WebBackend backend;
  xyscope::SetBackend(backend);
  backend.Exit(xyscope::RunOscilloscope());
}
