// The frame renderer: two formula lines and 629 dots of the figure.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/core/cp866.h"
#include "platform/core/graphics.h"
#include "src/oscilloscope.h"
#include "src/wave.h"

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

// The angles of the sweep, in order: 0, 0.01, 0.02, ... The sweep ends at
// 2*pi = 6.2832, so the last angle is 6.28 and there are 629: the next,
// 6.29, is past the end. The angle is accumulated by design; its rounding
// (under 1e-12) is far inside the 0.0032 margin between 6.28 and 2*pi, so
// it does not change the count. The same for every frame, so made once.
constexpr std::size_t kDotRoom = 640;  // for the 629 dots
struct Sweep {
  std::array<double, kDotRoom> angles{};
  std::size_t count = 0;
};
const Sweep& TheSweep() {
  // Filled at the first call, not at compile time: a constant initializer
  // would put the 5 KB of angles in every build, the page's module included.
  static Sweep sweep;
  if (sweep.count == 0) {
    for (double angle = 0.0; angle <= kSweepEnd && sweep.count < sweep.angles.size(); angle += kSweepStep) {
      sweep.angles[sweep.count++] = angle;
    }
  }
  return sweep;
}

// One signal's wave for one multiplier and phase: its angle at each dot of
// the sweep, its sines or cosines there, and the coordinates they give for
// the centre and amplitude last asked.
struct Wave {
  wave::Trig f = wave::Trig::kSine;
  std::int16_t multiplier = 0;
  double phase = 0.0;
  bool known = false;
  std::size_t count = 0;
  std::array<double, kDotRoom> angles{};
  std::array<double, kDotRoom> near{};  // wave::Near of each angle
  bool placed = false;
  int centre = 0;
  std::int16_t amplitude = 0;
  std::array<std::int16_t, kDotRoom> coordinates{};

  // centre + trunc(amplitude * sin or cos of each angle), as the formula.
  const std::int16_t* Coordinates(int at, std::int16_t size) {
    if (!placed || at != centre || size != amplitude) {
      wave::Place(f, angles.data(), near.data(), count, at, size, coordinates.data());
      placed = true;
      centre = at;
      amplitude = size;
    }
    return coordinates.data();
  }
};

// The waves of the last frames, kept because most keys (Home, End, every
// letter, and all keys for X) leave a signal's multiplier and phase alone,
// and a key that undoes the one before it (Left after Right, Up after Down)
// comes back to the settings before; the same 629 values would be computed
// again. A cache, not program state: it changes no setting, no caller can
// see it, and the coordinates it gives are those of the formula for the same
// settings at the same accumulated angle.
class WaveMemo {
 public:
  explicit WaveMemo(wave::Trig f) : f_(f) {}

  // The wave for (multiplier, phase), each dot's angle being angle(sweep),
  // a straight line in the sweep (multiplier * sweep + a phase angle),
  // computed when neither kept wave is for these settings.
  template <typename F>
  Wave& For(std::int16_t multiplier, double phase, F angle) {
    for (Wave& w : waves_) {
      if (w.known && w.multiplier == multiplier && std::memcmp(&w.phase, &phase, sizeof phase) == 0) {
        last_ = static_cast<std::size_t>(&w - waves_.data());
        return w;
      }
    }
    // The one not used last makes room.
    last_ = 1 - last_;
    Wave& w = waves_[last_];
    w.f = f_;
    w.multiplier = multiplier;
    w.phase = phase;
    const Sweep& sweep = TheSweep();
    const std::size_t count = sweep.count;
    for (std::size_t i = 0; i < count; ++i) w.angles[i] = angle(sweep.angles[i]);
    w.count = count;
    // An angle goes with the sweep in a straight line, so none is larger in
    // size than the first or the last; twice that covers any rounding.
    const double bound = count == 0 ? 0.0 : 2 * std::max(std::fabs(w.angles[0]), std::fabs(w.angles[count - 1]));
    wave::NearAll(f_, w.angles.data(), w.count, bound, w.near.data());
    w.placed = false;
    w.known = true;
    return w;
  }

 private:
  wave::Trig f_;
  std::array<Wave, 2> waves_{};
  std::size_t last_ = 0;
};

WaveMemo g_sine_x(wave::Trig::kSine);
WaveMemo g_cosine_y(wave::Trig::kCosine);

}  // namespace

std::string NumberToText(std::int32_t value) { return std::to_string(value); }

void DrawFrame() {
  const SignalSettingsRecord s = SignalSettings;
  ClearDevice();
  OutTextXY(kLabelX, kLabelXSignalY, SignalLabel(kReferenceTitle, s.AmplitudeX, s.MultiplierX, s.PhaseX).text());
  OutTextXY(kLabelX, kLabelYSignalY, SignalLabel(kStudiedTitle, s.AmplitudeY, s.MultiplierY, s.PhaseY).text());
  // X takes the sine and Y the cosine, so the default figure is a ring: a
  // dot is at centre + trunc(amplitude * wave(multiplier * sweep + phase *
  // pi/6)) on each axis, in 16 bits. A wave is worked out once for its
  // multiplier and phase, then taken from the memo (see WaveMemo and
  // wave::Place).
  Wave& x = g_sine_x.For(s.MultiplierX, s.PhaseX,
                         [&](double sweep) { return s.MultiplierX * sweep + s.PhaseX * kPhaseUnit; });
  Wave& y = g_cosine_y.For(s.MultiplierY, s.PhaseY,
                           [&](double sweep) { return s.MultiplierY * sweep + s.PhaseY * kPhaseUnit; });
  const std::int16_t* xs = x.Coordinates(kCentreX, s.AmplitudeX);
  const std::int16_t* ys = y.Coordinates(kCentreY, s.AmplitudeY);
  for (std::size_t dot = 0; dot < x.count; ++dot) PutPixel(xs[dot], ys[dot], kDotColour);
}

}  // namespace xyscope
