// Finding what changed from the frames' records: every changed pixel is
// written and shown, whatever keys made the frames, and little else is.
#include "platform/core/frame_changes.h"

#include <algorithm>
#include <random>

#include "tests/test_support.h"

namespace xyscope::testing {
namespace {

// A frame and its record, kept past the next DrawFrame.
struct Kept {
  Screen::Pixels pixels;
  std::vector<std::uint32_t> dots;
  std::vector<Box> cells;
  bool complete;
  // Per band, the columns of the dots, as the screen kept them while it drew.
  std::array<BandColumns, kBands> columns;
  Drawn drawn() const { return Drawn{pixels.data(), dots, cells, complete, columns}; }
};

Kept Keep(const Screen& screen) {
  const Drawn d = DrawnOf(screen);
  // The screen's columns, kept as it drew, are those of its dots.
  EXPECT_EQ(screen.dot_columns(), DotColumnsOf(d.dots));
  return Kept{screen.pixels(),
              {d.dots.begin(), d.dots.end()},
              {d.cells.begin(), d.cells.end()},
              d.complete,
              screen.dot_columns()};
}

bool In(const Box& b, int x, int y) { return x >= b.left && x < b.right && y >= b.top && y < b.bottom; }

// The promises of Take for one pair of frames.
void ExpectCovered(const ShownFrame& shown, const Kept& before, const Kept& after, const std::string& what) {
  std::vector<bool> written(static_cast<std::size_t>(kScreenWidth * kScreenHeight));
  for (const std::uint32_t d : shown.before_dots()) written[DotIndex(d)] = true;
  for (const std::uint32_t d : shown.after_dots()) written[DotIndex(d)] = true;
  for (const Span& s : shown.spans()) {
    for (int x = s.x; x < s.x + s.w; ++x) written[static_cast<std::size_t>(s.y * kScreenWidth + x)] = true;
  }
  const auto& boxes = shown.boxes();
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      EXPECT_TRUE(boxes[i].bottom <= boxes[j].top || boxes[j].bottom <= boxes[i].top) << what << ": boxes overlap";
    }
  }
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const auto at = static_cast<std::size_t>(y * kScreenWidth + x);
      if (before.pixels[at] != after.pixels[at]) {
        ASSERT_TRUE(written[at]) << what << ": the change at (" << x << ", " << y << ") is not written";
      }
      if (!written[at]) continue;
      bool shown_in_box = false;
      for (const Box& b : boxes) shown_in_box = shown_in_box || In(b, x, y);
      ASSERT_TRUE(shown_in_box) << what << ": (" << x << ", " << y << ") is written but in no box";
    }
  }
}

class FrameChanges : public HeadlessTest {
 protected:
  Kept Draw(const SignalSettingsRecord& s) {
    SignalSettings = s;
    DrawFrame();
    return Keep(CurrentScreen());
  }
};

TEST_F(FrameChanges, EveryChangedPixelIsWrittenAndInABoxOnRandomKeyWalks) {
  OpenScreen();
  SetDrawObserver(nullptr);
  std::mt19937 rng(17);
  SignalSettingsRecord s = kDefaults;
  ShownFrame shown;
  Kept before = Draw(s);
  EXPECT_FALSE(shown.Take(before.drawn())) << "the first frame is written whole";
  for (int i = 0; i < 300; ++i) {
    switch (rng() % 7) {
      case 0: s.AmplitudeY = static_cast<std::int16_t>(s.AmplitudeY + 10); break;
      case 1: s.AmplitudeY = static_cast<std::int16_t>(s.AmplitudeY - 10); break;
      case 2: s.MultiplierY = static_cast<std::int16_t>(s.MultiplierY + 1); break;
      case 3: s.MultiplierY = static_cast<std::int16_t>(s.MultiplierY - 1); break;
      case 4: s.PhaseY = s.PhaseY == 11 ? 0 : s.PhaseY + 1; break;
      case 5: s.AmplitudeY = static_cast<std::int16_t>(rng() % 400); break;  // sometimes over the labels
      default: break;                                                        // a key that changes nothing
    }
    const Kept after = Draw(s);
    ASSERT_TRUE(shown.Take(after.drawn()));
    ExpectCovered(shown, before, after, "key " + std::to_string(i));
    before = after;
  }
}

TEST_F(FrameChanges, AKeyWritesTheDotsAndOnlyTheLabelCellsThatChanged) {
  OpenScreen();
  ShownFrame shown;
  const Kept ring = Draw(kDefaults);
  shown.Take(ring.drawn());
  SignalSettingsRecord home = kDefaults;
  home.AmplitudeY = 110;
  const Kept taller = Draw(home);
  ASSERT_TRUE(shown.Take(taller.drawn()));
  ExpectCovered(shown, ring, taller, "Home");
  // Line 2's "100" becomes "110": its middle cell, column 256, rows 310-317.
  ASSERT_FALSE(shown.spans().empty());
  for (const Span& s : shown.spans()) {
    EXPECT_EQ(s.x, 256);
    EXPECT_EQ(s.w, 8);
    EXPECT_TRUE(s.y >= 310 && s.y < 318) << s.y;
  }
  EXPECT_EQ(shown.before_dots().size(), 629u);
  EXPECT_EQ(shown.after_dots().size(), 629u);
  int area = 0;
  for (const Box& b : shown.boxes()) area += (b.right - b.left) * (b.bottom - b.top);
  EXPECT_LT(area, 45'000) << "the boxes follow the ring, not the whole screen";
}

TEST_F(FrameChanges, TheSameFrameWritesNothingButTheSameDotsInAnotherColourAreWritten) {
  OpenScreen();
  SetDrawObserver(nullptr);
  ShownFrame shown;
  shown.Take(Draw(kDefaults).drawn());
  const Kept again = Draw(kDefaults);
  ASSERT_TRUE(shown.Take(again.drawn()));
  EXPECT_TRUE(shown.spans().empty());
  EXPECT_TRUE(shown.before_dots().empty());
  EXPECT_TRUE(shown.after_dots().empty());
  EXPECT_TRUE(shown.boxes().empty());
  ClearDevice();
  PutPixel(5, 5, kLightGreen);
  shown.Take(Keep(CurrentScreen()).drawn());
  ClearDevice();
  PutPixel(5, 5, kWhite);
  const Kept white = Keep(CurrentScreen());
  ASSERT_TRUE(shown.Take(white.drawn()));
  ASSERT_EQ(shown.after_dots().size(), 1u);
  ASSERT_EQ(shown.boxes().size(), 1u);
  EXPECT_EQ(shown.boxes()[0], (Box{5, 0, 6, kBandRows})) << "its column, all rows of its band";
}

TEST_F(FrameChanges, OnABlankDisplayAFrameWritesOnlyWhatItDrew) {
  OpenScreen();
  SetDrawObserver(nullptr);
  ShownFrame shown;
  shown.Take(
      Draw(SignalSettingsRecord{
               .AmplitudeX = 100, .AmplitudeY = 300, .MultiplierX = 1, .MultiplierY = 3, .PhaseX = 0, .PhaseY = 5})
          .drawn());
  // Whatever it showed before, a blank display is all black.
  shown.ShowBlank();
  Kept blank{};
  blank.complete = true;
  const Kept first = Draw(kDefaults);
  ASSERT_TRUE(shown.Take(first.drawn()));
  ExpectCovered(shown, blank, first, "the first frame");
  EXPECT_TRUE(shown.before_dots().empty());
  EXPECT_EQ(shown.after_dots().size(), first.dots.size());
  int area = 0;
  for (const Box& b : shown.boxes()) area += (b.right - b.left) * (b.bottom - b.top);
  EXPECT_LT(area, kScreenWidth * kScreenHeight / 3) << "the bands it drew in, not the screen";
  SignalSettingsRecord taller = kDefaults;
  taller.AmplitudeY = 110;
  const Kept second = Draw(taller);
  ASSERT_TRUE(shown.Take(second.drawn()));
  ExpectCovered(shown, first, second, "the frame after it");
}

TEST_F(FrameChanges, AFrameBeyondItsRecordAndTheOneAfterItAreWrittenWhole) {
  OpenScreen();
  SetDrawObserver(nullptr);
  ShownFrame shown;
  shown.Take(Draw(kDefaults).drawn());
  ClearDevice();
  for (int i = 0; i <= Screen::kMaxDots; ++i)
    PutPixel(static_cast<std::int16_t>(i % 640), static_cast<std::int16_t>(i / 640), 9);
  const Kept many = Keep(CurrentScreen());
  EXPECT_FALSE(many.complete);
  EXPECT_EQ(CurrentScreen().ink(), (Box{0, 0, 640, 4})) << "the box still holds every dot";
  EXPECT_FALSE(shown.Take(many.drawn()));
  EXPECT_FALSE(shown.Take(Draw(kDefaults).drawn()));
  EXPECT_TRUE(shown.Take(Draw(kDefaults).drawn()));
  shown.Invalidate();
  EXPECT_FALSE(shown.Take(Draw(kDefaults).drawn()));
}

// A display that writes what ForEachListed lists shows each frame, from
// frames whose dots the screen never wrote (DrawnUnderDots): dots over
// text, text over dots, frames with the same dots over other text, where a
// changed cell lies under an unchanged dot, and the same dots with one of
// them put out in black.
TEST_F(FrameChanges, WritingWhatIsListedShowsEachFrameWhoseDotsAreNotInItsPixels) {
  OpenScreen();
  SetDrawObserver(nullptr);
  std::mt19937 rng(53);
  // Dots in the label's rows and around them, in two sets and two colours.
  std::vector<std::pair<int, int>> dot_sets[2];
  for (auto& set : dot_sets) {
    for (int i = 0; i < 60; ++i) set.emplace_back(static_cast<int>(rng() % 48), 296 + static_cast<int>(rng() % 16));
  }
  const std::string texts[] = {"AB", "AC", "\xDB\xDB\xDB", ""};
  ShownFrame shown;
  Screen::Pixels display{};
  const auto write = [&](std::size_t at, std::uint8_t colour) { display[at] = colour; };
  for (int i = 0; i < 400; ++i) {
    const auto& dots = dot_sets[rng() % 2];
    const std::int16_t colour = rng() % 3 == 0 ? kWhite : kLightGreen;
    const std::string& text = texts[rng() % 4];
    const auto order = static_cast<unsigned>(rng() % 3);  // the dots after the text, before it, or around it
    ClearDevice();
    if (order == 1) OutTextXY(0, 300, text);
    for (std::size_t d = 0; d < dots.size(); ++d) {
      if (order == 2 && d == dots.size() / 2) OutTextXY(0, 300, text);
      PutPixel(static_cast<std::int16_t>(dots[d].first), static_cast<std::int16_t>(dots[d].second), colour);
    }
    if (order == 0) OutTextXY(0, 300, text);
    // Now and then a dot put out again in black.
    if (rng() % 4 == 0)
      PutPixel(static_cast<std::int16_t>(dots[0].first), static_cast<std::int16_t>(dots[0].second), kBlack);
    const Drawn frame = DrawnUnderDots(CurrentScreen());
    if (!shown.Take(frame)) {
      display = CurrentScreen().pixels();
    } else {
      ForEachListed(shown, frame, write);
    }
    const std::string what = "frame " + std::to_string(i) + " (order " + std::to_string(order) + ")";
    ASSERT_EQ(FirstDifference(display.data(), CurrentScreen().pixels().data()), "") << what;
  }
}

// Take in two steps: Compare's answer and lists are Take's, before Keep and
// after it, on a walk that starts whole, is invalidated and goes on.
TEST_F(FrameChanges, CompareThenKeepListsWhatTakeDoesAndTheListsOutlastKeep) {
  OpenScreen();
  SetDrawObserver(nullptr);
  std::mt19937 rng(29);
  SignalSettingsRecord s = kDefaults;
  ShownFrame taken;
  ShownFrame compared;
  const auto lists = [](const ShownFrame& f) {
    std::vector<std::uint32_t> v(f.before_dots().begin(), f.before_dots().end());
    v.push_back(0xFFFFFFFFu);
    v.insert(v.end(), f.after_dots().begin(), f.after_dots().end());
    for (const Span& sp : f.spans())
      v.insert(v.end(), {0xFFFFFFFEu, std::uint32_t(sp.x), std::uint32_t(sp.y), std::uint32_t(sp.w)});
    for (const Box& b : f.boxes()) {
      v.insert(v.end(), {0xFFFFFFFDu, std::uint32_t(b.left), std::uint32_t(b.top), std::uint32_t(b.right),
                         std::uint32_t(b.bottom)});
    }
    return v;
  };
  for (int i = 0; i < 120; ++i) {
    if (i == 60) {
      taken.Invalidate();
      compared.Invalidate();
    }
    switch (rng() % 4) {
      case 0: s.AmplitudeY = static_cast<std::int16_t>(rng() % 400); break;
      case 1: s.MultiplierY = static_cast<std::int16_t>(rng() % 5); break;
      case 2: s.PhaseY = static_cast<double>(rng() % 12); break;
      default: break;  // the same frame again
    }
    const Kept frame = Draw(s);
    const bool take = taken.Take(frame.drawn());
    const std::string what = "frame " + std::to_string(i);
    // A copy that the next frame's drawing overwrites, as the screen's own
    // record is overwritten after Keep.
    Kept drawing = frame;
    ASSERT_EQ(compared.Compare(drawing.drawn()), take) << what;
    ASSERT_EQ(lists(compared), lists(taken)) << what << ", before Keep";
    compared.Keep(drawing.drawn());
    std::fill(drawing.dots.begin(), drawing.dots.end(), 0xAAAAAAAAu);
    ASSERT_EQ(lists(compared), lists(taken)) << what << ", after Keep";
  }
}

}  // namespace
}  // namespace xyscope::testing
