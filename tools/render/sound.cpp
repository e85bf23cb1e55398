// The samples of the two signals.
#include "tools/render/sound.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace xyscope::sound {

namespace {

// |m| f in Hz; m is at most 2^15 in size, so this is exact.
std::int64_t ToneHz(const YSignal& y) { return std::abs(static_cast<std::int64_t>(y.multiplier)) * kBaseHz; }

// A channel value in [-1, 1] as a sample.
std::int16_t Sample(double v) { return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0)); }

// cos(2 pi (hz n / rate) + offset), with the turns reduced in integers, so
// that the last sample of a long file is as exact as the first.
double Wave(std::int64_t hz, std::int64_t n, int rate, double offset) {
  const std::int64_t turns = (hz * n) % rate;
  return std::cos(2.0 * std::numbers::pi * static_cast<double>(turns) / rate + offset);
}

}  // namespace

std::string WhySilent(const YSignal& y, int sample_rate) {
  if (y.multiplier == 0) return "multiplier 0 makes Y a constant, not a tone";
  if (y.amplitude == 0) return "amplitude 0 makes Y a flat line";
  const std::int64_t hz = ToneHz(y);
  const std::string tone =
      std::to_string(std::abs(y.multiplier)) + " x " + std::to_string(kBaseHz) + " Hz = " + std::to_string(hz) + " Hz";
  if (2 * hz > sample_rate) {
    return tone + " is above half the sample rate (" + std::to_string(sample_rate / 2) +
           " Hz), where it would alias, and above " + std::to_string(kAudibleHz) + " Hz, which no one hears";
  }
  if (hz > kAudibleHz) return tone + " is above " + std::to_string(kAudibleHz) + " Hz, which no one hears";
  return {};
}

std::vector<std::int16_t> Samples(const YSignal& y, std::int64_t frames, int sample_rate) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
  const bool sounds = WhySilent(y, sample_rate).empty();
  const std::int64_t hz = ToneHz(y);
  const double scale = y.amplitude / 100.0;
  // cos(-x + a) = cos(x - a): a negative multiplier runs the phase backwards.
  const double offset = (y.multiplier < 0 ? -1 : 1) * y.phase * std::numbers::pi / 6.0;
  for (std::int64_t n = 0; n < frames; ++n) {
    // sin(x) = cos(x - pi/2).
    out[static_cast<std::size_t>(2 * n)] = Sample(Wave(kBaseHz, n, sample_rate, -std::numbers::pi / 2.0));
    if (sounds) out[static_cast<std::size_t>(2 * n + 1)] = Sample(scale * Wave(hz, n, sample_rate, offset));
  }
  return out;
}

}  // namespace xyscope::sound
