// The key controls: the key table, the 16-bit wrap, the phase cycle, and
// extended keys against ordinary characters with the same code.
#include "tests/test_support.h"

namespace xyscope::testing {
namespace {

// One row of the table below: the settings to start from, the keys to feed, and the Y values
// expected after the last of them. The X values need no columns, as they must equal those in
// before.
struct KeyCase {
  const char* name;
  SignalSettingsRecord before;
  std::vector<KeyPress> keys;
  std::int16_t amplitude_y;
  std::int16_t multiplier_y;
  double phase_y;
  std::int16_t reported;  // LastKey after the last key
};

// GoogleTest finds this by argument-dependent lookup and prints the case name; without it a
// failure would dump the raw bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class HandleKeyTest : public HeadlessTest, public ::testing::WithParamInterface<KeyCase> {};

using KeySequence = HeadlessTest;

// Varies only the Y side. The record holds X and Y in turn for amplitude, multiplier and phase, so
// the arguments land in the second, fourth and sixth places.
SignalSettingsRecord With(std::int16_t amplitude, std::int16_t multiplier, double phase) {
  return {100, amplitude, 1, multiplier, 0.0, phase};
}

TEST_P(HandleKeyTest, ChangesOnlyTheYSignal) {
  const KeyCase& c = GetParam();
  Install(c.keys);
  SignalSettings = c.before;
  // One call per key. LastKey is both the argument and the place where the code of the key just
  // handled is read afterwards.
  for (std::size_t i = 0; i < c.keys.size(); ++i) HandleKey(LastKey);
  EXPECT_EQ(backend_.keys_left(), 0u) << "an extended key is read whole in one call";
  EXPECT_EQ(SignalSettings.AmplitudeY, c.amplitude_y);
  EXPECT_EQ(SignalSettings.MultiplierY, c.multiplier_y);
  EXPECT_EQ(SignalSettings.PhaseY, c.phase_y);
  EXPECT_EQ(LastKey, c.reported);
  EXPECT_EQ(SignalSettings.AmplitudeX, c.before.AmplitudeX);
  EXPECT_EQ(SignalSettings.MultiplierX, c.before.MultiplierX);
  EXPECT_EQ(SignalSettings.PhaseX, c.before.PhaseX);
}

// The wrapping rows follow 16-bit two's complement: 32760 + 10 = 32770, less 65536 is -32766, and
// -32768 - 10 = -32778, plus 65536 is 32758. In the mixed row the amplitude goes 100 + 10 - 20 =
// 90, the multiplier 1 + 2 = 3, and three Ups give phase 3. The typed letters share their codes
// with extended keys, so only the kind of key press tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Keys, HandleKeyTest,
    ::testing::Values(
        KeyCase{"HomeRaisesAmplitudeByTen", kDefaults, {kHome}, 110, 1, 0, 71},
        KeyCase{"EndLowersAmplitudeByTen", kDefaults, {kEnd}, 90, 1, 0, 79},
        KeyCase{"EndElevenTimesGoesNegative", kDefaults, Repeat(kEnd, 11), -10, 1, 0, 79},
        KeyCase{"LeftRaisesMultiplier", kDefaults, {kLeft}, 100, 2, 0, 75},
        KeyCase{"RightTwiceGoesNegative", kDefaults, Repeat(kRight, 2), 100, -1, 0, 77},
        KeyCase{"UpStepsPhase", kDefaults, {kUp}, 100, 1, 1, 72},
        KeyCase{"DownFromZeroWrapsToEleven", kDefaults, {kDown}, 100, 1, 11, 80},
        KeyCase{"UpFromElevenWrapsToZero", With(100, 1, 11), {kUp}, 100, 1, 0, 72},
        KeyCase{"TwelveUpsMakeAFullTurn", kDefaults, Repeat(kUp, 12), 100, 1, 0, 72},
        KeyCase{"TwelveDownsMakeAFullTurn", With(100, 1, 5), Repeat(kDown, 12), 100, 1, 5, 80},
        KeyCase{"HomeWrapsPastTheTop", With(32760, 1, 0), {kHome}, -32766, 1, 0, 71},
        KeyCase{"EndWrapsPastTheBottom", With(-32768, 1, 0), {kEnd}, 32758, 1, 0, 79},
        KeyCase{"LeftWrapsPastTheTop", With(100, 32767, 0), {kLeft}, 100, -32768, 0, 75},
        KeyCase{"RightWrapsPastTheBottom", With(100, -32768, 0), {kRight}, 100, 32767, 0, 77},
        KeyCase{"EscChangesNothing", kDefaults, {kEsc}, 100, 1, 0, 27},
        KeyCase{"TypedGIsNotHome", kDefaults, {KeyPress::Char('G')}, 100, 1, 0, 71},
        KeyCase{"TypedHIsNotUp", kDefaults, {KeyPress::Char('H')}, 100, 1, 0, 72},
        KeyCase{"TypedPIsNotDown", kDefaults, {KeyPress::Char('P')}, 100, 1, 0, 80},
        KeyCase{"TypedKAndMAreNotLeftAndRight", kDefaults, {KeyPress::Char('K'), KeyPress::Char('M')}, 100, 1, 0, 77},
        KeyCase{"F1ReportsItsScanCode", kDefaults, {kF1}, 100, 1, 0, 59},
        KeyCase{"PgUpIsNotInTheTable", kDefaults, {KeyPress::Scan(73)}, 100, 1, 0, 73},
        KeyCase{"CtrlCIsAnOrdinaryKey", kDefaults, {KeyPress::Char(3)}, 100, 1, 0, 3},
        KeyCase{"CyrillicLetterReportsItsCp866Code", kDefaults, {KeyPress::Char(0xA6)}, 100, 1, 0, 0xA6},
        KeyCase{"MixedSequence", kDefaults, {kHome, kLeft, kLeft, kUp, kUp, kUp, kEnd, kEnd}, 90, 3, 3, 79}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeySequence, PhaseCyclesThroughTheWholeNumbersBothWays) {
  // Two full turns up, then two down, so the wrap is crossed in both directions more than once.
  Install(Concat({Repeat(kUp, 24), Repeat(kDown, 24)}));
  SignalSettings = kDefaults;
  for (int i = 1; i <= 24; ++i) {
    HandleKey(LastKey);
    EXPECT_EQ(SignalSettings.PhaseY, static_cast<double>(i % 12));
  }
  // The first Down starts from phase 0, reached after 24 Ups, and must give 23 % 12 = 11; the last
  // one, at i = 0, is back at 0.
  for (int i = 23; i >= 0; --i) {
    HandleKey(LastKey);
    EXPECT_EQ(SignalSettings.PhaseY, static_cast<double>(i % 12));
  }
}

TEST_F(KeySequence, EveryScanCodeOutsideTheTableChangesNothing) {
  std::vector<KeyPress> keys;
  for (int code = 1; code <= 255; ++code) {
    // These six codes are Home, Up, Left, Right, End and Down, the ones that do change the
    // settings; the other 249 are queued.
    if (code != 71 && code != 72 && code != 75 && code != 77 && code != 79 && code != 80) {
      keys.push_back(KeyPress::Scan(static_cast<std::uint8_t>(code)));
    }
  }
  Install(keys);
  SignalSettings = kDefaults;
  for (const KeyPress& k : keys) {
    HandleKey(LastKey);
    EXPECT_EQ(LastKey, k.code);
    // Compared after every key, so that two changes which cancel each other out cannot go
    // unnoticed.
    EXPECT_EQ(SignalSettings.AmplitudeY, 100);
    EXPECT_EQ(SignalSettings.MultiplierY, 1);
    EXPECT_EQ(SignalSettings.PhaseY, 0.0);
  }
}

}  // namespace
}  // namespace xyscope::testing
