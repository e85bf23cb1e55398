// The program driver end to end on the headless backend: frames per key,
// the farewell, and the three ways the process can end.
#include "tests/test_support.h"

// The web site this build was configured with, which the farewell names.
#include "src/address.h"
#include "tests/cp866_utf8.h"

namespace xyscope::testing {
namespace {

using Driver = HeadlessTest;

// Runs the whole program through RunOscilloscope on scripted keys, then reads from backend_ what
// came of it: frames, console lines, keys left and how often the screen was closed. Frames are
// held against ExpectedFrame, and FirstDifference gives an empty string when they agree. A normal
// run returns 0; a run that ends the process arrives here as a HeadlessExit exception carrying the
// exit code, so the test can go on to check the state left behind.
const std::string kGuard = "BGI Error: Graphics not initialized (use InitGraph)";

// XYSCOPE_HOMEPAGE has to be a string literal, as it is joined to the text before it at compile
// time.
std::vector<std::string> Farewell() {
  return {cp866::FromUtf8("Эту и множество других программ с исходниками, а также курсовые и лабораторные"),
          cp866::FromUtf8("работы Вы найдёте на сайте " XYSCOPE_HOMEPAGE)};
}

TEST_F(Driver, EscAsTheFirstKeyDrawsOneFrameAndSaysGoodbye) {
  Install({kEsc});
  EXPECT_EQ(RunOscilloscope(), 0);
  EXPECT_EQ(backend_.frames_shown(), 1u);
  const Screen::Pixels expected = ExpectedFrame(kDefaults);
  EXPECT_EQ(FirstDifference(backend_.last_frame().data(), expected.data()), "");
  EXPECT_EQ(backend_.console_lines(), Farewell());
  EXPECT_EQ(backend_.console_lines()[0].size(), 78u);
  // The first 27 characters come before the address, so this check holds for any configured site.
  EXPECT_EQ(backend_.console_lines()[1].substr(0, 27), cp866::FromUtf8("работы Вы найдёте на сайте "));
  EXPECT_FALSE(backend_.screen_open());
  EXPECT_EQ(backend_.close_count(), 1);
  EXPECT_FALSE(CurrentScreen().is_open());
}

TEST_F(Driver, EachKeyRedrawsTheFrameForTheNewSettings) {
  Install({kHome, kLeft, kUp, kEsc});
  backend_.KeepAllFrames(true);
  EXPECT_EQ(RunOscilloscope(), 0);
  ASSERT_EQ(backend_.frames().size(), 4u) << "one frame per key; none after Esc";
  // Y's amplitude, multiplier and phase are the second, fourth and sixth values: Home makes 100
  // into 110, Left makes 1 into 2, Up makes 0 into 1.
  const SignalSettingsRecord steps[] = {
      kDefaults, {100, 110, 1, 1, 0, 0}, {100, 110, 1, 2, 0, 0}, {100, 110, 1, 2, 0, 1}};
  for (std::size_t i = 0; i < 4; ++i) {
    const Screen::Pixels expected = ExpectedFrame(steps[i]);
    EXPECT_EQ(FirstDifference(backend_.frames()[i].pixels.data(), expected.data()), "") << "frame " << i;
    EXPECT_EQ(backend_.frames()[i].pixel_calls, 629u);
  }
}

TEST_F(Driver, KeysThatChangeNothingStillRedrawTheSameFrame) {
  // Character 3 is an ordinary key here; the break that ends the process is the separate
  // KeyPress::CtrlBreak.
  Install({KeyPress::Char('a'), KeyPress::Char('7'), kF1, KeyPress::Char(13), KeyPress::Char(3), kEsc});
  backend_.KeepAllFrames(true);
  EXPECT_EQ(RunOscilloscope(), 0);
  ASSERT_EQ(backend_.frames().size(), 6u);
  const Screen::Pixels expected = ExpectedFrame(kDefaults);
  for (const auto& frame : backend_.frames()) EXPECT_EQ(FirstDifference(frame.pixels.data(), expected.data()), "");
  EXPECT_EQ(backend_.console_lines(), Farewell());
}

TEST_F(Driver, EveryRunStartsFromTheDefaults) {
  // These keys leave amplitude 70 and phase 10, which would show in the second run if settings
  // carried over.
  Install(Concat({Repeat(kEnd, 3), Repeat(kDown, 2), {kEsc}}));
  RunOscilloscope();
  Install({kEsc});
  RunOscilloscope();
  const Screen::Pixels expected = ExpectedFrame(kDefaults);
  EXPECT_EQ(FirstDifference(backend_.last_frame().data(), expected.data()), "");
  EXPECT_EQ(LastKey, 27);
}

TEST_F(Driver, AScriptOfRunsPressesEachKeyItsCountOfTimes) {
  // The counts add up to 3 + 2 + 0 + 1 = 6 keys, and a run of zero presses adds none, so the
  // multiplier stays 1.
  backend_ = HeadlessBackend(std::vector<KeyRun>{{kHome, 3}, {kUp, 2}, {kLeft, 0}, {kEsc, 1}});
  SetBackend(backend_);
  EXPECT_EQ(backend_.keys_left(), 6u);
  EXPECT_EQ(RunOscilloscope(), 0);
  EXPECT_EQ(backend_.frames_shown(), 6u);
  const SignalSettingsRecord last = {100, 130, 1, 1, 0, 2};
  const Screen::Pixels expected = ExpectedFrame(last);
  EXPECT_EQ(FirstDifference(backend_.last_frame().data(), expected.data()), "") << "the frame shown at Esc";
  EXPECT_EQ(backend_.last_texts().size(), 2u);
}

TEST_F(Driver, NoScreenMeansTheGuardMessageAndExitOne) {
  Install({kHome, kEsc});
  backend_.FailOpenWith("xyscope: cannot open a window: no display");
  try {
    RunOscilloscope();
    // FAIL returns from the test, so the checks below run only after the exception.
    FAIL() << "the run should have ended the process";
  } catch (const HeadlessExit& e) {
    EXPECT_EQ(e.code, 1);
  }
  EXPECT_EQ(backend_.console_lines(), std::vector<std::string>{kGuard}) << "no farewell";
  EXPECT_EQ(backend_.diagnostics(), std::vector<std::string>{"xyscope: cannot open a window: no display"});
  EXPECT_EQ(backend_.keys_left(), 2u) << "no key is read";
  EXPECT_EQ(backend_.frames_shown(), 0u);
}

TEST_F(Driver, CtrlBreakWritesCaretCAndExitsWith255) {
  Install({kHome, KeyPress::CtrlBreak(), kUp, KeyPress::Char('x'), kEsc});
  try {
    RunOscilloscope();
    FAIL() << "the run should have ended the process";
  } catch (const HeadlessExit& e) {
    EXPECT_EQ(e.code, 255);
  }
  EXPECT_EQ(backend_.console_lines(), std::vector<std::string>{"^C"}) << "no farewell";
  EXPECT_EQ(backend_.keys_left(), 0u) << "the type-ahead queue is emptied";
  // One frame comes before Home and one after it; the break is read next, and the three keys
  // behind it are dropped.
  EXPECT_EQ(backend_.frames_shown(), 2u);
  EXPECT_EQ(backend_.close_count(), 0) << "the screen is not closed first";
}

}  // namespace
}  // namespace xyscope::testing
