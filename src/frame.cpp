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

// The labels read "*PI/12" although a phase step is pi/6: that is how the
// classroom original labels them, and the figure follows the pi/6 steps.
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
  const auto offset = static_cast<std::int32_t>(static_cast<double>(amplitude) * wave);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(centre + offset)));
}

}  // namespace

std::string NumberToText(std::int32_t value) { return std::to_string(value); }

void DrawFrame() {
  const SignalSettingsRecord s = SignalSettings;
  ClearDevice();
  OutTextXY(kLabelX, kLabelXSignalY, SignalLabel(kReferenceTitle, s.AmplitudeX, s.MultiplierX, s.PhaseX));
  OutTextXY(kLabelX, kLabelYSignalY, SignalLabel(kStudiedTitle, s.AmplitudeY, s.MultiplierY, s.PhaseY));
  // X takes the sine and Y the cosine, so the default figure is a ring.
  // The angle is accumulated, not recomputed, so its rounding decides that
  // the last dot is at 6.28 and there are 629 of them.
  for (double sweep = 0.0; sweep <= kSweepEnd; sweep += kSweepStep) {
    const std::int16_t x =
        Coordinate(kCentreX, s.AmplitudeX, std::sin(s.MultiplierX * sweep + s.PhaseX * kPhaseUnit));
    const std::int16_t y =
        Coordinate(kCentreY, s.AmplitudeY, std::cos(s.MultiplierY * sweep + s.PhaseY * kPhaseUnit));
    PutPixel(x, y, kDotColour);
  }
}

}  // namespace xyscope
