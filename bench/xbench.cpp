// Times windows from outside, as the X server sees them.
//
//   xbench startup X Y RRGGBB CMD [ARG...]
//     Runs CMD, waits for its first window to map and for a frame in which
//     pixel (X, Y) has colour RRGGBB, prints the milliseconds from exec to
//     that frame, then presses Esc and prints the milliseconds until CMD
//     exits. Exits 3 (the times still printed) if CMD ended non-zero.
//   xbench window PID
//     Prints the id of the program's own window: the viewable top-level
//     window whose _NET_WM_PID is PID (not the root, nor a hidden helper
//     window). Waits up to 30 s for it.
//   xbench latency WINDOW N
//     Focuses WINDOW and presses Home and End in turn N times. For each, the
//     time from sending the key to the last change of the window's content
//     that belongs to the frame it brings (DAMAGE events of each drawing
//     request, until 2 ms pass without one) is one sample. Prints the
//     samples in milliseconds, one a line.
//   xbench paced WINDOW N QUIET_MS
//     Focuses WINDOW and presses N keys of a random walk of the six keys
//     (Home, End, Left, Right, Up, Down, from a fixed seed, so the same in
//     every run), each only after the window has shown the last one's frame
//     (a DAMAGE event, then QUIET_MS with no more), so every key presents.
//     Every key changes the figure, and two in three change the multiplier
//     or the phase; no cycle of keys repeats that a cache could fit.
//   xbench rate WINDOW N INTERVAL_US
//     Focuses WINDOW and presses N keys of the same walk, one
//     every INTERVAL_US microseconds on a fixed clock (a key sent late is
//     not made up for, so no two are closer than that); then waits until
//     the window has been still for 300 ms. Prints the seconds the keys took.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kUsage =
    "usage: xbench startup X Y RRGGBB CMD... | window PID | latency WINDOW N | paced WINDOW N QUIET_MS | "
    "rate WINDOW N INTERVAL_US";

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

// The six controls, in the order the paced and fixed-rate bursts press them.
constexpr KeySym kControls[] = {XK_Home, XK_End, XK_Left, XK_Right, XK_Up, XK_Down};

// The _NET_WM_PID of `w`, or -1 when it has none.
long WindowPid(Display* d, Window w) {
  const Atom pid_atom = XInternAtom(d, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(d, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data) {
    if (type == XA_CARDINAL && format == 32 && count == 1) pid = *reinterpret_cast<long*>(data);
    XFree(data);
  }
  return pid;
}

// Depth-first search under `parent` for a viewable window owned by `pid`.
Window FindOwnWindow(Display* d, Window parent, long pid) {
  Window root_return = 0, parent_return = 0;
  Window* children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, parent, &root_return, &parent_return, &children, &n)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < n && !found; ++i) {
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(d, children[i], &attrs) || attrs.map_state != IsViewable) continue;
    if (attrs.c_class == InputOutput && WindowPid(d, children[i]) == pid) {
      found = children[i];
    } else {
      found = FindOwnWindow(d, children[i], pid);  // under a window manager's frame
    }
  }
  if (children) XFree(children);
  return found;
}

int FindWindow(Display* d, long pid) {
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < deadline) {
    const Window w = FindOwnWindow(d, DefaultRootWindow(d), pid);
    if (w) {
      std::printf("0x%lx\n", w);
      return 0;
    }
    usleep(20000);
  }
  Die("no viewable window of that process appeared within 30 s");
}

// Waits for a DAMAGE event and then for `quiet_ms` without another; false
// if none came within `timeout_ms`.
bool AwaitFrame(Display* d, int damage_event, Damage damage, int timeout_ms, int quiet_ms) {
  XEvent e;
  bool seen = false;
  for (;;) {
    if (!NextEvent(d, e, seen ? quiet_ms : timeout_ms)) return seen;
    if (e.type == damage_event + XDamageNotify) {
      XDamageSubtract(d, damage, None, None);
      XFlush(d);
      seen = true;
    }
  }
}

// The keys of a random walk of the six, from a fixed seed: a plain LCG, so
// the same walk on every machine.
KeySym WalkKey(std::uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return kControls[(seed >> 16) % 6];
}

int Paced(Display* d, int damage_event, Window window, int n, int quiet_ms) {
  XSetInputFocus(d, window, RevertToParent, CurrentTime);
  const Damage damage = XDamageCreate(d, window, XDamageReportNonEmpty);
  XSync(d, False);
  XDamageSubtract(d, damage, None, None);
  std::uint32_t seed = 866;
  for (int i = 0; i < n; ++i) {
    Tap(d, WalkKey(seed));
    if (!AwaitFrame(d, damage_event, damage, 120000, quiet_ms)) Die("a key brought no new frame within 120 s");
  }
  std::printf("%d\n", n);
  return 0;
}

int Rate(Display* d, int damage_event, Window window, int n, long interval_us) {
  XSetInputFocus(d, window, RevertToParent, CurrentTime);
  const Damage damage = XDamageCreate(d, window, XDamageReportNonEmpty);
  XSync(d, False);
  std::uint32_t seed = 866;
  timespec next;
  clock_gettime(CLOCK_MONOTONIC, &next);
  const auto start = Clock::now();
  XEvent e;
  const auto later = [](timespec t, long us) {
    t.tv_nsec += us * 1000;
    while (t.tv_nsec >= 1000000000L) {
      t.tv_nsec -= 1000000000L;
      ++t.tv_sec;
    }
    return t;
  };
  for (int i = 0; i < n; ++i) {
    timespec sent;
    clock_gettime(CLOCK_MONOTONIC, &sent);
    Tap(d, WalkKey(seed));
    // Keep the event queue short; the frames are counted elsewhere.
    while (XPending(d)) {
      XNextEvent(d, &e);
      if (e.type == damage_event + XDamageNotify) XDamageSubtract(d, damage, None, None);
    }
    // A late key is not made up for: keys stay at least the interval apart.
    next = later(next, interval_us);
    const timespec earliest = later(sent, interval_us);
    if (earliest.tv_sec > next.tv_sec || (earliest.tv_sec == next.tv_sec && earliest.tv_nsec > next.tv_nsec)) {
      next = earliest;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
  }
  const double sent_s = Ms(start, Clock::now()) / 1000;
  XDamageSubtract(d, damage, None, None);
  XSync(d, False);
  AwaitFrame(d, damage_event, damage, 300, 300);
  std::printf("%.3f\n", sent_s);
  return 0;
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
    if (e.type == MapNotify && window == 0 && WindowPid(d, e.xmap.window) == pid) {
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
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
  std::fprintf(stderr, "xbench: the program ended with status 0x%x after Esc\n", static_cast<unsigned>(status));
  return 3;
}

int Latency(Display* d, int damage_event, Window window, int n) {
  XSetInputFocus(d, window, RevertToParent, CurrentTime);
  // Every drawing request into the window reports its rectangles, so a
  // frame presented as several rectangles ends at the last one.
  XDamageCreate(d, window, XDamageReportRawRectangles);
  XSync(d, False);
  std::vector<double> samples;
  XEvent e;
  for (int i = 0; i < n; ++i) {
    // Let the previous frame settle.
    usleep(5000);
    while (XPending(d)) XNextEvent(d, &e);
    const auto sent = Clock::now();
    Tap(d, i % 2 == 0 ? XK_Home : XK_End);
    for (;;) {
      if (!NextEvent(d, e, 2000)) Die("a key brought no new frame within 2 s");
      if (e.type == damage_event + XDamageNotify) break;
    }
    auto last = Clock::now();
    // The rest of the same frame follows at once; 2 ms of quiet ends it.
    while (NextEvent(d, e, 2)) {
      if (e.type == damage_event + XDamageNotify) last = Clock::now();
    }
    samples.push_back(Ms(sent, last));
  }
  for (const double ms : samples) std::printf("%.3f\n", ms);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) Die(kUsage);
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
  if (mode == "window" && argc == 3) return FindWindow(d, std::atol(argv[2]));
  if (mode == "latency" && argc == 4) {
    return Latency(d, damage_event, std::strtoul(argv[2], nullptr, 0), std::atoi(argv[3]));
  }
  if (mode == "paced" && argc == 5) {
    return Paced(d, damage_event, std::strtoul(argv[2], nullptr, 0), std::atoi(argv[3]), std::atoi(argv[4]));
  }
  if (mode == "rate" && argc == 5) {
    return Rate(d, damage_event, std::strtoul(argv[2], nullptr, 0), std::atoi(argv[3]), std::atol(argv[4]));
  }
  Die(kUsage);
}
