// Times windows from outside, as the X server sees them.
//
//   xbench startup X Y RRGGBB CMD [ARG...]
//     Runs CMD, waits for its first window to map and for a frame in which
//     pixel (X, Y) has colour RRGGBB, prints the milliseconds from exec to
//     that frame, then presses Esc and prints the milliseconds until CMD
//     exits.
//   xbench latency WINDOW N
//     Focuses WINDOW and presses Home and End in turn N times. For each, the
//     time from sending the key to the window's next content change (a
//     DAMAGE event) is one sample. Prints the median and the 99th
//     percentile in milliseconds.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "xbench: %s\n", what);
  std::exit(1);
}

// Waits for the next X event, up to timeout_ms; false on timeout.
bool NextEvent(Display* d, XEvent& e, int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!XPending(d)) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(ConnectionNumber(d), &fds);
    timeval tv{static_cast<time_t>(left / 1000000), static_cast<suseconds_t>(left % 1000000)};
    select(ConnectionNumber(d) + 1, &fds, nullptr, nullptr, &tv);
  }
  XNextEvent(d, &e);
  return true;
}

unsigned long PixelAt(Display* d, Window w, int x, int y) {
  XImage* img = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!img) return ~0ul;
  const unsigned long p = XGetPixel(img, 0, 0);
  XDestroyImage(img);
  return p & 0xFFFFFF;
}

void Tap(Display* d, KeySym sym) {
  const KeyCode code = XKeysymToKeycode(d, sym);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  XFlush(d);
}

int Startup(Display* d, int damage_event, int x, int y, unsigned long colour, char** argv) {
  const Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, False);
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // The program's own output would mix with ours.
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp(argv[0], argv);
    _exit(127);
  }
  Window window = 0;
  Damage damage = 0;
  double first_frame = -1;
  XEvent e;
  while (first_frame < 0) {
    if (!NextEvent(d, e, 10000)) Die("no frame within 10 s");
    if (e.type == MapNotify && window == 0) {
      window = e.xmap.window;
      damage = XDamageCreate(d, window, XDamageReportNonEmpty);
      XSync(d, False);
    } else if (e.type == damage_event + XDamageNotify) {
      XDamageSubtract(d, damage, None, None);
    } else {
      continue;
    }
    if (window && PixelAt(d, window, x, y) == colour) first_frame = Ms(start, Clock::now());
  }
  XSetInputFocus(d, window, RevertToParent, CurrentTime);
  XSync(d, False);
  const auto esc = Clock::now();
  Tap(d, XK_Escape);
  int status = 0;
  waitpid(pid, &status, 0);
  const double exit_ms = Ms(esc, Clock::now());
  std::printf("%.3f %.3f\n", first_frame, exit_ms);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

int Latency(Display* d, int damage_event, Window window, int n) {
  XSetInputFocus(d, window, RevertToParent, CurrentTime);
  const Damage damage = XDamageCreate(d, window, XDamageReportNonEmpty);
  XSync(d, False);
  std::vector<double> samples;
  XEvent e;
  for (int i = 0; i < n; ++i) {
    // Let the previous frame settle, then start from an empty damage region.
    usleep(5000);
    while (XPending(d)) XNextEvent(d, &e);
    XDamageSubtract(d, damage, None, None);
    XSync(d, False);
    const auto sent = Clock::now();
    Tap(d, i % 2 == 0 ? XK_Home : XK_End);
    for (;;) {
      if (!NextEvent(d, e, 2000)) Die("a key brought no new frame within 2 s");
      if (e.type == damage_event + XDamageNotify) break;
    }
    samples.push_back(Ms(sent, Clock::now()));
  }
  std::sort(samples.begin(), samples.end());
  const auto at = [&](double q) {
    return samples[std::min(samples.size() - 1, static_cast<std::size_t>(q * static_cast<double>(samples.size())))];
  };
  std::printf("%.3f %.3f\n", at(0.5), at(0.99));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) Die("usage: xbench startup X Y RRGGBB CMD... | xbench latency WINDOW N");
  Display* d = XOpenDisplay(nullptr);
  if (!d) Die("cannot open the display");
  int damage_event = 0, damage_error = 0, xtest_event = 0, xtest_error = 0, major = 0, minor = 0;
  if (!XDamageQueryExtension(d, &damage_event, &damage_error)) Die("no DAMAGE extension");
  if (!XTestQueryExtension(d, &xtest_event, &xtest_error, &major, &minor)) Die("no XTEST extension");
  const std::string_view mode = argv[1];
  if (mode == "startup" && argc >= 6) {
    return Startup(d, damage_event, std::atoi(argv[2]), std::atoi(argv[3]), std::strtoul(argv[4], nullptr, 16),
                   argv + 5);
  }
  if (mode == "latency" && argc == 4) {
    return Latency(d, damage_event, std::strtoul(argv[2], nullptr, 0), std::atoi(argv[3]));
  }
  Die("usage: xbench startup X Y RRGGBB CMD... | xbench latency WINDOW N");
}
