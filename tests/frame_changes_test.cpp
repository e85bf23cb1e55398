// The change finder: every pixel that differs from the frame last shown lies
// in a box, the boxes are few and tight, and after a frame nothing is left.
#include "platform/core/frame_changes.h"

#include <random>

#include "tests/test_support.h"

namespace xyscope::testing {
namespace {

class ChangeFinderTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    OpenScreen();
  }
  // A frame of these dots (x, y, colour) on a cleared screen.
  static void Draw(const std::vector<std::array<int, 3>>& dots) {
    ClearDevice();
    for (const auto& [x, y, colour] : dots) {
      PutPixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(colour));
    }
  }
};

TEST_F(ChangeFinderTest, AnUnknownDisplayGetsTheWholeScreenAndTheSameFrameAgainGetsNothing) {
  ChangeFinder finder;
  Draw({{5, 5, 10}});
  EXPECT_EQ(finder.Find(CurrentScreen()), (std::vector<Box>{{0, 0, kScreenWidth, kScreenHeight}}));
  EXPECT_TRUE(finder.Find(CurrentScreen()).empty());
  Draw({{5, 5, 10}});  // drawn again, the same pixels
  EXPECT_TRUE(finder.Find(CurrentScreen()).empty());
  finder.Invalidate();
  EXPECT_EQ(finder.Find(CurrentScreen()), (std::vector<Box>{{0, 0, kScreenWidth, kScreenHeight}}));
}

TEST_F(ChangeFinderTest, ChangesComeAsBoxesOfWholeGroupsOf32OnePerRunOfChangedRows) {
  struct Case {
    const char* what;
    std::vector<std::array<int, 3>> before, after;
    std::vector<Box> boxes;
  };
  const Case cases[] = {
      {"a dot added", {}, {{10, 20, 10}}, {{0, 20, 32, 21}}},
      {"a dot taken away", {{10, 20, 10}}, {}, {{0, 20, 32, 21}}},
      {"a dot of another colour in the same place", {{10, 20, 10}}, {{10, 20, 12}}, {{0, 20, 32, 21}}},
      {"a dot moved along its row", {{10, 20, 10}}, {{100, 20, 10}}, {{0, 20, 128, 21}}},
      {"dots on two rows that touch", {}, {{0, 5, 10}, {639, 6, 10}}, {{0, 5, 640, 7}}},
      {"dots on rows with a row between", {}, {{17, 5, 10}, {17, 7, 10}}, {{0, 5, 32, 6}, {0, 7, 32, 8}}},
      {"the screen's corners", {}, {{0, 0, 1}, {639, 479, 2}}, {{0, 0, 32, 1}, {608, 479, 640, 480}}},
      {"a black dot on black", {}, {{10, 20, 0}}, {}},
  };
  for (const Case& c : cases) {
    ChangeFinder finder;
    Draw(c.before);
    finder.Find(CurrentScreen());
    Draw(c.after);
    EXPECT_EQ(finder.Find(CurrentScreen()), c.boxes) << c.what;
  }
}

// Frames of random dots and text, each compared with the last: the boxes
// copied onto the frame before give the new one, and lie one below another.
TEST_F(ChangeFinderTest, CopyingTheBoxesOntoTheFrameShownGivesTheNewFrame) {
  std::mt19937 random(20270103);
  std::uniform_int_distribution<int> x(-5, kScreenWidth + 5), y(-5, kScreenHeight + 5), colour(0, 15), count(0, 700);
  ChangeFinder finder;
  Screen::Pixels shown{};
  for (int frame = 0; frame < 200; ++frame) {
    ClearDevice();
    if (frame % 3 == 0)
      OutTextXY(static_cast<std::int16_t>(x(random)), static_cast<std::int16_t>(y(random)), "xyscope");
    for (int i = count(random); i > 0; --i) {
      PutPixel(static_cast<std::int16_t>(x(random)), static_cast<std::int16_t>(y(random)),
               static_cast<std::int16_t>(colour(random)));
    }
    const std::vector<Box>& boxes = finder.Find(CurrentScreen());
    for (std::size_t i = 0; i + 1 < boxes.size(); ++i) ASSERT_LE(boxes[i].bottom, boxes[i + 1].top);
    const Screen::Pixels& now = CurrentScreen().pixels();
    for (const Box& b : boxes) {
      for (int row = b.top; row < b.bottom; ++row) {
        for (int column = b.left; column < b.right; ++column) {
          const auto at = static_cast<std::size_t>(row * kScreenWidth + column);
          shown[at] = now[at];
        }
      }
    }
    ASSERT_EQ(FirstDifference(shown.data(), now.data()), "") << "frame " << frame;
  }
}

}  // namespace
}  // namespace xyscope::testing
