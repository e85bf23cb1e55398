// The two signals as sound: X on the left, sin(2 pi f t), and Y on the
// right, (A/100) cos(m 2 pi f t + p pi/6), with the Y signal's amplitude A,
// multiplier m and phase index p, at f = 220 Hz. Full scale is 1, as the
// figure's 100 pixels are; Y past it is clipped, as an overdriven input is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xyscope::sound {

inline constexpr int kSampleRate = 48000;
inline constexpr int kBaseHz = 220;
// The highest tone a person hears.
inline constexpr int kAudibleHz = 20000;

struct YSignal {
  int amplitude = 100;  // 100 is full scale
  int multiplier = 1;
  int phase = 0;  // steps of pi/6, 0..11
};

// Why Y gives no tone and its channel stays silent, as a sentence: a zero
// multiplier (a constant), a zero amplitude, or a frequency |m| f above
// what can be heard or above half the sample rate (where it would alias).
// Empty when Y sounds.
std::string WhySilent(const YSignal& y, int sample_rate = kSampleRate);

// The frames of both channels, left and right in turn, as 16-bit PCM with
// 32767 for 1.
std::vector<std::int16_t> Samples(const YSignal& y, std::int64_t frames, int sample_rate = kSampleRate);

}  // namespace xyscope::sound
