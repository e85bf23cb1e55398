// The key controls: six extended keys change the Y signal.
#include "platform/core/keyboard.h"
#include "platform/core/pc_keys.h"
#include "src/oscilloscope.h"

namespace xyscope {

namespace {

// 16-bit arithmetic with wraparound, as the settings have no bounds.
std::int16_t AddWrapped(std::int16_t value, int delta) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value + delta));
}

void ApplyExtendedKey(std::uint8_t scan) {
  SignalSettingsRecord& s = SignalSettings;
  switch (scan) {
    case pc::kHome: s.AmplitudeY = AddWrapped(s.AmplitudeY, +10); break;
    case pc::kEnd: s.AmplitudeY = AddWrapped(s.AmplitudeY, -10); break;
    // Left raises the multiplier and Right lowers it.
    case pc::kLeft: s.MultiplierY = AddWrapped(s.MultiplierY, +1); break;
    case pc::kRight: s.MultiplierY = AddWrapped(s.MultiplierY, -1); break;
    case pc::kUp: s.PhaseY = s.PhaseY == 11.0 ? 0.0 : s.PhaseY + 1.0; break;
    case pc::kDown: s.PhaseY = s.PhaseY == 0.0 ? 11.0 : s.PhaseY - 1.0; break;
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
