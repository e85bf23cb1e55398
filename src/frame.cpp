// The frame renderer: two formula lines and 629 dots of the figure.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/cp866.h"
#include "platform/graphics.h"
#include "src/oscilloscope.h"

namespace xyscope {

namespace {

constexpr int kCentreX = 300;
constexpr int kCentreY = 150;
constexpr std::int16_t kLabelX = 0;
constexpr std::int16_t kLabelXSignalY = 300;
constexpr std::int16_t kLabelYSignalY = 310;
constexpr std::int16_t kDotColour = 10;
constexpr double kSweepEnd = 6.2831853072;
constexpr double kSweepStep = 0.01;
constexpr double kPhaseUnit = 0.5235987756;  // pi/6 per step of a phase index

constexpr cp866::Text kReferenceTitle("\"Эталонный\" сигнал на входе X: ");
constexpr cp866::Text kStudiedTitle("Исследуемый сигнал на входе Y: ");

// Both labels read " SIN(" and count the phase in "*PI/12", while Y takes
// the cosine and a phase step is pi/6. The labels stay so by design; the
// figure follows the formulas, not the label text.
std::string SignalLabel(std::string_view title, std::int16_t amplitude, std::int16_t multiplier, double phase) {
  std::string line;
  line.reserve(64);
  line += title;
  line += NumberToText(amplitude);
  line += " SIN(";
  line += NumberToText(multiplier);
  line += "f+";
  line += NumberToText(static_cast<std::int32_t>(std::trunc(phase)));
  line += "*PI/12";
  line += ")";
  return line;
}

// Centre plus the truncated offset; the screen coordinate is the low 16 bits.
std::int16_t Coordinate(int centre, std::int16_t amplitude, double wave) {
  const auto offset = static_cast<std::int32_t>(amplitude * wave);
  // Since C++20 a narrowing integer conversion keeps the low bits.
  return static_cast<std::int16_t>(centre + offset);
}

// Calls f with each angle of the sweep, in order: 0, 0.01, 0.02, ... The
// sweep ends at 2*pi = 6.2832, so the last angle is 6.28 and there are 629:
// the next, 6.29, is past the end. The angle is accumulated by design; its
// rounding (under 1e-12) is far inside the 0.0032 margin between 6.28 and
// 2*pi, so it does not change the count.
template <typename F>
void ForEachSweepAngle(F f) {
  for (double sweep = 0.0; sweep <= kSweepEnd; sweep += kSweepStep) f(sweep);
}

// One wave's values at the sweep's angles: the sines of the X signal, or the
// cosines of the Y signal, for one multiplier and phase.
struct Wave {
  std::int16_t multiplier = 0;
  double phase = 0.0;
  bool known = false;
  std::size_t count = 0;
  std::array<double, 640> values{};  // room for the 629 angles
};

// The waves of the last frames, kept because most keys (Home, End, every
// letter, and all keys for X) leave a signal's multiplier and phase alone,
// and a key that undoes the one before it (Left after Right, Up after Down)
// comes back to the settings before; the same 629 values would be computed
// again. A cache, not program state: it changes no setting, no caller can
// see it, and a value it gives back is the very double that the formula gave
// for the same settings at the same accumulated angle.
class WaveMemo {
 public:
  // The wave for (multiplier, phase), computing each value as value(sweep)
  // when neither kept wave is for these settings.
  template <typename F>
  const Wave& For(std::int16_t multiplier, double phase, F value) {
    for (Wave& w : waves_) {
      if (w.known && w.multiplier == multiplier && std::memcmp(&w.phase, &phase, sizeof phase) == 0) {
        last_ = static_cast<std::size_t>(&w - waves_.data());
        return w;
      }
    }
    // The one not used last makes room.
    last_ = 1 - last_;
    Wave& w = waves_[last_];
    w.multiplier = multiplier;
    w.phase = phase;
    w.count = 0;
    ForEachSweepAngle([&](double sweep) {
      if (w.count < w.values.size()) w.values[w.count++] = value(sweep);
    });
    w.known = true;
    return w;
  }

 private:
  std::array<Wave, 2> waves_{};
  std::size_t last_ = 0;
};

WaveMemo g_sine_x;
WaveMemo g_cosine_y;

}  // namespace

std::string NumberToText(std::int32_t value) { return std::to_string(value); }

void DrawFrame() {
  const SignalSettingsRecord s = SignalSettings;
  ClearDevice();
  OutTextXY(kLabelX, kLabelXSignalY, SignalLabel(kReferenceTitle, s.AmplitudeX, s.MultiplierX, s.PhaseX));
  OutTextXY(kLabelX, kLabelYSignalY, SignalLabel(kStudiedTitle, s.AmplitudeY, s.MultiplierY, s.PhaseY));
  // X takes the sine and Y the cosine, so the default figure is a ring.
  // A wave's values are computed once for its multiplier and phase, then
  // taken from the memo (see WaveMemo).
  const Wave& x = g_sine_x.For(s.MultiplierX, s.PhaseX, [&](double sweep) {
    return std::sin(s.MultiplierX * sweep + s.PhaseX * kPhaseUnit);
  });
  const Wave& y = g_cosine_y.For(s.MultiplierY, s.PhaseY, [&](double sweep) {
    return std::cos(s.MultiplierY * sweep + s.PhaseY * kPhaseUnit);
  });
  for (std::size_t dot = 0; dot < x.count; ++dot) {
    PutPixel(Coordinate(kCentreX, s.AmplitudeX, x.values[dot]), Coordinate(kCentreY, s.AmplitudeY, y.values[dot]),
             kDotColour);
  }
}

}  // namespace xyscope
