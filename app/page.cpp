// xyscope in a browser page.
#include "platform/web/web_backend.h"
#include "src/oscilloscope.h"

namespace {

// The Y signal's settings, for the page's links and saved pictures.
xyscope::web::Settings SignalY() {
  const xyscope::SignalSettingsRecord& s = xyscope::SignalSettings;
  return {.amplitude = s.AmplitudeY, .multiplier = s.MultiplierY, .phase = static_cast<int>(s.PhaseY)};
}

}  // namespace

int main() {
  // Lives as long as the page keeps this instance. The program's first wait
  // for a key suspends main, and each key the page takes wakes it there.
  static xyscope::web::WebBackend backend(&SignalY);
  xyscope::SetBackend(backend);
  backend.Exit(xyscope::RunOscilloscope());
}
