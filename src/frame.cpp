// The frame renderer: two formula lines and 629 dots of the figure.
#include <cmath>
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
  for (double sweep = 0.0; sweep <= kSweepEnd; sweep += kSweepStep) {
    const std::int16_t x =
        Coordinate(kCentreX, s.AmplitudeX, std::sin(s.MultiplierX * sweep + s.PhaseX * kPhaseUnit));
    const std::int16_t y =
        Coordinate(kCentreY, s.AmplitudeY, std::cos(s.MultiplierY * sweep + s.PhaseY * kPhaseUnit));
    PutPixel(x, y, kDotColour);
  }
}

}  // namespace xyscope
