// Ends xyscope when SDL waits on a Wayland display that is gone.
//
// While it makes and shows a window, SDL 2.26 waits for the compositor's
// answer in a loop of wl_display_dispatch calls that never looks at their
// result. If the
// compositor dies then (in the first few tens of milliseconds of a start,
// say), every call fails at once and the loop spins at full CPU forever.
// A display with an error is lost for good, so this one definition in
// front of wayland-client's ends the process there, as a display lost at
// any other time ends it: one line on standard error and exit code 1.
// Every call on a sound display passes through unchanged.
//
// It must be the executable's own definition to take effect, and so is
// linked as an object, not from a static library.
#include <SDL.h>

#if defined(SDL_VIDEO_DRIVER_WAYLAND)

#include <dlfcn.h>
#include <unistd.h>
#include <wayland-client-core.h>

#include <cstring>
#include <string>

#include "platform/posix/tty_console.h"

extern "C" int wl_display_dispatch(struct wl_display* display) {
  using Fn = int (*)(struct wl_display*);
  static const Fn next = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "wl_display_dispatch"));
  if (!next) return -1;
  const int dispatched = next(display);
  if (dispatched >= 0) return dispatched;
  const int error = wl_display_get_error(display);
  if (error == 0) return dispatched;
  const std::string line = std::string("xyscope: lost the Wayland display: ") + std::strerror(error) + "\n";
  // Nothing else can be told if standard error is gone too.
  (void)xyscope::WriteAll(STDERR_FILENO, line.data(), line.size());
  ::_exit(1);
}

#endif
