// The oscilloscope program: its global state and its three routines. A fixed
// sine drives X, the signal under study drives Y, and every key redraws the
// whole Lissajous figure.
#pragma once

#include <cstdint>
#include <string>

namespace xyscope {

// The six signal values, in this order. Amplitudes are in pixels; a phase
// index counts steps of pi/6.
struct SignalSettingsRecord {
  std::int16_t AmplitudeX;
  std::int16_t AmplitudeY;
  std::int16_t MultiplierX;
  std::int16_t MultiplierY;
  double PhaseX;
  double PhaseY;  // whole values 0..11 only
};

// Filled in and overwritten by InitGraph; never read back.
extern std::int16_t GraphDriver;
extern std::int16_t GraphMode;
extern SignalSettingsRecord SignalSettings;
// The code of the last key handled; 37 before the first key.
extern std::int16_t LastKey;

inline constexpr std::int16_t kEscape = 27;

// Runs the program from start to Esc and returns its exit code (0).
// Failures end the process inside the platform layer.
int RunOscilloscope();

// Clears the screen and draws the frame for the current SignalSettings.
void DrawFrame();

// Waits for one key, applies it to the Y signal and stores its code in code.
void HandleKey(std::int16_t& code);

// Decimal text of value: "-" for negatives, no padding.
std::string NumberToText(std::int32_t value);

}  // namespace xyscope
