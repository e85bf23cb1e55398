// Xlib and wayland-client calls for what SDL 2.26 cannot do; see native.h.
#include "platform/sdl/native.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#if defined(SDL_VIDEO_DRIVER_WAYLAND)
#include <wayland-client-core.h>
#endif

namespace xyscope::sdl {

namespace {

#include "platform/sdl/icon_data.inc"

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

bool SetX11WindowIcons(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  // Format 32 properties travel as longs, whatever a long's size.
  std::vector<long> words;
  words.reserve(std::size(kIcon32) + std::size(kIcon48));
  for (const std::uint32_t word : kIcon32) words.push_back(static_cast<long>(word));
  for (const std::uint32_t word : kIcon48) words.push_back(static_cast<long>(word));
  Display* display = info.info.x11.display;
  const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
  const Atom cardinal = XInternAtom(display, "CARDINAL", False);
  if (icon == 0 || cardinal == 0) return false;
  XChangeProperty(display, info.info.x11.window, icon, cardinal, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(words.data()), static_cast<int>(words.size()));
  XFlush(display);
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
