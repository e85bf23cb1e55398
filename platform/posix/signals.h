// Process signals on the desktop. SIGINT (Ctrl+C in the terminal that
// started the program) is Ctrl+Break: "^C" on the console and exit 255.
// SIGTERM and SIGHUP end the process at once, as their default does.
#pragma once

namespace xyscope {

// Installs the handlers; console_fd is where "^C" goes.
void InstallSignalHandlers(int console_fd);

}  // namespace xyscope
