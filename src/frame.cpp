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

// The sines of the last frame's X signal, or the cosines of its Y signal,
// kept because most keys (Home, End, every letter, and all keys for X) leave
// that signal's multiplier and phase alone, and the same 629 values would be
// computed again. A cache, not program state: it changes no setting, no
// caller can see it, and a value it gives back is the very double that the
// formula gave for the same settings and the same accumulated angle.
class WaveMemo {
 public:
  // How many values, from dot 0 on, are kept for (multiplier, phase): all
  // of a frame's, or none when they were for other settings.
  std::size_t Use(std::int16_t multiplier, double phase) {
    if (multiplier != multiplier_ || std::memcmp(&phase, &phase_, sizeof phase) != 0) {
      multiplier_ = multiplier;
      phase_ = phase;
      known_ = 0;
    }
    return known_;
  }
  double operator[](std::size_t dot) const { return values_[dot]; }
  // Keeps the value of dot `dot` as computed, and gives it back.
  double Keep(std::size_t dot, double value) {
    if (dot < values_.size()) values_[dot] = value;
    return value;
  }
  // The frame ended after `dots` dots, every one of them kept.
  void Done(std::size_t dots) { known_ = std::min(dots, values_.size()); }

 private:
  std::int16_t multiplier_ = 0;
  double phase_ = 0.0;
  std::size_t known_ = 0;             // none at first, whatever the settings
  std::array<double, 640> values_{};  // room for the 629 dots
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
  // The sweep ends at 2*pi = 6.2832, so the last dot is at 6.28 and there
  // are 629: the next angle, 6.29, is past the end. The angle is accumulated
  // by design; its rounding (under 1e-12) is far inside the 0.0032 margin
  // between 6.28 and 2*pi, so it does not change the count.
  // A wave's values are computed once for its multiplier and phase, then
  // taken from the memo (see WaveMemo).
  const std::size_t sines_kept = g_sine_x.Use(s.MultiplierX, s.PhaseX);
  const std::size_t cosines_kept = g_cosine_y.Use(s.MultiplierY, s.PhaseY);
  std::size_t dot = 0;
  for (double sweep = 0.0; sweep <= kSweepEnd; sweep += kSweepStep, ++dot) {
    const double sine =
        dot < sines_kept ? g_sine_x[dot] : g_sine_x.Keep(dot, std::sin(s.MultiplierX * sweep + s.PhaseX * kPhaseUnit));
    const double cosine = dot < cosines_kept
                              ? g_cosine_y[dot]
                              : g_cosine_y.Keep(dot, std::cos(s.MultiplierY * sweep + s.PhaseY * kPhaseUnit));
    const std::int16_t x = Coordinate(kCentreX, s.AmplitudeX, sine);
    const std::int16_t y = Coordinate(kCentreY, s.AmplitudeY, cosine);
    PutPixel(x, y, kDotColour);
  }
  g_sine_x.Done(dot);
  g_cosine_y.Done(dot);
}

}  // namespace xyscope
