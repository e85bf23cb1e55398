// Signal handlers. They run on whatever the program was doing, so they use
// only async-signal-safe calls: write, _exit, signal, raise.
#include "platform/posix/signals.h"

#include <signal.h>
#include <unistd.h>

#include "platform/posix/tty_console.h"

namespace xyscope {

namespace {

volatile sig_atomic_t g_console_fd = 1;

extern "C" void OnInterrupt(int) {
  static const char kCaretC[] = "^C\n";
  WriteAll(g_console_fd, kCaretC, sizeof kCaretC - 1);
  _exit(255);
}

extern "C" void OnTerminate(int sig) {
  signal(sig, SIG_DFL);
  raise(sig);
}

void Install(int sig, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

}  // namespace

void InstallSignalHandlers(int console_fd) {
  g_console_fd = console_fd;
  Install(SIGINT, OnInterrupt);
  Install(SIGTERM, OnTerminate);
  Install(SIGHUP, OnTerminate);
}

}  // namespace xyscope
