// The frame renderer: two formula lines and 629 dots of the figure.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/cp866.h"
#include "platform/core/graphics.h"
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

// A label line, put together in place: its pieces come to at most 78
// characters (31 + 11 + 5 + 11 + 2 + 11 + 6 + 1), so it takes no memory from
// the heap at every frame.
class LabelLine {
 public:
  LabelLine& operator+=(std::string_view piece) {
    const std::size_t n = std::min(piece.size(), text_.size() - size_);
    std::copy_n(piece.data(), n, text_.data() + size_);
    size_ += n;
    return *this;
  }
  std::string_view text() const { return {text_.data(), size_}; }

 private:
  std::array<char, 80> text_;  // the first size_ are the line
  std::size_t size_ = 0;
};

// Both labels read " SIN(" and count the phase in "*PI/12", while Y takes
// the cosine and a phase step is pi/6. The labels stay so by design; the
// figure follows the formulas, not the label text.
LabelLine SignalLabel(std::string_view title, std::int16_t amplitude, std::int16_t multiplier, double phase) {
  LabelLine line;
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

// X's sines along the sweep. X's settings never change, so its 629 sines
// are worked out once; they are made again only if the settings differ.
struct SineTable {
  std::int16_t multiplier = 0;
  double phase = -1.0;
  std::vector<double> sines;
};

// centre + trunc(amplitude * wave), the product truncated toward zero to 32
// bits and the sum taken in its low 16 bits, as a signed value.
std::int16_t Coordinate(int centre, std::int16_t amplitude, double wave) {
  const auto offset = static_cast<std::int32_t>(std::trunc(amplitude * wave));
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(centre + offset)));
}

}  // namespace

std::string NumberToText(std::int32_t value) { return std::to_string(value); }

void DrawFrame() {
  const SignalSettingsRecord s = SignalSettings;
  ClearDevice();
  OutTextXY(kLabelX, kLabelXSignalY, SignalLabel(kReferenceTitle, s.AmplitudeX, s.MultiplierX, s.PhaseX).text());
  OutTextXY(kLabelX, kLabelYSignalY, SignalLabel(kStudiedTitle, s.AmplitudeY, s.MultiplierY, s.PhaseY).text());
  // X takes the sine and Y the cosine, so the default figure is a ring: a
  // dot is at centre + trunc(amplitude * wave(multiplier * sweep + phase *
  // pi/6)) on each axis, in 16 bits. The sweep angle is accumulated, not
  // counted: its rounding (under 1e-12) is far inside the 0.0032 between
  // 6.28 and 2*pi, so there are 629 dots, the last at 6.28.
  static SineTable x;
  if (x.multiplier != s.MultiplierX || x.phase != s.PhaseX) {
    x = SineTable{s.MultiplierX, s.PhaseX, {}};
    for (double sweep = 0.0; sweep <= kSweepEnd; sweep += kSweepStep) {
      x.sines.push_back(std::sin(s.MultiplierX * sweep + s.PhaseX * kPhaseUnit));
    }
  }
  double sweep = 0.0;
  for (const double sine : x.sines) {
    const double cosine = std::cos(s.MultiplierY * sweep + s.PhaseY * kPhaseUnit);
    PutPixel(Coordinate(kCentreX, s.AmplitudeX, sine), Coordinate(kCentreY, s.AmplitudeY, cosine), kDotColour);
    sweep += kSweepStep;
  }
}

}  // namespace xyscope
