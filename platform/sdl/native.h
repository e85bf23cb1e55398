// What SDL 2.26 cannot do for the window, done with Xlib and wayland-client
// themselves. Kept in one file: Xlib's headers define names such as
// KeyPress and None as macros, and each call here goes once SDL can make it.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>

namespace xyscope::sdl {

// Installs, once and before SDL opens its X connections, an Xlib error
// handler that drops BadWindow errors of SendEvent requests and hands every
// other error to the handler that was there before.
//
// Why: SDL wakes its own event wait by sending a message to the program's
// window over a second X connection. When a key ends the wait and the
// program then closes the window at once (Esc, Ctrl+Break), the server may
// take the window down before it handles that message. The error then
// comes back while SDL closes that connection, and Xlib's default handler
// would end the program with exit code 1 instead of its own.
void IgnoreLateWakeUpErrors();

// Ends the process with one "xyscope: lost the X display: ..." line on
// standard error and exit code 1 when the X connection breaks (the server
// killed, the network gone), as for a lost Wayland display; Xlib's own
// handler would print several lines of its own first.
void ReportLostXDisplay();

// The size of the X window itself; false when the window is no X window or
// X does not answer. SDL 2.26 takes a full screen it asked a window manager
// for as done after 100 ms, whether or not one did it, and from then on its
// window size and surface are the desktop's while the X window is as it was.
bool X11WindowSize(SDL_Window* window, int& width, int& height);

// Gives an X window its icon at 32 and 48 pixels (_NET_WM_ICON), for
// taskbars that do not find it through the desktop entry. SDL 2.26 sets one
// size only. Returns false when that fails; other windows get none.
bool SetX11WindowIcons(SDL_Window* window);

// Another visual of the X window's screen that SDL can draw into, for when
// SDL_GetWindowSurface fails on the one SDL chose, or 0 if there is none.
// SDL 2.26 knows no 30-bit pixels (it takes the depth for the bits per
// pixel) nor 8-bit TrueColor masks, and it never tries another visual. In
// order: a TrueColor visual with 8-bit red, green and blue (depth 24 or 32),
// then the screen's default visual if it is PseudoColor or StaticColor with
// 8 bits, whose colormap is the one the screen shows.
unsigned long DrawableVisual(SDL_Window* window);

// For an X window on a colour-mapped visual: allocates the colours of rgb
// (0xRRGGBB) in the screen's default colormap, gives the window that
// colormap (SDL makes one of its own, which nothing installs), and sets
// palette so that entry p holds the colour shown for pixel value p: the
// 8-bit window surface's palette, through which SDL maps colours to pixels.
// Entries no colour took hold a colour none of rgb is near. False, changing
// nothing, for any other window or when a colour cannot be had.
bool MapColours(SDL_Window* window, const std::array<std::uint32_t, 16>& rgb, std::array<SDL_Color, 256>& palette);

// Why SDL_QUIT came, when it was no close: "lost the Wayland display: ..."
// once the compositor has gone or dropped the connection, else empty.
std::string LostDisplay(SDL_Window* window);

}  // namespace xyscope::sdl
