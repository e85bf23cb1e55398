// The key controls: six extended keys change the Y signal.
#include "platform/keyboard.h"
#include "src/oscilloscope.h"

namespace xyscope {

namespace {

enum ScanCode : std::uint8_t {
  kHome = 71,
  kUp = 72,
  kLeft = 75,
  kRight = 77,
  kEnd = 79,
  kDown = 80,
};

// 16-bit arithmetic with wraparound, as the settings have no bounds.
std::int16_t AddWrapped(std::int16_t value, int delta) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value + delta));
}

void ApplyExtendedKey(std::uint8_t scan) {
  SignalSettingsRecord& s = SignalSettings;
  switch (scan) {
    case kHome: s.AmplitudeY = AddWrapped(s.AmplitudeY, +10); break;
    case kEnd: s.AmplitudeY = AddWrapped(s.AmplitudeY, -10); break;
    // Left raises the multiplier and Right lowers it.
    case kLeft: s.MultiplierY = AddWrapped(s.MultiplierY, +1); break;
    case kRight: s.MultiplierY = AddWrapped(s.MultiplierY, -1); break;
    case kUp: s.PhaseY = s.PhaseY == 11.0 ? 0.0 : s.PhaseY + 1.0; break;
    case kDown: s.PhaseY = s.PhaseY == 0.0 ? 11.0 : s.PhaseY - 1.0; break;
    default: break;
  }
}

}  // namespace

void HandleKey(std::int16_t& code) {
  std::uint8_t key = ReadKey();
  // Only extended keys are matched: a typed "H" (72) is not the Up arrow.
  if (key == 0) {
    key = ReadKey();
    ApplyExtendedKey(key);
  }
  code = key;
}

}  // namespace xyscope
