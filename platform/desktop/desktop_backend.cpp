// The desktop backend: the window's screen and keys, the terminal's lines.
#include "platform/desktop/desktop_backend.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/posix/signals.h"
#include "platform/posix/std_fds.h"

namespace xyscope {

// Joins the SDL window and the terminal console behind the Backend interface: keys come from the
// window, text lines go to the console, and trouble is told on standard error. A failed console
// write sets a flag that drops later lines and that FinalStatus turns into a failing exit code.
DesktopBackend::DesktopBackend() {
  if (const std::string failed = InstallSignalHandlers(console_.fd()); !failed.empty()) WriteDiagnostic(failed);
}

DesktopBackend::DesktopBackend(int console_fd) : console_(console_fd, "UTF-8") {}

void DesktopBackend::WriteConsoleLine(std::string_view cp866) {
  if (console_failed_) return;
  if (!console_.WriteLine(cp866)) {
    // Saved first, since building the message could overwrite errno.
    const int error = errno;
    console_failed_ = true;
    WriteDiagnostic("xyscope: cannot write on " + std::string(console_.name()) + ": " + std::strerror(error));
  }
}

int DesktopBackend::FinalStatus(int code) const { return code == 0 && console_failed_ ? 2 : code; }

void TellOnStderr(std::string_view utf8) {
  std::string line(utf8);
  line += '\n';
  (void)WriteAll(2, line.data(), line.size());
}

void DesktopBackend::WriteDiagnostic(std::string_view utf8) { TellOnStderr(utf8); }

KeyPress DesktopBackend::NextKey(const Screen& screen) {
  if (const auto key = window_.NextKey(screen)) return *key;
  Exit(1);  // the display is gone, as the window said
}

void DesktopBackend::Exit(int code) {
  // std::exit does not unwind the stack, so the window is closed by hand.
  window_.Close();
  std::exit(FinalStatus(code));
}

std::unique_ptr<Backend> MakeDesktopBackend() {
  OpenClosedStandardFds();
  return std::make_unique<DesktopBackend>();
}

}  // namespace xyscope
