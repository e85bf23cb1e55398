// The graphics layer: the guard, clipping, and text drawing.
#include <functional>

#include "tests/test_support.h"

namespace xyscope::testing {
namespace {

using Graphics = HeadlessTest;

TEST_F(Graphics, EveryDrawingCallOnAClosedScreenMeetsTheGuard) {
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"ClearDevice", [] { ClearDevice(); }},
      {"OutTextXY", [] { OutTextXY(0, 0, "A"); }},
      {"PutPixel", [] { PutPixel(1, 1, 10); }},
  };
  for (const auto& [name, call] : calls) {
    Install({});
    try {
      call();
      ADD_FAILURE() << name << " drew on a closed screen";
    } catch (const HeadlessExit& e) {
      EXPECT_EQ(e.code, 1) << name;
    }
    EXPECT_EQ(backend_.console_lines(),
              std::vector<std::string>{"BGI Error: Graphics not initialized (use InitGraph)"})
        << name;
  }
}

TEST_F(Graphics, CloseGraphClosesTheScreenForLaterCalls) {
  OpenScreen();
  CloseGraph();
  EXPECT_THROW(PutPixel(1, 1, 10), HeadlessExit);
}

TEST_F(Graphics, InitGraphRejectsADriverItDoesNotHave) {
  std::int16_t driver = 3, mode = 0;
  InitGraph(driver, mode, "");
  EXPECT_EQ(driver, kGraphNotDetected);
  EXPECT_FALSE(CurrentScreen().is_open());
}

TEST_F(Graphics, PixelsOffTheScreenAreDropped) {
  OpenScreen();
  const std::pair<std::int16_t, std::int16_t> outside[] = {{-1, 0}, {0, -1}, {640, 0}, {0, 480}, {-32768, 32767}};
  for (const auto& [x, y] : outside) PutPixel(x, y, 10);
  PutPixel(639, 479, 10);
  PutPixel(0, 0, 26);  // colours are taken modulo 16
  int lit = 0;
  for (std::uint8_t p : CurrentScreen().pixels()) lit += p != 0;
  EXPECT_EQ(lit, 2);
  EXPECT_EQ(CurrentScreen().at(639, 479), 10);
  EXPECT_EQ(CurrentScreen().at(0, 0), 10);
}

TEST_F(Graphics, TextIsWhiteOverATransparentBackground) {
  OpenScreen();
  for (int x = 0; x < 8; ++x) PutPixel(static_cast<std::int16_t>(x), 20, 4);
  OutTextXY(0, 20, "A");
  const Glyph& a = kFont8x8['A'];
  for (int col = 0; col < 8; ++col) {
    const bool ink = (a[0] & (0x80 >> col)) != 0;
    EXPECT_EQ(CurrentScreen().at(col, 20), ink ? kWhite : 4) << col;
  }
}

TEST_F(Graphics, CharactersThatDoNotFitAreDroppedWhole) {
  OpenScreen();
  OutTextXY(636, 0, "AA");  // the first cell would straddle the edge
  OutTextXY(-4, 10, "A");
  OutTextXY(0, 476, "A");
  for (std::uint8_t p : CurrentScreen().pixels()) ASSERT_EQ(p, 0);
}

TEST_F(Graphics, EveryRussianLetterOfTheLabelsHasAGlyph) {
  const std::string letters = cp866::FromUtf8("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя");
  ASSERT_EQ(letters.size(), 66u);
  for (char c : letters) {
    const Glyph& g = kFont8x8[static_cast<std::uint8_t>(c)];
    EXPECT_NE(g, Glyph{}) << "CP866 0x" << std::hex << int(static_cast<std::uint8_t>(c));
  }
  for (int c = 0x21; c < 0x7F; ++c) EXPECT_NE(kFont8x8[static_cast<std::size_t>(c)], Glyph{}) << char(c);
  EXPECT_EQ(kFont8x8[' '], Glyph{});
}

}  // namespace
}  // namespace xyscope::testing
