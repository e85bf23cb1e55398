// Signal handlers. They run on whatever the program was doing, so they use
// only async-signal-safe calls: write, tcgetattr, _exit.
#include "platform/posix/signals.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/tty_console.h"

namespace xyscope {

namespace {

volatile sig_atomic_t g_console_fd = 1;

// True when fd is a terminal that echoes a typed Ctrl+C as "^C".
bool EchoesControlCharacters(int fd) {
  termios mode;
  if (tcgetattr(fd, &mode) != 0) return false;
  return (mode.c_lflag & (ECHO | ECHOCTL)) == (ECHO | ECHOCTL);
}

extern "C" void OnInterrupt(int, siginfo_t* info, void*) {
  static const char kCaretC[] = "^C\n";
  const char* text = kCaretC;
  std::size_t size = sizeof kCaretC - 1;
  // SI_KERNEL: the terminal's line discipline sent it, for a typed Ctrl+C.
  if (info && info->si_code == SI_KERNEL && EchoesControlCharacters(g_console_fd)) {
    text += 2;
    size -= 2;
  }
  // Nothing is left to tell if the console is gone; the exit code still is.
  (void)WriteAll(g_console_fd, text, size);
  _exit(255);
}

}  // namespace

std::string InstallSignalHandlers(int console_fd) {
  g_console_fd = console_fd;
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  if (sigaction(SIGPIPE, &ignore, nullptr) != 0) {
    return std::string("xyscope: cannot ignore SIGPIPE: ") + std::strerror(errno);
  }
  struct sigaction inherited = {};
  if (sigaction(SIGINT, nullptr, &inherited) != 0) {
    return std::string("xyscope: cannot catch Ctrl+C: ") + std::strerror(errno);
  }
  if ((inherited.sa_flags & SA_SIGINFO) == 0 && inherited.sa_handler == SIG_IGN) return {};
  struct sigaction action = {};
  action.sa_sigaction = OnInterrupt;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGINT, &action, nullptr) != 0) {
    return std::string("xyscope: cannot catch Ctrl+C: ") + std::strerror(errno);
  }
  return {};
}

}  // namespace xyscope
