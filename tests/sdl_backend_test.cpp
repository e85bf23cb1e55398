// The SDL backend itself on SDL's dummy video driver: key order, Ctrl+Pause,
// full screen, presenting after keys and after size changes, a surface that
// cannot be had, the window's limits and the reasons a window cannot open.
#include <sys/stat.h>

#include <random>

#include "tests/sdl_fixture.h"

// When SDL tries the X11 driver it asks libdbus for the session bus, and
// libdbus keeps a buffer of its own for the life of the process: not ours
// to free, so the leak checker is told to let it be.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace xyscope::sdl::testing {
namespace {

// Runs the real desktop backend on a window that needs no display and checks the keys it hands out
// and the pixels it shows. Tests push SDL events into the queue, then either read key presses
// straight from the backend or let the program's own key handling and drawing consume them. The
// window surface is then compared with a picture computed independently from the current frame.
// The last two tests use no fixture: they check how a display name is parsed and how a failed
// opening is reported.
class BackendOnDummyDriver : public DummyWindowTest {
 protected:
  // Bypasses HandleKey, so the settings stay untouched. The backend sleeps when it runs out of
  // keys, so push at least as many as are read.
  KeyPress Next() { return backend_->NextKey(CurrentScreen()); }
  bool Fullscreen() const { return (SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN) != 0; }
};

TEST_F(BackendOnDummyDriver, KeysComeOutInTheOrderTheyWereTyped) {
  PushKey(SDL_SCANCODE_HOME);
  PushKey(SDL_SCANCODE_END);
  PushText("g");
  PushKey(SDL_SCANCODE_LEFT);
  // One text event carries two characters and must give two key presses; the Cyrillic letter comes
  // out as 0x86, its code in code page 866.
  PushText("Жx");
  PushKey(SDL_SCANCODE_DOWN);
  PushKey(SDL_SCANCODE_ESCAPE);
  const KeyPress expected[] = {KeyPress::Scan(pc::kHome), KeyPress::Scan(pc::kEnd),   KeyPress::Char('g'),
                               KeyPress::Scan(pc::kLeft), KeyPress::Char(0x86),       KeyPress::Char('x'),
                               KeyPress::Scan(pc::kDown), KeyPress::Char(pc::kEscape)};
  for (const KeyPress& key : expected) EXPECT_EQ(Next(), key);
}

TEST_F(BackendOnDummyDriver, CtrlPauseGoesAheadOfTheKeysWaitingInTheQueue) {
  PushKey(SDL_SCANCODE_HOME);
  PushKey(SDL_SCANCODE_END);
  PushKey(SDL_SCANCODE_PAUSE, KMOD_LCTRL);
  EXPECT_EQ(Next(), KeyPress::CtrlBreak());
  EXPECT_EQ(Next(), KeyPress::Scan(pc::kHome));
  EXPECT_EQ(Next(), KeyPress::Scan(pc::kEnd));
}

TEST_F(BackendOnDummyDriver, AltEnterTogglesFullScreenAndHidesThePointerThereWhileOtherEntersAreKeys) {
  struct Case {
    const char* what;
    Uint16 mod;
    bool fullscreen;
  };
  // The order matters: all cases share one window, so the state carries over. Left Alt switches
  // full screen on and right Alt switches it off again.
  const Case cases[] = {
      {"Ctrl+Enter", KMOD_LCTRL, false}, {"Enter", KMOD_NONE, false},           {"Shift+Enter", KMOD_LSHIFT, false},
      {"Alt+Enter", KMOD_LALT, true},    {"Alt+Enter again", KMOD_RALT, false},
  };
  for (const Case& c : cases) {
    PushKey(SDL_SCANCODE_RETURN, c.mod);
    // Escape marks the end of each case. Alt+Enter yields no key, so without the marker the loop
    // below would wait on an empty queue.
    PushKey(SDL_SCANCODE_ESCAPE);
    std::vector<KeyPress> keys;
    for (KeyPress key = Next(); key != KeyPress::Char(pc::kEscape); key = Next()) keys.push_back(key);
    const std::vector<KeyPress> enter = {KeyPress::Char(pc::kEnter)};
    EXPECT_EQ(keys, (c.mod & KMOD_ALT) ? std::vector<KeyPress>{} : enter) << c.what << ": Alt+Enter alone is no key";
    EXPECT_EQ(Fullscreen(), c.fullscreen) << c.what;
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), c.fullscreen ? SDL_DISABLE : SDL_ENABLE) << c.what;
  }
}

TEST_F(BackendOnDummyDriver, TheWindowShowsTheFrameOnceTheKeysAreHandled) {
  PushKey(SDL_SCANCODE_HOME);
  HandleKeysAndWait(1);
  // Home adds 10 to the default amplitude of 100.
  EXPECT_EQ(SignalSettings.AmplitudeY, 110);
  EXPECT_EQ(WindowDifference(), "");
}

TEST_F(BackendOnDummyDriver, OnlyTheChangesArePresentedYetTheWindowEqualsAFullPresentAfterEveryBurst) {
  struct Size {
    int w, h;
  };
  // Scales 1, 2 and 3, and a fit that is no whole scale, with bars.
  const Size sizes[] = {{640, 480}, {1280, 960}, {1920, 1440}, {1000, 700}};
  const SDL_Scancode keys[] = {SDL_SCANCODE_HOME, SDL_SCANCODE_END,  SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT,
                               SDL_SCANCODE_UP,   SDL_SCANCODE_DOWN, SDL_SCANCODE_F1};
  // The fixed seed gives the same key sequence on every run, so a failure can be repeated.
  std::mt19937 rng(866);
  for (const Size& size : sizes) {
    Resize(size.w, size.h);
    for (int burst : {1, 1, 9, 40}) {
      for (int i = 0; i < burst; ++i) PushKey(keys[rng() % std::size(keys)]);
      HandleKeysAndWait(burst);
      ASSERT_EQ(WindowDifference(), "") << size.w << "x" << size.h << " after a burst of " << burst;
      // The same frame written whole into a surface of its own.
      SDL_Surface* shown = SDL_GetWindowSurface(window());
      SurfacePtr fresh(SDL_CreateRGBSurfaceWithFormat(0, shown->w, shown->h, 32, shown->format->format),
                       SDL_FreeSurface);
      // A new writer has no earlier frame to compare with, so it writes every pixel. Reusing one
      // across bursts would test partial writes against partial writes.
      SurfaceWriter full;
      ASSERT_TRUE(full.Write(CurrentScreen(), fresh.get()));
      ASSERT_EQ(SurfaceDifference(shown, fresh.get()), "") << size.w << "x" << size.h;
    }
  }
}

TEST_F(BackendOnDummyDriver, ASizeChangeAndFullScreenBringTheWholeFrameBack) {
  HandleKeysAndWait(0);
  ASSERT_EQ(WindowDifference(), "");
  // The whole scale here is 2, a picture of 1280x960, which leaves bars 10 pixels wide at the
  // sides and 20 high above and below.
  Resize(1300, 1000);
  HandleKeysAndWait(0);
  EXPECT_EQ(WindowDifference(), "") << "after a resize";
  PushKey(SDL_SCANCODE_RETURN, KMOD_LALT);
  // The count stays 0 because Alt+Enter is no key. With 1, the helper would sleep in its loop
  // before the thread that wakes it had started.
  HandleKeysAndWait(0);
  EXPECT_EQ(WindowDifference(), "") << "in full screen";
}

TEST_F(BackendOnDummyDriver, TheWindowMayGrowToEightScreensAndNoFurther) {
  SDL_Rect screen;
  ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0) << SDL_GetError();
  int w = 0, h = 0;
  SDL_GetWindowMaximumSize(window(), &w, &h);
  EXPECT_EQ(w, 8 * screen.w);
  EXPECT_EQ(h, 8 * screen.h);
}

TEST_F(BackendOnDummyDriver, ASurfaceThatCannotBeHadCostsOneLineAndTheSessionGoesOn) {
  // Wider than any surface can be: its rows would pass 2 GB.
  const int huge = 1 << 29;
  // The limit must go up first, or SDL would clamp the new size and Resize would fail. At 4 bytes
  // a pixel a row takes 2147483648 bytes, one more than a 32-bit int holds.
  SDL_SetWindowMaximumSize(window(), huge, huge);
  Resize(huge, 480);
  ::testing::internal::CaptureStderr();
  PushKey(SDL_SCANCODE_HOME);
  HandleKeysAndWait(1);
  PushKey(SDL_SCANCODE_END);
  PushKey(SDL_SCANCODE_LEFT);
  // A second round of drawing fails as well, yet the count below still allows only one line in
  // total.
  HandleKeysAndWait(2);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(err.rfind("xyscope: cannot draw into the window: ", 0), 0u) << err;
  // The default is 1, so 2 proves that a key took effect while nothing could be drawn.
  EXPECT_EQ(SignalSettings.MultiplierY, 2) << "the keys went on being handled";
  Resize(1280, 960);
  HandleKeysAndWait(0);
  EXPECT_EQ(WindowDifference(), "") << "the next size change shows the frame again";
}

// Dots in the host part do not count, as "a.b.c:1" shows. A missing, non-numeric or overflowing
// screen number gives 0.
TEST(ScreenOfDisplay, IsTheNumberAfterTheDotOfTheDisplayNumber) {
  const struct {
    const char* display;
    int screen;
  } cases[] = {
      {":0", 0},      {":0.0", 0}, {":3.1", 1}, {"host:10.2", 2},      {"[::1]:0.1", 1}, {"/tmp/.X11-unix/X0", 0},
      {"a.b.c:1", 0}, {":1.", 0},  {":1.x", 0}, {":1.99999999999", 0}, {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ScreenOfDisplay(c.display), c.screen) << c.display;
}

TEST(OpeningTheWindow, AnUnreachableDisplayIsNamedInTheReason) {
  // A display number with no server: no socket for it.
  int number = 219;
  struct stat st;
  while (stat(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), &st) == 0) ++number;
  const std::string display = ":" + std::to_string(number);
  ScopedEnv x11("DISPLAY", display.c_str());
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  // A driver forced from outside, such as the dummy one, could open a window and leave no failure
  // to report.
  ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
  int console[2];
  ASSERT_EQ(pipe(console), 0);
  {
    // The inner scope destroys the backend before the pipe it was given is closed.
    DesktopBackend backend(console[1]);
    const std::string reason = backend.OpenScreen();
    // Searching backwards from position 0 can match only at the start, so this checks a prefix and
    // leaves the detail after the bracket open.
    EXPECT_EQ(reason.rfind("xyscope: cannot open a window: the X display \"" + display + "\" cannot be reached (", 0),
              0u)
        << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos);
  }
  close(console[0]);
  close(console[1]);
}

}  // namespace
}  // namespace xyscope::sdl::testing
