// Sines and cosines for the sweep, and the coordinates they give.
#include "src/wave.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace xyscope::wave {

namespace {

// pi/2 in three parts (Cody and Waite): the first two have 33 significant
// bits, so their products with a whole number of quarter turns under 2^20
// are exact, and the angle less the first product is exact too.
constexpr double kQuarter1 = 0x1.921fb544p+0;
constexpr double kQuarter2 = 0x1.0b4611a6p-34;
constexpr double kQuarter3 = 0x1.3198a2e037073p-69;
constexpr double kTurnsPerRadian = 0.63661977236758134308;  // 2/pi
// Adding and taking away 1.5 * 2^52 rounds a double under 2^51 to the
// nearest whole number.
constexpr double kRounder = 0x1.8p52;
constexpr double kNearLimit = 0x1p20;

// Polynomials in z = r * r for |r| <= pi/4 + 1e-9, fitted at Chebyshev
// nodes (mpmath's chebyfit, six terms each): within 5.6e-14 of cos r and
// 3.5e-15 of sin r, one term shorter than Taylor series as close.
double CosineOfRemainder(double z) {
  return 0x1.ffffffffffe0bp-1 +
         z * (-0x1.ffffffffe3763p-2 +
              z * (0x1.5555554476425p-5 +
                   z * (-0x1.6c16b2d3e61d7p-10 + z * (0x1.a00e9685d9a39p-16 + z * -0x1.23c5c15414d43p-22))));
}
double SineOfRemainder(double r, double z) {
  return r * (0x1.fffffffffffd9p-1 +
              z * (-0x1.5555555550efep-3 +
                   z * (0x1.1111110bde5e3p-7 +
                        z * (-0x1.a019f8a207d2cp-13 + z * (0x1.71d7317b8e49ep-19 + z * -0x1.a9507f36daa89p-26)))));
}

std::uint64_t Bits(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
double FromBits(std::uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// Near for |angle| < kNearLimit, with no branch, so that a loop of it runs
// on vectors: both series are summed, and the quarter turn picks one and its
// sign with masks.
inline double NearInRange(std::uint64_t shift, double angle) {
  // angle = turns * pi/2 + r, |r| <= pi/4 (and a hair). The rounded sum's
  // low bits are the whole number of turns, in two's complement.
  const double rounded = angle * kTurnsPerRadian + kRounder;
  const double turns = rounded - kRounder;
  const double r = ((angle - turns * kQuarter1) - turns * kQuarter2) - turns * kQuarter3;
  const double z = r * r;
  // cos(r + q pi/2) is cos r, -sin r, -cos r, sin r for q = 0..3; and
  // sin(a) = cos(a - pi/2), one quarter turn less (shift 3).
  const std::uint64_t quarter = Bits(rounded) + shift;
  const std::uint64_t odd = 0 - (quarter & 1);               // all ones for q = 1, 3
  const std::uint64_t negative = ((quarter + 1) & 2) << 62;  // the sign bit for q = 1, 2
  const std::uint64_t picked = (Bits(SineOfRemainder(r, z)) & odd) | (Bits(CosineOfRemainder(z)) & ~odd);
  return FromBits(picked ^ negative);
}

std::uint64_t ShiftOf(Trig f) { return f == Trig::kSine ? 3 : 0; }

}  // namespace

double Exact(Trig f, double angle) { return f == Trig::kSine ? std::sin(angle) : std::cos(angle); }

double Near(Trig f, double angle) {
  return std::fabs(angle) < kNearLimit ? NearInRange(ShiftOf(f), angle) : Exact(f, angle);
}

void NearAll(Trig f, const double* angles, std::size_t n, double bound, double* out) {
  const std::uint64_t shift = ShiftOf(f);
  for (std::size_t i = 0; i < n; ++i) out[i] = NearInRange(shift, angles[i]);
  if (bound < kNearLimit) return;
  for (std::size_t i = 0; i < n; ++i) {
    if (!(std::fabs(angles[i]) < kNearLimit)) out[i] = Exact(f, angles[i]);
  }
}

void Place(Trig f, const double* angles, const double* near, std::size_t n, int centre, std::int16_t amplitude,
           std::int16_t* out, double margin) {
  // As the formula: the product of the amplitude and the wave, truncated;
  // the screen coordinate is the low 16 bits of the sum (C++20 keeps them).
  const auto place = [&](std::int32_t offset) { return static_cast<std::int16_t>(centre + offset); };
  // Block by block: a first pass with no branch, so that it runs on
  // vectors, then the dots in doubt, if any. A product that is a whole
  // number, such as the amplitude itself where the cosine is 1, is one.
  constexpr std::size_t kBlock = 32;
  for (std::size_t start = 0; start < n; start += kBlock) {
    const std::size_t end = std::min(n, start + kBlock);
    std::int32_t unsure = 0;
    for (std::size_t i = start; i < end; ++i) {
      const double product = amplitude * near[i];
      const auto low = static_cast<std::int32_t>(product - margin);
      const auto high = static_cast<std::int32_t>(product + margin);
      unsure |= low ^ high;
      out[i] = place(high);
    }
    if (unsure == 0) continue;
    for (std::size_t i = start; i < end; ++i) {
      const double product = amplitude * near[i];
      if (static_cast<std::int32_t>(product - margin) != static_cast<std::int32_t>(product + margin)) {
        out[i] = place(static_cast<std::int32_t>(amplitude * Exact(f, angles[i])));
      }
    }
  }
}

}  // namespace xyscope::wave
