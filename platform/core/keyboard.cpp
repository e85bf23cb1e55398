// The two-read key protocol over the backend's queue of key presses.
#include "platform/core/keyboard.h"

#include <optional>

#include "platform/core/backend.h"
#include "platform/core/console.h"
#include "platform/core/graphics.h"

namespace xyscope {

namespace {
// The scan code owed to the next read after an extended key gave 0.
std::optional<std::uint8_t> g_pending_scan;
}  // namespace

std::uint8_t ReadKey() {
  if (g_pending_scan) {
    const std::uint8_t scan = *g_pending_scan;
    g_pending_scan.reset();
    return scan;
  }
  Backend& backend = CurrentBackend();
  const KeyPress key = backend.NextKey(CurrentScreen());
  switch (key.kind) {
    case KeyPress::Kind::Character: return key.code;
    case KeyPress::Kind::Extended: g_pending_scan = key.code; return 0;
    case KeyPress::Kind::Break: break;
  }
  backend.DiscardKeys();
  WriteLine("^C");
  Halt(255);
}

}  // namespace xyscope
