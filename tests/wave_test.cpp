// The near sines and cosines, and the coordinates placed from them: every
// coordinate is the one the library's sin and cos give, near an integer too.
#include "src/wave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace xyscope::testing {
namespace {

using wave::Trig;

constexpr Trig kBoth[] = {Trig::kSine, Trig::kCosine};

double Library(Trig f, double a) { return f == Trig::kSine ? std::sin(a) : std::cos(a); }

// The sweep's angles for a multiplier and phase index, as the frame makes them.
std::vector<double> SweepAngles(int multiplier, double phase) {
  std::vector<double> angles;
  for (double sweep = 0.0; sweep <= 6.2831853072; sweep += 0.01)
    angles.push_back(multiplier * sweep + phase * 0.5235987756);
  return angles;
}

TEST(Wave, NearValuesAreWithinATenthOfAMillionthOfAMillionthOfTheLibrarysOverTheWholeRange) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> anywhere(-0x1p20, 0x1p20);
  std::uniform_real_distribution<double> small(-8.0, 8.0);
  for (const Trig f : kBoth) {
    double worst = 0.0;
    for (int i = 0; i < 200'000; ++i) {
      for (const double a : {anywhere(rng), small(rng)})
        worst = std::max(worst, std::fabs(wave::Near(f, a) - Library(f, a)));
    }
    // Every multiplier's sweep at its end, where the angles are largest.
    for (const int m : {32767, -32768, 30000, -1, 1, 0}) {
      for (const double a : SweepAngles(m, 11)) worst = std::max(worst, std::fabs(wave::Near(f, a) - Library(f, a)));
    }
    EXPECT_LT(worst, 1e-13) << (f == Trig::kSine ? "sine" : "cosine");
  }
}

TEST(Wave, BeyondItsRangeAndForEveryAngleAtOnceNearIsWhatItIsOneByOne) {
  for (const Trig f : kBoth) {
    const std::vector<double> angles = {0x1p20, -0x1p21, 1e300, 3.0, -0x1p20 + 1, 0.0, -0.0};
    std::vector<double> all(angles.size());
    wave::NearAll(f, angles.data(), angles.size(), 1e300, all.data());
    for (std::size_t i = 0; i < angles.size(); ++i) {
      EXPECT_EQ(all[i], wave::Near(f, angles[i])) << angles[i];
      if (!(std::fabs(angles[i]) < 0x1p20)) {
        EXPECT_EQ(all[i], Library(f, angles[i])) << "the library's, at " << angles[i];
      }
    }
  }
}

// centre + trunc(amplitude * library value), in 16 bits: the formula.
std::int16_t Formula(Trig f, int centre, std::int16_t amplitude, double angle) {
  return static_cast<std::int16_t>(centre + static_cast<std::int32_t>(amplitude * Library(f, angle)));
}

TEST(Wave, PlacedCoordinatesAreTheFormulasForEveryAmplitudeThroughThe16BitWrap) {
  const std::vector<double> angles = SweepAngles(-32767, 5);
  for (const Trig f : kBoth) {
    std::vector<double> near(angles.size());
    wave::NearAll(f, angles.data(), angles.size(), 0x1p18, near.data());
    std::vector<std::int16_t> out(angles.size());
    for (const int amplitude : {0, 1, -1, 100, 250, -32768, 32767, 32766, -32760}) {
      const auto a = static_cast<std::int16_t>(amplitude);
      wave::Place(f, angles.data(), near.data(), angles.size(), 150, a, out.data());
      for (std::size_t i = 0; i < angles.size(); ++i) {
        ASSERT_EQ(out[i], Formula(f, 150, a, angles[i])) << "amplitude " << amplitude << ", dot " << i;
      }
    }
  }
}

// Angles whose product with the amplitude lies a hair from an integer: a near
// value off by less than the margin allows would truncate to the other side,
// so the library's own value must decide. A margin so wide that every dot is
// in doubt takes the library's value everywhere.
TEST(Wave, NearAnIntegerTheLibraryDecides) {
  constexpr std::int16_t kAmplitude = 1000;
  std::vector<double> angles;
  for (int k = -999; k <= 999; k += 37) angles.push_back(std::acos(k / 1000.0));
  std::vector<std::int16_t> out(angles.size());
  for (const double error : {4e-10, -4e-10, 0.0}) {
    std::vector<double> near;
    for (const double a : angles) near.push_back(std::cos(a) + error);
    wave::Place(Trig::kCosine, angles.data(), near.data(), angles.size(), 0, kAmplitude, out.data());
    for (std::size_t i = 0; i < angles.size(); ++i) {
      EXPECT_EQ(out[i], Formula(Trig::kCosine, 0, kAmplitude, angles[i])) << "error " << error << ", dot " << i;
    }
  }
  std::vector<double> wrong(angles.size(), 0.25);  // nowhere near
  wave::Place(Trig::kCosine, angles.data(), wrong.data(), angles.size(), 0, kAmplitude, out.data(), 1e6);
  for (std::size_t i = 0; i < angles.size(); ++i) EXPECT_EQ(out[i], Formula(Trig::kCosine, 0, kAmplitude, angles[i]));
}

}  // namespace
}  // namespace xyscope::testing
