// Xlib and wayland-client calls for what SDL 2.26 cannot do; see native.h.
#include "platform/sdl/native.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#if defined(SDL_VIDEO_DRIVER_WAYLAND)
#include <wayland-client-core.h>
#endif

namespace xyscope::sdl {

namespace {

#include "platform/sdl/icon_data.inc"

// Stays null until IgnoreLateWakeUpErrors stores the handler it replaced; DropLateWakeUps passes
// on what it does not drop.
XErrorHandler g_previous = nullptr;

// Both tests must hold: BadWindow from any request other than SendEvent still goes to g_previous.
// Xlib keeps one error handler for the whole process, so this sees the errors of every connection,
// SDL's included.
int DropLateWakeUps(Display* display, XErrorEvent* error) {
  // The window a wake-up was meant for is gone: nobody waits any more.
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return g_previous ? g_previous(display, error) : 0;
}

// Xlib ends the process itself if an I/O error handler returns, so this one leaves through _exit,
// which skips exit handlers and static destructors that might use the dead connection.
int LostXDisplay(Display*) {
  // Taken first, since building the message may change errno.
  const int error = errno;
  // A server that went away leaves errno at whatever the last read left,
  // often EAGAIN, which would only mislead; other errors tell why.
  const bool telling = error != 0 && error != EAGAIN && error != EINTR && error != EPIPE;
  const std::string line = std::string("xyscope: lost the X display: ") +
                           (telling ? std::strerror(error) : "the connection to the server broke") + "\n";
  // Nothing else can be told if standard error is gone too.
  (void)!::write(STDERR_FILENO, line.data(), line.size());
  ::_exit(1);
}

}  // namespace

void ReportLostXDisplay() { XSetIOErrorHandler(LostXDisplay); }

void IgnoreLateWakeUpErrors() {
  // The static initialiser runs once however often this is called. A second XSetErrorHandler would
  // return DropLateWakeUps itself, and g_previous would then make it call itself without end.
  static const bool installed = [] {
    g_previous = XSetErrorHandler(DropLateWakeUps);
    return true;
  }();
  (void)installed;
}

bool X11WindowSize(SDL_Window* window, int& width, int& height) {
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo needs the caller's SDL version filled in beforehand and fails without it.
  SDL_VERSION(&info.version);
  if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  XWindowAttributes attributes;
  // Asks the X server, not SDL's own record of the window. On failure width and height keep their
  // old values.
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
  // Both sizes go in one call because PropModeReplace discards whatever the property held; a
  // second call would leave only its own icon.
  XChangeProperty(display, info.info.x11.window, icon, cardinal, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(words.data()), static_cast<int>(words.size()));
  // Sends the buffered request now without waiting for a reply, so true means sent, not accepted.
  XFlush(display);
  return true;
}

namespace {

struct X11Window {
  Display* display = nullptr;
  Window window = 0;
  XWindowAttributes attributes{};
};

// May fill display and window and still return false when the attributes cannot be read; use out
// only after true.
bool GetX11Window(SDL_Window* window, X11Window& out) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  out.display = info.info.x11.display;
  out.window = info.info.x11.window;
  return XGetWindowAttributes(out.display, out.window, &out.attributes) != 0;
}

// Classes whose pixel values index a colormap of RGB cells; the grey classes do not count.
bool ColourMapped(const Visual* visual) { return visual->c_class == PseudoColor || visual->c_class == StaticColor; }

}  // namespace

unsigned long DrawableVisual(SDL_Window* window) {
  X11Window x;
  if (!GetX11Window(window, x)) return 0;
  const int screen = XScreenNumberOfScreen(x.attributes.screen);
  XVisualInfo wanted{};
  wanted.screen = screen;
  wanted.c_class = TrueColor;
  int count = 0;
  XVisualInfo* found = XGetVisualInfo(x.display, VisualScreenMask | VisualClassMask, &wanted, &count);
  unsigned long chosen = 0;
  // Depth is the outer loop so that a 24-bit visual wins over a 32-bit one wherever the server
  // lists them. The masks are compared too, as depth alone would let through a visual with red and
  // blue swapped.
  for (const int depth : {24, 32}) {
    for (int i = 0; i < count && chosen == 0; ++i) {
      const XVisualInfo& v = found[i];
      if (v.depth == depth && v.red_mask == 0xFF0000 && v.green_mask == 0xFF00 && v.blue_mask == 0xFF) {
        chosen = v.visualid;
      }
    }
  }
  if (found) XFree(found);
  if (chosen != 0) return chosen;
  Visual* fallback = DefaultVisual(x.display, screen);
  if (ColourMapped(fallback) && DefaultDepth(x.display, screen) == 8) return XVisualIDFromVisual(fallback);
  return 0;
}

bool MapColours(SDL_Window* window, const std::array<std::uint32_t, 16>& rgb, std::array<SDL_Color, 256>& palette) {
  X11Window x;
  if (!GetX11Window(window, x) || !ColourMapped(x.attributes.visual) || x.attributes.depth != 8) return false;
  const int screen = XScreenNumberOfScreen(x.attributes.screen);
  // The default colormap belongs to the default visual, and X refuses a window a colormap made for
  // another visual.
  if (x.attributes.visual != DefaultVisual(x.display, screen)) return false;
  const Colormap colormap = DefaultColormap(x.display, screen);
  // Filled apart from palette, so a failure midway leaves the caller's array untouched.
  std::array<SDL_Color, 256> mapped;
  // Far from every colour of the frame, so that none maps to a cell of it.
  mapped.fill(SDL_Color{0x20, 0x70, 0x38, 0xFF});
  for (const std::uint32_t colour : rgb) {
    XColor cell{};
    // Times 257 stretches 8 bits to X's 16 exactly: 0xAA becomes 0xAAAA and 0xFF becomes 0xFFFF.
    cell.red = static_cast<unsigned short>((colour >> 16 & 0xFF) * 257);
    cell.green = static_cast<unsigned short>((colour >> 8 & 0xFF) * 257);
    cell.blue = static_cast<unsigned short>((colour & 0xFF) * 257);
    cell.flags = DoRed | DoGreen | DoBlue;
    // The server picks the cell, so pixel can be any number; above 255 it would index past the end
    // of mapped.
    if (XAllocColor(x.display, colormap, &cell) == 0 || cell.pixel > 255) return false;
    // XAllocColor has overwritten cell with the nearest colour the hardware has. The entry takes
    // the requested colour instead, so that looking that colour up finds an exact match.
    mapped[cell.pixel] =
        SDL_Color{static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8), static_cast<Uint8>(colour), 0xFF};
  }
  XSetWindowColormap(x.display, x.window, colormap);
  XFlush(x.display);
  palette = mapped;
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
    // Reads the error libwayland has recorded for the connection, 0 while it works. Such an error
    // is final, so a nonzero value cannot be left over from a trouble since mended.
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
