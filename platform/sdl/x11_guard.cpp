// The Xlib error handler for SDL's late wake-up messages. Kept apart: Xlib's
// headers define names such as KeyPress and None as macros.
#include "platform/sdl/x11_guard.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace xyscope::sdl {

namespace {

XErrorHandler g_previous = nullptr;

int DropLateWakeUps(Display* display, XErrorEvent* error) {
  // The window a wake-up was meant for is gone: nobody waits any more.
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return g_previous ? g_previous(display, error) : 0;
}

}  // namespace

void IgnoreLateWakeUpErrors() {
  static const bool installed = [] {
    g_previous = XSetErrorHandler(DropLateWakeUps);
    return true;
  }();
  (void)installed;
}

}  // namespace xyscope::sdl
