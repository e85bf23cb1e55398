// The frame renderer: whole frames against the formulas, the label bytes,
// and the figure's shape for the settings a teacher would try.
#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>

#include "tests/test_support.h"

namespace xyscope::testing {
namespace {

// Draws frames from chosen settings and checks the pixels, the label bytes and the figure's shape.
// Settings travel through the global SignalSettings, which must be set before DrawFrame reads it;
// the result is read from CurrentScreen, while backend_ records the texts and pixel calls. Whole
// frames are held against ExpectedFrame, which works from the same settings. The last tests change
// the settings by keys instead, through RunOscilloscope or HandleKey. Draw returns a reference to
// the current screen, so a test that compares two figures must copy the first one's dots before
// drawing again.
class FrameTest : public HeadlessTest {
 protected:
  // Draws one frame for the settings and returns what the screen holds.
  const Screen& Draw(const SignalSettingsRecord& s) {
    OpenScreen();
    SignalSettings = s;
    DrawFrame();
    return CurrentScreen();
  }
};

// Only Y's values vary; X keeps its defaults, which is why the tests can expect the same first
// label and the same horizontal range throughout.
SignalSettingsRecord WithY(std::int16_t amplitude, std::int16_t multiplier, double phase) {
  SignalSettingsRecord s = kDefaults;
  s.AmplitudeY = amplitude;
  s.MultiplierY = multiplier;
  s.PhaseY = phase;
  return s;
}

struct FrameCase {
  const char* name;
  SignalSettingsRecord settings;
};

// GoogleTest finds this overload by the argument's type and prints the name in place of the raw
// bytes of the struct.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class WholeFrame : public FrameTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(WholeFrame, MatchesTheFormulasPixelForPixel) {
  const SignalSettingsRecord s = GetParam().settings;
  const Screen& screen = Draw(s);
  const Screen::Pixels expected = ExpectedFrame(s);
  EXPECT_EQ(FirstDifference(screen.pixels().data(), expected.data()), "");
  EXPECT_EQ(backend_.pixel_calls(), 629u);
  EXPECT_EQ(SignalSettings.AmplitudeY, s.AmplitudeY) << "drawing must not change the settings";
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores. The last two cases sit at the limits of 16 bits: with amplitude -32768 a dot
// may lie up to 32768 from the centre, and 150 + 32768 = 32918 no longer fits a std::int16_t.
INSTANTIATE_TEST_SUITE_P(
    Settings, WholeFrame,
    ::testing::Values(FrameCase{"Default", kDefaults}, FrameCase{"DoubleFrequency", WithY(100, 2, 0)},
                      FrameCase{"FlatLine", WithY(0, 1, 0)}, FrameCase{"SmallMirrored", WithY(-10, 1, 0)},
                      FrameCase{"NegativeMultiplier", WithY(100, -1, 0)}, FrameCase{"LastPhase", WithY(100, 1, 11)},
                      FrameCase{"TallerThanTheScreen", WithY(200, 1, 0)},
                      FrameCase{"ThreeToOneShifted", WithY(60, 3, 3)},
                      FrameCase{"WrappedAmplitude", WithY(-32768, 7, 5)},
                      FrameCase{"HugeMultiplier", WithY(100, 32767, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameTest, DefaultLabelsAreFiftyCp866CharactersEach) {
  Draw(kDefaults);
  ASSERT_EQ(backend_.texts().size(), 2u);
  const DrawnText& x = backend_.texts()[0];
  const DrawnText& y = backend_.texts()[1];
  EXPECT_EQ(x.x, 0);
  EXPECT_EQ(x.y, 300);
  EXPECT_EQ(y.x, 0);
  EXPECT_EQ(y.y, 310);
  // Spelled out in CP866 bytes: a quote, "Эт", and the shared tail.
  EXPECT_EQ(x.cp866.substr(0, 3), "\x22\x9D\xE2");
  // "Ис", the first two letters of the second title.
  EXPECT_EQ(y.cp866.substr(0, 2), "\x88\xE1");
  EXPECT_EQ(x.cp866.size(), 50u);
  EXPECT_EQ(y.cp866.size(), 50u);
  // The title takes 31 characters and this tail 19, which makes the 50 checked above.
  EXPECT_EQ(x.cp866.substr(31), "100 SIN(1f+0*PI/12)");
  EXPECT_EQ(y.cp866.substr(31), "100 SIN(1f+0*PI/12)");
  EXPECT_EQ(x.cp866, ExpectedLineX(kDefaults));
  EXPECT_EQ(y.cp866, ExpectedLineY(kDefaults));
}

struct LabelCase {
  SignalSettingsRecord settings;
  const char* tail;  // line 2 after its 31-character title
};

void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.tail; }

class LabelY : public FrameTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LabelY, ShowsAmplitudeMultiplierAndPhaseIndex) {
  Draw(GetParam().settings);
  ASSERT_EQ(backend_.texts().size(), 2u);
  EXPECT_EQ(backend_.texts()[1].cp866.substr(31), GetParam().tail);
  EXPECT_EQ(backend_.texts()[0].cp866, ExpectedLineX(kDefaults)) << "line 1 never changes";
}

INSTANTIATE_TEST_SUITE_P(Settings, LabelY,
                         ::testing::Values(LabelCase{WithY(0, 1, 0), "0 SIN(1f+0*PI/12)"},
                                           LabelCase{WithY(-10, 1, 0), "-10 SIN(1f+0*PI/12)"},
                                           LabelCase{WithY(100, -1, 0), "100 SIN(-1f+0*PI/12)"},
                                           LabelCase{WithY(100, 1, 11), "100 SIN(1f+11*PI/12)"},
                                           LabelCase{WithY(-32768, -32768, 11), "-32768 SIN(-32768f+11*PI/12)"}));

TEST_F(FrameTest, LongestLabelIsFiftyNineCharacters) {
  // Both numbers take six characters and the phase two, so the tail is 28 long: 31 + 28 = 59.
  Draw(WithY(-32768, -32768, 11));
  EXPECT_EQ(backend_.texts()[1].cp866.size(), 59u);
}

TEST(NumberToText, WritesDecimalWithMinusAndNoPadding) {
  // INT32_MIN is the hard case: its positive counterpart does not fit 32 bits, so the sign cannot
  // simply be taken off by negating.
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "0"}, {7, "7"}, {-10, "-10"}, {32767, "32767"}, {-32768, "-32768"}, {INT32_MIN, "-2147483648"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(NumberToText(value), text);
}

// Lit green pixels of the screen.
std::vector<Dot> GreenPixels(const Screen& screen) {
  std::vector<Dot> lit;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // Pixels are stored row by row, so a dot's index is its row times the width plus its column.
      if (screen.pixels()[static_cast<std::size_t>(y * kScreenWidth + x)] == kLightGreen) lit.push_back({x, y});
    }
  }
  return lit;
}

TEST_F(FrameTest, DefaultFigureIsARingAroundTheCentre) {
  const Screen& screen = Draw(kDefaults);
  // The first dot is straight below the centre.
  EXPECT_EQ(PixelAt(300, 250), kLightGreen);
  const auto lit = GreenPixels(screen);
  // Without this an empty screen would pass, as the loop below would check nothing.
  ASSERT_FALSE(lit.empty());
  for (const Dot& d : lit) {
    // At angle 0 the cosine is exactly 1, so this dot lies the full 100 below the centre.
    // Elsewhere the product falls short of 100 and is truncated to 99 at most, hence the limits
    // 201 to 399 and 51 to 249.
    if (d.x == 300 && d.y == 250) continue;
    EXPECT_TRUE(d.x >= 201 && d.x <= 399 && d.y >= 51 && d.y <= 249) << d.x << "," << d.y;
    const double r = std::hypot(d.x - 300, d.y - 150);
    // Truncation takes less than one pixel off each axis, so the distance lies between about 98.6
    // and 100, inside the allowed 98 to 101.
    EXPECT_NEAR(r, 99.5, 1.5) << d.x << "," << d.y;
  }
}

TEST_F(FrameTest, DoubleFrequencyTracesAParabola) {
  const Screen& screen = Draw(WithY(100, 2, 0));
  int highest = kScreenHeight;
  for (const Dot& d : GreenPixels(screen)) {
    EXPECT_GE(d.x, 201);
    EXPECT_LE(d.x, 399);
    // With x = 300 + 100 sin a and y = 150 + 100 cos 2a, the identity cos 2a = 1 - 2 sin² a gives
    // y = 250 - (x - 300)² / 50. Near the sides one pixel of x is worth almost four of y (200
    // against 196.02 for offsets 100 and 99), which is why the tolerance is 4.
    EXPECT_NEAR(d.y, 250.0 - (d.x - 300) * (d.x - 300) / 50.0, 4.0) << d.x << "," << d.y;
    highest = std::min(highest, d.y);
  }
  // Rows count downwards, so the highest dot has the smallest y. No dot reaches exactly -100, and
  // truncation leaves -99: 150 - 99 = 51.
  EXPECT_EQ(highest, 51);
}

TEST_F(FrameTest, ZeroAmplitudeFlattensTheFigureOntoTheCentreLine) {
  const auto lit = GreenPixels(Draw(WithY(0, 1, 0)));
  ASSERT_FALSE(lit.empty());
  for (const Dot& d : lit) {
    EXPECT_EQ(d.y, 150);
    EXPECT_TRUE(d.x >= 201 && d.x <= 399);
  }
}

TEST_F(FrameTest, NegativeAmplitudeMirrorsTopToBottom) {
  const Screen& down = Draw(WithY(-10, 1, 0));
  // The dots are copied out here because the next Draw replaces the figure on the screen.
  const auto mirrored = GreenPixels(down);
  Draw(WithY(10, 1, 0));
  // Reflection about row 150 turns y into 300 - y. It matches to the pixel because truncation goes
  // towards zero for both signs: 6.5 gives 6 and -6.5 gives -6, where rounding down would give -7.
  for (const Dot& d : mirrored) EXPECT_EQ(PixelAt(d.x, 300 - d.y), kLightGreen) << d.x << "," << d.y;
}

TEST_F(FrameTest, DotsAboveTheScreenAreDroppedAndDotsOnTheLabelsCoverThem) {
  const SignalSettingsRecord tall = WithY(200, 1, 0);
  const auto dots = FigureDots(tall);
  ASSERT_EQ(dots.size(), 629u);
  // FigureDots keeps the dots that fall off the screen, so they can be counted here.
  EXPECT_EQ(std::count_if(dots.begin(), dots.end(), [](Dot d) { return d.y < 0; }), 143);
  std::vector<Dot> on_labels;
  // The labels start at rows 300 and 310; this band runs from the top of the first to eight rows
  // into the second.
  std::copy_if(dots.begin(), dots.end(), std::back_inserter(on_labels), [](Dot d) { return d.y >= 300 && d.y <= 317; });
  EXPECT_EQ(on_labels.size(), 29u);

  Draw(tall);
  EXPECT_EQ(backend_.pixel_calls(), 629u) << "off-screen dots are skipped, not the rest of the sweep";
  for (const Dot& d : on_labels) {
    // A dot at y = 300 has cosine 150 / 200 = 0.75 and so a sine near 0.66, some 66 pixels to
    // either side of 300; at y = 317 the distance is down to about 54.
    EXPECT_TRUE((d.x >= 235 && d.x <= 245) || (d.x >= 354 && d.x <= 365)) << d.x;
    EXPECT_EQ(PixelAt(d.x, d.y), kLightGreen) << "the dot is drawn over the label";
  }
}

TEST_F(FrameTest, EveryFrameStartsFromACleanScreen) {
  // The taller, denser figure comes first, so that any dot of it left uncleared would show up
  // against the default frame.
  Draw(WithY(200, 9, 4));
  const Screen& screen = Draw(kDefaults);
  const Screen::Pixels expected = ExpectedFrame(kDefaults);
  EXPECT_EQ(FirstDifference(screen.pixels().data(), expected.data()), "");
}

// The settings after one key, worked out here: 16-bit wraps, phases 0..11.
SignalSettingsRecord AfterKey(SignalSettingsRecord s, KeyPress key) {
  // The kind must be looked at before the code: plain characters share the same range of codes,
  // and 'G' (71) has the number a PC keyboard gives Home.
  if (key.kind != KeyPress::Kind::Extended) return s;
  // The sum is made in int and then cut to 16 bits: 32760 + 10 = 32770 becomes -32766.
  auto wrap = [](int v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF)); };
  switch (key.code) {
    case pc::kHome: s.AmplitudeY = wrap(s.AmplitudeY + 10); break;
    case pc::kEnd: s.AmplitudeY = wrap(s.AmplitudeY - 10); break;
    case pc::kLeft: s.MultiplierY = wrap(s.MultiplierY + 1); break;
    case pc::kRight: s.MultiplierY = wrap(s.MultiplierY - 1); break;
    // Phases go round in a cycle of twelve instead of wrapping at 16 bits. They hold whole
    // numbers, so comparing the doubles with == is exact.
    case pc::kUp: s.PhaseY = s.PhaseY == 11 ? 0 : s.PhaseY + 1; break;
    case pc::kDown: s.PhaseY = s.PhaseY == 0 ? 11 : s.PhaseY - 1; break;
    default: break;
  }
  return s;
}

// The first key of a run, from the default figure, as a student's first
// press: the frame it gives is the formulas' for the settings it makes.
TEST_F(FrameTest, TheFirstKeyFromTheDefaultFigureGivesTheFormulasFrame) {
  const struct {
    KeyPress key;
    SignalSettingsRecord settings;
  } cases[] = {
      {kRight, {100, 100, 1, 0, 0.0, 0.0}}, {kDown, {100, 100, 1, 1, 0.0, 11.0}}, {kLeft, {100, 100, 1, 2, 0.0, 0.0}},
      {kUp, {100, 100, 1, 1, 0.0, 1.0}},    {kHome, {100, 110, 1, 1, 0.0, 0.0}},  {kEnd, {100, 90, 1, 1, 0.0, 0.0}},
  };
  for (const auto& c : cases) {
    Install({c.key, kEsc});
    EXPECT_EQ(RunOscilloscope(), 0);
    const Screen::Pixels frame = ExpectedFrame(c.settings);
    // FirstDifference gets bare pointers, so the sizes have to agree before it is called.
    ASSERT_EQ(backend_.last_frame().size(), frame.size());
    EXPECT_EQ(FirstDifference(backend_.last_frame().data(), frame.data()), "") << "key " << int{c.key.code};
  }
}

// Random walks of keys from the defaults and from the edges of 16 bits, each
// frame drawn by DrawFrame and held against the formulas: with the screen
// watched by the recorder, and with nobody watching, where dots go straight
// into the screen. Most keys leave the multipliers and phases alone, so this
// is also where a frame drawn from values kept from an earlier frame would
// show a wrong dot, as would a key that goes back to the wave before (Left
// after Right, Up after Down).
TEST_F(FrameTest, RandomKeyWalksMatchTheFormulasThroughWrapsAndEveryPhase) {
  // The last three keys must change nothing. Character 27 does not end a walk, because HandleKey
  // is called directly and not from the program's loop.
  const KeyPress keys[] = {kHome, kEnd, kLeft, kRight, kUp, kDown, kF1, KeyPress::Char('G'), KeyPress::Char(27)};
  // The second and third starts are one amplitude key and two multiplier keys away from a 16-bit
  // limit, and one key from the phase's turn between 11 and 0.
  const SignalSettingsRecord starts[] = {kDefaults, WithY(32760, 32766, 11), WithY(-32760, -32767, 0),
                                         WithY(100, 1, 0)};
  // The seed is fixed and the raw output is reduced with %, so the walks are the same on every
  // standard library; the results of the library's distributions may differ between them.
  std::mt19937 rng(2024);
  std::set<double> phases;
  int wraps = 0;
  int returns = 0;  // keys back to Y's multiplier and phase of two frames before
  for (bool watched : {true, false}) {
    for (const SignalSettingsRecord& start : starts) {
      std::vector<KeyPress> walk;
      for (int i = 0; i < 150; ++i) walk.push_back(keys[rng() % std::size(keys)]);
      Install(walk);
      OpenScreen();
      if (!watched) SetDrawObserver(nullptr);
      SignalSettings = start;
      SignalSettingsRecord expected = start;
      SignalSettingsRecord two_before = start;
      for (std::size_t i = 0; i < walk.size(); ++i) {
        std::int16_t code = 0;
        HandleKey(code);
        const SignalSettingsRecord next = AfterKey(expected, walk[i]);
        // A change of sign alone could be a step through zero, such as 10 to 0; only a large new
        // value shows a wrap, such as 32760 to -32766. std::abs works on an int here, so -32768 is
        // no problem.
        wraps += (next.AmplitudeY > 0) != (expected.AmplitudeY > 0) && std::abs(next.AmplitudeY) > 30000;
        wraps += (next.MultiplierY > 0) != (expected.MultiplierY > 0) && std::abs(next.MultiplierY) > 30000;
        const auto same_wave = [](const SignalSettingsRecord& a, const SignalSettingsRecord& b) {
          return a.MultiplierY == b.MultiplierY && a.PhaseY == b.PhaseY;
        };
        // Counts a key that changes Y's wave and brings back the one before the last, as Left then
        // Right does with multipliers 1, 2, 1. A key that leaves the wave alone does not count.
        returns += i > 0 && !same_wave(next, expected) && same_wave(next, two_before);
        // This must come before expected is overwritten, or the wave of two frames ago would be
        // lost.
        two_before = expected;
        expected = next;
        phases.insert(expected.PhaseY);
        // The settings are checked before drawing, so a fault in key handling is reported as such
        // and not as a wrong pixel.
        ASSERT_EQ(SignalSettings.AmplitudeY, expected.AmplitudeY) << "key " << i;
        ASSERT_EQ(SignalSettings.MultiplierY, expected.MultiplierY) << "key " << i;
        ASSERT_EQ(SignalSettings.PhaseY, expected.PhaseY) << "key " << i;
        DrawFrame();
        const Screen::Pixels frame = ExpectedFrame(expected);
        // Pixels are read from the screen itself, not from backend_, so the same check serves with
        // and without an observer.
        ASSERT_EQ(FirstDifference(CurrentScreen().pixels().data(), frame.data()), "")
            << (watched ? "watched" : "unwatched") << ", key " << i << ": A=" << expected.AmplitudeY
            << " M=" << expected.MultiplierY << " P=" << expected.PhaseY;
      }
      CloseGraph();
    }
  }
  // These three checks guard the test itself: if another seed or key list no longer reached every
  // phase, a wrap and a return, the walks would prove less without failing.
  EXPECT_EQ(phases.size(), 12u) << "every phase was drawn";
  EXPECT_GT(wraps, 0) << "the walks crossed a 16-bit limit";
  EXPECT_GT(returns, 0) << "keys went back to the wave of the frame before the last";
}

}  // namespace
}  // namespace xyscope::testing
