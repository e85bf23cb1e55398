// Process signals on the desktop. SIGINT (Ctrl+C in the terminal that
// started the program, or kill -INT) is Ctrl+Break: "^C" and a line break on
// the console, and exit code 255. Every other signal keeps the action the
// program inherited, so `nohup xyscope` survives a hangup and SIGTERM ends
// it as it ends any program. SIGPIPE alone is ignored: a write to a pipe
// nobody reads then fails with EPIPE and is reported as any failed write.
#pragma once

#include <string>

namespace xyscope {

// Ignores SIGPIPE and installs the SIGINT handler; console_fd is where "^C"
// goes. A SIGINT inherited as ignored (a program started in the background
// by a script) stays ignored. When the terminal itself sent the signal and
// echoes control characters, it has shown "^C" already, and the handler adds
// only the line break. Returns an empty string, or one line saying why it
// failed.
[[nodiscard]] std::string InstallSignalHandlers(int console_fd);

}  // namespace xyscope
