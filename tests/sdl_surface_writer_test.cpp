// Writing frames into surfaces: the changed rectangles, and every write,
// whole or in part, against SDL's own conversion of the expected picture,
// in every pixel depth, at whole scales and at fits that are none.
#include <random>

#include "platform/sdl/surface_writer.h"
#include "tests/sdl_fixture.h"

namespace xyscope::sdl::testing {
namespace {

using Frame = std::vector<std::uint8_t>;

Frame Blank() { return Frame(static_cast<std::size_t>(kScreenWidth * kScreenHeight), 0); }

void Set(Frame& f, int x, int y, std::uint8_t colour) { f[static_cast<std::size_t>(y * kScreenWidth + x)] = colour; }

// The box around a frame's non-black pixels, worked out from the pixels.
Box InkOf(const Frame& f) {
  Box ink{kScreenWidth, kScreenHeight, 0, 0};
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (f[static_cast<std::size_t>(y * kScreenWidth + x)] == 0) continue;
      ink = Box{std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1), std::max(ink.bottom, y + 1)};
    }
  }
  return ink.empty() ? Box{} : ink;
}

bool Inside(const SDL_Rect& r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

// The promises of ChangedRects for any pair of frames.
void ExpectRectsCover(const Frame& now, const Frame& before, const std::vector<SDL_Rect>& rects) {
  EXPECT_LE(rects.size(), static_cast<std::size_t>(kMaxChangedRects));
  for (std::size_t i = 0; i < rects.size(); ++i) {
    EXPECT_EQ(rects[i].x % 8, 0);
    EXPECT_EQ(rects[i].w % 8, 0);
    for (std::size_t j = i + 1; j < rects.size(); ++j) {
      EXPECT_FALSE(SDL_HasIntersection(&rects[i], &rects[j])) << "rectangles " << i << " and " << j << " overlap";
    }
  }
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::size_t at = static_cast<std::size_t>(y * kScreenWidth + x);
      if (now[at] == before[at]) continue;
      bool covered = false;
      for (const SDL_Rect& r : rects) covered = covered || Inside(r, x, y);
      ASSERT_TRUE(covered) << "the change at (" << x << ", " << y << ") is in no rectangle";
    }
  }
}

TEST(ChangedRects, FindTheChangedRowsAndColumnsAsAFewRectangles) {
  struct Dot {
    int x, y;
  };
  struct Case {
    const char* what;
    std::vector<Dot> dots;
    std::vector<SDL_Rect> rects;
  };
  const Case cases[] = {
      {"equal frames", {}, {}},
      {"one pixel", {{13, 20}}, {{8, 20, 8, 1}}},
      {"the corners", {{0, 0}, {639, 479}}, {{0, 0, 8, 1}, {632, 479, 8, 1}}},
      {"four unchanged rows between make one run", {{100, 20}, {300, 25}}, {{96, 20, 208, 6}}},
      {"five make two", {{100, 20}, {300, 26}}, {{96, 20, 8, 1}, {296, 26, 8, 1}}},
      {"a row in the middle of a run", {{10, 50}, {600, 51}, {300, 52}}, {{8, 50, 600, 3}}},
  };
  for (const Case& c : cases) {
    Frame before = Blank(), now = Blank();
    for (const Dot& d : c.dots) Set(now, d.x, d.y, kLightGreen);
    std::vector<SDL_Rect> rects;
    ChangedRects(now.data(), before.data(), rects);
    ASSERT_EQ(rects.size(), c.rects.size()) << c.what;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      EXPECT_TRUE(SDL_RectEquals(&rects[i], &c.rects[i]))
          << c.what << ": " << rects[i].x << "," << rects[i].y << " " << rects[i].w << "x" << rects[i].h;
    }
  }
}

TEST(ChangedRects, ManyScatteredChangesAreJoinedIntoAtMostEightRectangles) {
  std::mt19937 rng(1);
  for (int round = 0; round < 20; ++round) {
    Frame before = Blank(), now = Blank();
    for (int i = 0; i < 40; ++i) {
      Set(before, static_cast<int>(rng() % kScreenWidth), static_cast<int>(rng() % kScreenHeight), kWhite);
      Set(now, static_cast<int>(rng() % kScreenWidth), static_cast<int>(rng() % kScreenHeight), kLightGreen);
    }
    std::vector<SDL_Rect> rects;
    ChangedRects(now.data(), before.data(), rects);
    ExpectRectsCover(now, before, rects);
    // Told where the ink of both lies, the search finds the same.
    std::vector<SDL_Rect> within;
    ChangedRects(now.data(), before.data(), within, Union(InkOf(now), InkOf(before)));
    ASSERT_EQ(within.size(), rects.size()) << "round " << round;
    for (std::size_t i = 0; i < rects.size(); ++i) EXPECT_TRUE(SDL_RectEquals(&within[i], &rects[i])) << round;
  }
}

TEST(ChangedRects, LookOnlyWhereTheyAreTold) {
  Frame before = Blank(), now = Blank();
  Set(now, 100, 20, kLightGreen);
  Set(now, 500, 400, kLightGreen);
  std::vector<SDL_Rect> rects;
  ChangedRects(now.data(), before.data(), rects, Box{90, 10, 110, 30});
  ASSERT_EQ(rects.size(), 1u) << "the change outside the box is not looked for";
  EXPECT_EQ(rects[0].x, 96);
  EXPECT_EQ(rects[0].y, 20);
  ChangedRects(now.data(), before.data(), rects, Box{});
  EXPECT_TRUE(rects.empty()) << "two blank frames have no ink to compare";
}

class WriterTest : public DummyWindowTest {
 protected:
  // The frame for the settings, as the program draws it.
  Frame Draw(const SignalSettingsRecord& s) {
    SignalSettings = s;
    DrawFrame();
    const auto& px = CurrentScreen().pixels();
    Frame frame(px.begin(), px.end());
    const Box ink = CurrentScreen().ink();
    EXPECT_EQ(Union(ink, InkOf(frame)), ink) << "every dot and glyph lies in the screen's ink box";
    return frame;
  }
};

TEST_F(WriterTest, AKeyChangesOnlyTheFigureAndTheLabelLineOfY) {
  const Frame ring = Draw(kDefaults);
  SignalSettingsRecord home = kDefaults;
  home.AmplitudeY = 110;
  const Frame taller = Draw(home);
  std::vector<SDL_Rect> rects;
  ChangedRects(taller.data(), ring.data(), rects);
  ExpectRectsCover(taller, ring, rects);
  // The figure lies in rows 40..260, columns 200..399; the text that
  // changes is one cell of line 2, "100" becoming "110". Line 1 stays.
  ASSERT_FALSE(rects.empty());
  int area = 0;
  bool label = false;
  for (const SDL_Rect& r : rects) {
    area += r.w * r.h;
    const bool figure = r.y >= 40 && r.y + r.h <= 261 && r.x >= 192 && r.x + r.w <= 408;
    const bool line2 = r.y >= 310 && r.y + r.h <= 318 && r.x == 256 && r.w == 8;
    label = label || line2;
    EXPECT_TRUE(figure || line2) << r.x << "," << r.y << " " << r.w << "x" << r.h;
  }
  EXPECT_TRUE(label);
  EXPECT_LT(area, kScreenWidth * kScreenHeight / 6);
}

struct Target {
  Uint32 format;
  int w, h;
};

std::string Describe(const Target& t) {
  return std::string(SDL_GetPixelFormatName(t.format)) + " " + std::to_string(t.w) + "x" + std::to_string(t.h);
}

TEST_F(WriterTest, EveryWriteLeavesTheSurfaceAsSdlConvertsTheExpectedPicture) {
  std::vector<Target> targets;
  // The usual 32-bit window surface at scales 1, 2 and 3, with bars, and
  // at fits that are no whole scale; other depths at a few sizes.
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{
           {640, 480}, {1280, 960}, {1920, 1440}, {2000, 1000}, {1000, 700}, {700, 1000}, {320, 240}, {641, 481}}) {
    targets.push_back({SDL_PIXELFORMAT_RGB888, w, h});
  }
  for (Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_BGR888, SDL_PIXELFORMAT_RGB565,
                        SDL_PIXELFORMAT_RGB555, SDL_PIXELFORMAT_RGB24, SDL_PIXELFORMAT_BGR24}) {
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{640, 480}, {1280, 960}, {1000, 700}}) {
      targets.push_back({format, w, h});
    }
  }
  // Frames as keys make them, with a figure that covers the labels and
  // one that leaves the screen.
  std::vector<SignalSettingsRecord> settings = {kDefaults};
  std::mt19937 rng(866);
  for (int i = 0; i < 12; ++i) {
    SignalSettingsRecord s = settings.back();
    switch (rng() % 4) {
      case 0: s.AmplitudeY = static_cast<std::int16_t>(s.AmplitudeY + ((rng() % 2) ? 10 : -10)); break;
      case 1: s.MultiplierY = static_cast<std::int16_t>(s.MultiplierY + ((rng() % 2) ? 1 : -1)); break;
      case 2: s.PhaseY = static_cast<double>(rng() % 12); break;
      default: break;  // a key that changes nothing
    }
    settings.push_back(s);
  }
  settings.push_back({100, 200, 1, 1, 0.0, 0.0});
  settings.push_back({100, 320, 3, -2, 0.0, 5.0});
  std::vector<Frame> frames;
  for (const auto& s : settings) frames.push_back(Draw(s));

  for (const Target& t : targets) {
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, t.w, t.h, SDL_BITSPERPIXEL(t.format), t.format),
                       SDL_FreeSurface);
    ASSERT_TRUE(surface) << SDL_GetError();
    SurfaceWriter writer;
    const std::size_t bytes = static_cast<std::size_t>(surface->pitch) * static_cast<std::size_t>(t.h);
    std::vector<std::uint8_t> previous(bytes);
    for (std::size_t f = 0; f < frames.size(); ++f) {
      std::memcpy(previous.data(), surface->pixels, bytes);
      ASSERT_TRUE(writer.Write(frames[f].data(), InkOf(frames[f]), surface.get())) << SDL_GetError();
      EXPECT_EQ(writer.full(), f == 0) << Describe(t) << ", frame " << f;
      const SurfacePtr expected = ExpectedSurface(frames[f].data(), t.w, t.h, t.format);
      ASSERT_EQ(SurfaceDifference(surface.get(), expected.get()), "") << Describe(t) << ", frame " << f;
      // Whatever changed in the surface lies in the rectangles handed on.
      const int bpp = surface->format->BytesPerPixel;
      const auto* now = static_cast<const std::uint8_t*>(surface->pixels);
      for (int y = 0; y < t.h; ++y) {
        const std::size_t row = static_cast<std::size_t>(y * surface->pitch);
        if (std::memcmp(now + row, previous.data() + row, static_cast<std::size_t>(t.w * bpp)) == 0) continue;
        for (int x = 0; x < t.w; ++x) {
          const std::size_t at = static_cast<std::size_t>(y * surface->pitch + x * bpp);
          if (std::memcmp(now + at, previous.data() + at, static_cast<std::size_t>(bpp)) == 0) continue;
          bool covered = false;
          for (const SDL_Rect& r : writer.rects()) covered = covered || Inside(r, x, y);
          ASSERT_TRUE(covered) << Describe(t) << ", frame " << f << ": (" << x << ", " << y << ") changed unreported";
        }
      }
    }
    // A frame equal to the last one writes nothing.
    ASSERT_TRUE(writer.Write(frames.back().data(), InkOf(frames.back()), surface.get()));
    EXPECT_TRUE(writer.rects().empty()) << Describe(t);
  }
}

TEST_F(WriterTest, ANewSurfaceOrAnInvalidatedOneIsWrittenWhole) {
  const Frame ring = Draw(kDefaults);
  SurfacePtr a(SDL_CreateRGBSurfaceWithFormat(0, 1280, 960, 32, SDL_PIXELFORMAT_RGB888), SDL_FreeSurface);
  SurfacePtr b(SDL_CreateRGBSurfaceWithFormat(0, 1000, 700, 32, SDL_PIXELFORMAT_RGB888), SDL_FreeSurface);
  SurfaceWriter writer;
  ASSERT_TRUE(writer.Write(ring.data(), InkOf(ring), a.get()));
  EXPECT_TRUE(writer.full());
  ASSERT_TRUE(writer.Write(ring.data(), InkOf(ring), b.get()));
  EXPECT_TRUE(writer.full()) << "another surface";
  // Something else paints the surface; the writer is told.
  SDL_FillRect(b.get(), nullptr, SDL_MapRGB(b->format, 0xFF, 0, 0));
  writer.Invalidate();
  ASSERT_TRUE(writer.Write(ring.data(), InkOf(ring), b.get()));
  EXPECT_TRUE(writer.full());
  ASSERT_EQ(writer.rects().size(), 1u);
  EXPECT_EQ(writer.rects()[0].w, 1000);
  EXPECT_EQ(writer.rects()[0].h, 700);
  const SurfacePtr expected = ExpectedSurface(ring.data(), 1000, 700, SDL_PIXELFORMAT_RGB888);
  EXPECT_EQ(SurfaceDifference(b.get(), expected.get()), "");
}

}  // namespace
}  // namespace xyscope::sdl::testing
