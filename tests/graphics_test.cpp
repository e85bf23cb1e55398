// The graphics layer: the guard, clipping, and text drawing.
#include <functional>
#include <random>

#include "tests/cp866_utf8.h"
#include "tests/facts.h"
#include "tests/test_support.h"

namespace xyscope::testing {
namespace {

using Graphics = HeadlessTest;

// Checks the drawing calls by the colour index each leaves in the shared screen, by the lines on
// the headless console, and by two values the screen keeps beside its pixels: a generation that
// must move with each call and a box around what was drawn. Drawing tests call OpenScreen first,
// since a drawing call on a closed screen ends in HeadlessExit. The longer tests work out the same
// picture a second time here, from the font table and the clipping rule, and compare it with the
// screen. The whole scale, the palette and the font are checked as plain tables, with no screen
// open.
TEST_F(Graphics, EveryDrawingCallOnAClosedScreenMeetsTheGuard) {
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"ClearDevice", [] { ClearDevice(); }},
      {"OutTextXY", [] { OutTextXY(0, 0, "A"); }},
      {"PutPixel", [] { PutPixel(1, 1, 10); }},
  };
  for (const auto& [name, call] : calls) {
    // The console lines are compared whole below, with one line expected for each call, so each
    // call has to start from an empty console.
    Install({});
    try {
      call();
      // Reached only if the call returns normally. The guard is expected to leave by an exception
      // that stands in for the process's exit and carries its code.
      ADD_FAILURE() << name << " drew on a closed screen";
    } catch (const HeadlessExit& e) {
      EXPECT_EQ(e.code, 1) << name;
    }
    EXPECT_EQ(backend_.console_lines(), std::vector<std::string>{"BGI Error: Graphics not initialized (use InitGraph)"})
        << name;
  }
}

TEST_F(Graphics, CloseGraphClosesTheScreenForLaterCalls) {
  OpenScreen();
  CloseGraph();
  EXPECT_THROW(PutPixel(1, 1, 10), HeadlessExit);
}

TEST_F(Graphics, ASecondInitGraphKeepsTheOpenScreenAndClearsIt) {
  OpenScreen();
  // Without a lit pixel the zero read back at the end would not tell a cleared screen from one
  // left alone.
  PutPixel(5, 5, 10);
  // Were the screen opened again, this would make it fail.
  backend_.FailOpenWith("no second window");
  // InitGraph takes the driver by reference and overwrites it: kDetect goes in and kVga comes out,
  // even though the screen is open already.
  std::int16_t driver = kDetect, mode = 0;
  InitGraph(driver, mode, "");
  EXPECT_EQ(driver, kVga);
  EXPECT_TRUE(CurrentScreen().is_open());
  EXPECT_EQ(PixelAt(5, 5), 0) << "cleared";
  EXPECT_EQ(backend_.close_count(), 0);
}

TEST_F(Graphics, EveryDrawingCallMovesTheGeneration) {
  OpenScreen();
  // The calls run in order on one screen. The third repeats the second exactly, so it changes no
  // pixel, yet the generation must still move.
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"ClearDevice", [] { ClearDevice(); }},
      {"OutTextXY", [] { OutTextXY(0, 0, "A"); }},
      {"OutTextXY of text drawn already", [] { OutTextXY(0, 0, "A"); }},
      {"PutPixel", [] { PutPixel(1, 1, 10); }},
  };
  for (const auto& [name, call] : calls) {
    const std::uint64_t before = CurrentScreen().generation();
    call();
    // Only a difference is asked for, so the test does not depend on the step by which the
    // generation moves.
    EXPECT_NE(CurrentScreen().generation(), before) << name;
  }
}

TEST_F(Graphics, InitGraphRejectsADriverItDoesNotHave) {
  std::int16_t driver = 3, mode = 0;
  // The refusal comes back through the reference argument, not as an exception: driver goes in as
  // 3 and returns as kGraphNotDetected.
  InitGraph(driver, mode, "");
  EXPECT_EQ(driver, kGraphNotDetected);
  EXPECT_FALSE(CurrentScreen().is_open());
}

TEST_F(Graphics, PixelsOffTheScreenAreDropped) {
  OpenScreen();
  // The first value past each edge, then the 16-bit extremes. Without clipping, y * 640 + x would
  // put some of them on real pixels: (640, 0) gives 640, which is the pixel (0, 1).
  const std::pair<std::int16_t, std::int16_t> outside[] = {{-1, 0}, {0, -1}, {640, 0}, {0, 480}, {-32768, 32767}};
  for (const auto& [x, y] : outside) PutPixel(x, y, 10);
  PutPixel(639, 479, 10);
  PutPixel(0, 0, 26);  // colours are taken modulo 16
  int lit = 0;
  for (std::uint8_t p : CurrentScreen().pixels()) lit += p != 0;
  // The two are the dots drawn on purpose in opposite corners; a higher count means an outside dot
  // landed somewhere.
  EXPECT_EQ(lit, 2);
  EXPECT_EQ(PixelAt(639, 479), 10);
  EXPECT_EQ(PixelAt(0, 0), 10);
}

TEST_F(Graphics, TextIsWhiteOverATransparentBackground) {
  OpenScreen();
  // Colours the row under the top row of the cell, so that a background painted by the text would
  // show as a change from 4.
  for (int x = 0; x < 8; ++x) PutPixel(static_cast<std::int16_t>(x), 20, 4);
  OutTextXY(0, 20, "A");
  const Glyph& a = kFont8x8['A'];
  for (int col = 0; col < 8; ++col) {
    // The high bit of a glyph row is its leftmost column: 0x80 >> 0 tests column 0 and 0x80 >> 7
    // tests column 7. Only row 0 is looked at, as only y = 20 was coloured.
    const bool ink = (a[0] & (0x80 >> col)) != 0;
    EXPECT_EQ(PixelAt(col, 20), ink ? kWhite : 4) << col;
  }
}

TEST_F(Graphics, CharactersThatDoNotFitAreDroppedWhole) {
  OpenScreen();
  OutTextXY(636, 0, "AA");  // the first cell would straddle the edge
  // This cell covers columns -4 to 3, and the next one rows 476 to 483. Half of each lies on the
  // screen, and that half must not appear either.
  OutTextXY(-4, 10, "A");
  OutTextXY(0, 476, "A");
  for (std::uint8_t p : CurrentScreen().pixels()) ASSERT_EQ(p, 0);
}

TEST_F(Graphics, ACellIsDrawnWhenItsLastColumnAndRowAreOnTheScreen) {
  // A full block (CP866 0xDB) inks all 64 pixels of its cell, so a cell
  // clipped one pixel too early or too late shows.
  const std::string block(1, '\xDB');
  struct Case {
    std::int16_t x, y;
    bool drawn;
  };
  // A cell fits when x + 8 <= 640 and y + 8 <= 480, so 632 and 472 are the last starts that draw;
  // 633 would need column 640, and 473 would need row 480.
  const Case cases[] = {
      {632, 0, true},   {633, 0, false},   {0, 472, true}, {0, 473, false},
      {632, 472, true}, {633, 473, false}, {-1, 0, false}, {0, -1, false},
  };
  for (const Case& c : cases) {
    // Each case needs a black screen, or the block of the case before would count as stray pixels.
    OpenScreen();
    OutTextXY(c.x, c.y, block);
    int lit = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const bool inside = x >= c.x && x < c.x + 8 && y >= c.y && y < c.y + 8;
        const std::uint8_t p = PixelAt(x, y);
        lit += p != 0;
        if (p != 0) {
          ASSERT_TRUE(c.drawn && inside) << "(" << c.x << ", " << c.y << "): stray pixel " << x << "," << y;
        }
      }
    }
    // The check of each pixel's place would still pass if part of the block were missing; the
    // count of 64 catches that.
    EXPECT_EQ(lit, c.drawn ? 64 : 0) << "cell at (" << c.x << ", " << c.y << ")";
  }
}

TEST_F(Graphics, TheDrawnBoxHoldsWhatWasDrawnInColourSinceTheLastClear) {
  OpenScreen();
  EXPECT_TRUE(CurrentScreen().drawn().empty()) << "a new screen is all black";
  struct Step {
    const char* what;
    std::function<void()> draw;
    // The box expected after this step, grown over the steps since the last clear, not the box of
    // this step alone.
    Box ink;
  };
  // The steps share one screen and depend on their order. A box is left, top, right, bottom, the
  // last two exclusive, so a dot at (5, 7) gives {5, 7, 6, 8}. In the last step the cells start at
  // 620, 628, 636 and 644; only the first two fit, so the right edge becomes 636, while 16 and 308
  // stay from the text before.
  const Step steps[] = {
      {"a dot", [] { PutPixel(5, 7, kLightGreen); }, {5, 7, 6, 8}},
      {"a dot off the screen", [] { PutPixel(-1, 3, kLightGreen); }, {5, 7, 6, 8}},
      {"a black dot", [] { PutPixel(600, 400, kBlack); }, {5, 7, 6, 8}},
      {"a colour that is black in its low bits", [] { PutPixel(600, 400, 16); }, {5, 7, 6, 8}},
      {"a dot further out", [] { PutPixel(639, 479, 1); }, {5, 7, 640, 480}},
      {"a clear", [] { ClearDevice(); }, {}},
      {"text: the cells drawn", [] { OutTextXY(16, 300, "AB"); }, {16, 300, 32, 308}},
      {"text whose cells do not fit", [] { OutTextXY(636, 100, "AB"); }, {16, 300, 32, 308}},
      {"text cut at the right edge", [] { OutTextXY(620, 0, "ABCD"); }, {16, 0, 636, 308}},
  };
  for (const Step& step : steps) {
    step.draw();
    EXPECT_EQ(CurrentScreen().drawn(), step.ink) << step.what;
  }
}

// Each call is drawn over those before it: random calls near one corner,
// pixels read at random moments, an observer put in and taken out, all
// against the screen a plain painter of the same calls keeps.
TEST_F(Graphics, EachCallIsDrawnOverThoseBeforeIt) {
  OpenScreen();
  // Matches watched = false below, so that the first switch puts an observer in.
  SetDrawObserver(nullptr);
  // Does nothing with what it is told. Its presence is what matters: the pixels must come out the
  // same with and without an observer.
  struct Watcher final : DrawObserver {
    void OnClear() override {}
    void OnText(int, int, std::string_view) override {}
    void OnPixel(int, int, int) override {}
  } watcher;
  Screen::Pixels model{};
  // The plain painter: it clips and reduces the colour for one pixel at a time, at the moment of
  // the call. Its index y * 640 + x has to match the layout of pixels(), as the two arrays are
  // compared whole.
  const auto paint = [&](int x, int y, int colour) {
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight)
      model[static_cast<std::size_t>(y * kScreenWidth + x)] = static_cast<std::uint8_t>(colour & 0x0F);
  };
  // The fixed seed repeats the same calls on each run, so the call number in a failure message can
  // be found again.
  std::mt19937 rng(41);
  // Calls near one corner, so that they fall on each other.
  const auto near = [&](int from) { return static_cast<std::int16_t>(from + static_cast<int>(rng() % 24) - 4); };
  const std::string texts[] = {"A", "\xDB\xDB", "x y"};
  bool watched = false;
  for (int i = 0; i < 4000; ++i) {
    const std::string what = "call " + std::to_string(i);
    // Of ten equal lots two read the pixels, one writes text, one clears or switches the observer,
    // and six plot a dot.
    switch (rng() % 10) {
      case 0:
      case 1: ASSERT_EQ(CurrentScreen().pixels(), model) << what; break;
      case 2: {
        const std::int16_t x = near(600), y = near(0);
        const std::string& text = texts[rng() % 3];
        OutTextXY(x, y, text);
        for (std::size_t c = 0; c < text.size(); ++c) {
          const int left = x + 8 * static_cast<int>(c);
          // Each character is clipped by itself, so a text keeps the cells that fit and loses the
          // others.
          if (left < 0 || left + 8 > kScreenWidth || y < 0 || y + 8 > kScreenHeight) continue;
          const Glyph& g = kFont8x8[static_cast<std::uint8_t>(text[c])];
          for (int row = 0; row < 8; ++row) {
            for (int col = 0; col < 8; ++col) {
              if ((g[static_cast<std::size_t>(row)] & (0x80 >> col)) != 0) paint(left + col, y + row, kWhite);
            }
          }
        }
        break;
      }
      case 3:
        // One turn in eight of this case clears, about one call in eighty, which leaves long
        // stretches in which calls pile up.
        if (rng() % 8 == 0) {
          ClearDevice();
          model.fill(kBlack);
        } else {
          watched = !watched;
          SetDrawObserver(watched ? &watcher : nullptr);
        }
        break;
      default: {
        const std::int16_t x = near(620), y = near(0);
        const auto colour = static_cast<std::int16_t>(rng() % 20);  // black among them, and colours past 15
        PutPixel(x, y, colour);
        paint(x, y, colour);
      }
    }
  }
  // The watcher is a local variable, so the screen must let go of it before the test returns.
  SetDrawObserver(nullptr);
  EXPECT_EQ(CurrentScreen().pixels(), model);
}

// A window at the whole scale, with its borders, fits the usable area.
TEST(WholeScale, IsTheLargestThatFitsAndAtLeastOne) {
  struct Case {
    int w, h, border_w, border_h, scale;
  };
  // Each expected scale is the smaller of width / 640 and height / 480, rounded down, and at least
  // 1. Borders can tip it: 1280 - 2 = 1278 gives 1 where 1280 gives 2, and 1440 - 32 = 1408 gives
  // 2 where 1440 gives 3. The 600 by 400 area would give 0 and is raised to 1.
  const Case cases[] = {
      {1920, 1080, 0, 0, 2}, {1920, 1050, 2, 30, 2}, {1280, 1024, 0, 0, 2},  {1280, 1024, 2, 30, 1},
      {1280, 994, 0, 0, 2},  {2560, 1440, 0, 0, 3},  {2560, 1440, 4, 32, 2}, {3840, 2160, 2, 30, 4},
      {1024, 768, 0, 0, 1},  {800, 600, 10, 40, 1},  {600, 400, 0, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WholeScale(c.w - c.border_w, c.h - c.border_h), c.scale)
        << c.w << "x" << c.h << " with borders " << c.border_w << "+" << c.border_h;
  }
}

TEST(Palette, IsTheStandardSixteenColoursOfTheTestsTable) {
  // The table a person reads off a colour chart, shared by every test.
  const auto expected = FactPalette();
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(kPalette[i], expected[i]) << "colour " << i;
  // Ties two of the named indices to their colours, written as 0xRRGGBB; the loop above goes by
  // number only.
  EXPECT_EQ(kPalette[kLightGreen], 0x55FF55u);
  EXPECT_EQ(kPalette[kWhite], 0xFFFFFFu);
}

TEST_F(Graphics, EveryRussianLetterOfTheLabelsHasAGlyph) {
  const std::string letters = cp866::FromUtf8("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя");
  // The 33 letters in two cases take two bytes each in UTF-8 and one in CP866, so a letter lost or
  // left unconverted changes the size.
  ASSERT_EQ(letters.size(), 66u);
  for (char c : letters) {
    const Glyph& g = kFont8x8[static_cast<std::uint8_t>(c)];
    EXPECT_NE(g, Glyph{}) << "CP866 0x" << std::hex << int(static_cast<std::uint8_t>(c));
  }
  // These are the printable ASCII characters but for the space, which must stay blank.
  for (int c = 0x21; c < 0x7F; ++c) EXPECT_NE(kFont8x8[static_cast<std::size_t>(c)], Glyph{}) << char(c);
  EXPECT_EQ(kFont8x8[' '], Glyph{});
}

}  // namespace
}  // namespace xyscope::testing
