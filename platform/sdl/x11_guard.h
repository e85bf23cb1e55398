// A guard against one late X error that SDL's X11 driver provokes itself.
#pragma once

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

}  // namespace xyscope::sdl
