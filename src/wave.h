// A signal's dots along the sweep: their angles, their sines or cosines,
// and the screen coordinates those give, as the frame's formulas ask, with
// the library's sin and cos deciding every coordinate.
#pragma once

#include <cstddef>
#include <cstdint>

namespace xyscope::wave {

enum class Trig { kSine, kCosine };

// sin(angle) or cos(angle), by the library.
double Exact(Trig f, double angle);

// sin(angle) or cos(angle) to within 1e-13 of the true value for
// |angle| < 2^20, in a third of the library's instructions; else the
// library's value. Every multiplier's angles are under 2.1e5.
double Near(Trig f, double angle);

// out[i] = Near(f, angles[i]) for each of the n angles, none of which is
// larger in size than bound (which saves looking at each for its range).
void NearAll(Trig f, const double* angles, std::size_t n, double bound, double* out);

// How far a product of a near value may be from an integer before the
// library's own value is taken instead. An amplitude is at most 2^15 in
// size, so a product is within 2^15 * 1e-13 (3.3e-9) of the library's:
// this margin is 290 times that.
inline constexpr double kMargin = 0x1p-20;

// Fills out[i] = centre + trunc(amplitude * Exact(f, angles[i])), in the low
// 16 bits, for each of the n dots, from near[i] = Near(f, angles[i]). The
// library is asked only for a dot whose near product lies within `margin`
// of an integer (about one dot in half a million): elsewhere both products
// truncate to the same integer.
void Place(Trig f, const double* angles, const double* near, std::size_t n, int centre, std::int16_t amplitude,
           std::int16_t* out, double margin = kMargin);

}  // namespace xyscope::wave
