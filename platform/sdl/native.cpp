// Xlib and wayland-client calls for what SDL 2.26 cannot do; see native.h.
#include "platform/sdl/native.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstring>

#if defined(SDL_VIDEO_DRIVER_WAYLAND)
#include <wayland-client-core.h>
#endif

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

bool X11WindowSize(SDL_Window* window, int& width, int& height) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

std::string LostDisplay(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  // SDL 2.26 reports a failed Wayland dispatch as SDL_QUIT alone, the same
  // event as a close; only the connection's own error tells them apart.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_WAYLAND &&
      info.info.wl.display) {
    if (const int error = wl_display_get_error(info.info.wl.display); error != 0) {
      return std::string("lost the Wayland display: ") + std::strerror(error);
    }
  }
#else
  (void)window;
#endif
  return {};
}

}  // namespace xyscope::sdl
