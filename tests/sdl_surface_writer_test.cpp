// Writing frames into surfaces: every write, whole or in part, against SDL's
// own conversion of the expected picture, in every pixel depth, at whole
// scales and at fits that are none.
#include <functional>
#include <random>
#include <string_view>
#include <tuple>

#include "platform/sdl/surface_writer.h"
#include "tests/sdl_fixture.h"

namespace xyscope::sdl::testing {
namespace {

using Frame = std::vector<std::uint8_t>;

bool Inside(const SDL_Rect& r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

class WriterTest : public DummyWindowTest {
 protected:
  // The frame for the settings, as the program draws it.
  static Frame Draw(const SignalSettingsRecord& s) {
    SignalSettings = s;
    DrawFrame();
    return Frame(CurrentScreen().pixels().begin(), CurrentScreen().pixels().end());
  }
  // A frame whose dots cross a line of text, drawn before the text, after
  // it, or half and half.
  static Frame DotsAndText(int order, std::string_view text, int dot_shift) {
    ClearDevice();
    if (order == 1) OutTextXY(0, 300, text);
    for (int d = 0; d < 40; ++d) {
      if (order == 2 && d == 20) OutTextXY(0, 300, text);
      PutPixel(static_cast<std::int16_t>(d + dot_shift), static_cast<std::int16_t>(296 + (d * 7) % 16), kLightGreen);
    }
    if (order == 0) OutTextXY(0, 300, text);
    return Frame(CurrentScreen().pixels().begin(), CurrentScreen().pixels().end());
  }
};

struct Target {
  Uint32 format;
  int w, h;
};

std::string Describe(const Target& t) {
  return std::string(SDL_GetPixelFormatName(t.format)) + " " + std::to_string(t.w) + "x" + std::to_string(t.h);
}

TEST_F(WriterTest, EveryWriteLeavesTheSurfaceAsSdlConvertsTheExpectedPicture) {
  std::vector<Target> targets;
  // The usual 32-bit window surface at scales 1 to 5, with bars, and
  // at fits that are no whole scale; other depths at a few sizes.
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{640, 480},
                                                             {1280, 960},
                                                             {1920, 1440},
                                                             {2560, 1920},
                                                             {3200, 2400},
                                                             {2000, 1000},
                                                             {1000, 700},
                                                             {700, 1000},
                                                             {320, 240},
                                                             {641, 481}}) {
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
  // Each frame is drawn again for each target, as the writer reads the
  // screen itself.
  std::vector<std::function<Frame()>> frames;
  for (const auto& s : settings) frames.push_back([s] { return Draw(s); });
  for (const auto& [order, text, shift] : std::vector<std::tuple<int, std::string_view, int>>{{1, "AB", 0},
                                                                                              {1, "AC", 0},
                                                                                              {0, "AC", 0},
                                                                                              {2, "AC", 0},
                                                                                              {2, "\xDB\xDB", 0},
                                                                                              {1, "\xDB\xDB", 0},
                                                                                              {1, "AB", 0},
                                                                                              {0, "AB", 3},
                                                                                              {2, "AB", 3},
                                                                                              {1, "", 3}}) {
    // Copies: a structured binding cannot be captured before clang 16.
    const int o = order, d = shift;
    const std::string_view t = text;
    frames.push_back([o, t, d] { return DotsAndText(o, t, d); });
  }

  for (const Target& t : targets) {
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, t.w, t.h, SDL_BITSPERPIXEL(t.format), t.format),
                       SDL_FreeSurface);
    ASSERT_TRUE(surface) << SDL_GetError();
    SurfaceWriter writer;
    const std::size_t bytes = static_cast<std::size_t>(surface->pitch) * static_cast<std::size_t>(t.h);
    std::vector<std::uint8_t> previous(bytes);
    for (std::size_t f = 0; f < frames.size(); ++f) {
      std::memcpy(previous.data(), surface->pixels, bytes);
      const Frame picture = frames[f]();
      ASSERT_TRUE(writer.Write(CurrentScreen(), surface.get())) << SDL_GetError();
      EXPECT_EQ(writer.full(), f == 0) << Describe(t) << ", frame " << f;
      const SurfacePtr expected = ExpectedSurface(picture.data(), t.w, t.h, t.format);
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
    frames.back()();
    ASSERT_TRUE(writer.Write(CurrentScreen(), surface.get()));
    EXPECT_TRUE(writer.rects().empty()) << Describe(t);
  }
}

TEST_F(WriterTest, ANewSurfaceOrAnInvalidatedOneIsWrittenWhole) {
  const Frame ring = Draw(kDefaults);
  SurfacePtr a(SDL_CreateRGBSurfaceWithFormat(0, 1280, 960, 32, SDL_PIXELFORMAT_RGB888), SDL_FreeSurface);
  SurfacePtr b(SDL_CreateRGBSurfaceWithFormat(0, 1000, 700, 32, SDL_PIXELFORMAT_RGB888), SDL_FreeSurface);
  SurfaceWriter writer;
  ASSERT_TRUE(writer.Write(CurrentScreen(), a.get()));
  EXPECT_TRUE(writer.full());
  ASSERT_TRUE(writer.Write(CurrentScreen(), b.get()));
  EXPECT_TRUE(writer.full()) << "another surface";
  // Something else paints the surface; the writer is told.
  SDL_FillRect(b.get(), nullptr, SDL_MapRGB(b->format, 0xFF, 0, 0));
  writer.Invalidate();
  ASSERT_TRUE(writer.Write(CurrentScreen(), b.get()));
  EXPECT_TRUE(writer.full());
  ASSERT_EQ(writer.rects().size(), 1u);
  EXPECT_EQ(writer.rects()[0].w, 1000);
  EXPECT_EQ(writer.rects()[0].h, 700);
  const SurfacePtr expected = ExpectedSurface(ring.data(), 1000, 700, SDL_PIXELFORMAT_RGB888);
  EXPECT_EQ(SurfaceDifference(b.get(), expected.get()), "");
}

}  // namespace
}  // namespace xyscope::sdl::testing
