// Fuzzes the key translation from SDL events: a key-down event (scan code,
// key code, modifiers) and a text-input event, taken from the input bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/sdl/keymap.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

template <typename T>
T Take(const std::uint8_t*& data, std::size_t& size) {
  T value{};
  const std::size_t n = size < sizeof value ? size : sizeof value;
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using xyscope::KeyPress;
  const auto scancode = static_cast<SDL_Scancode>(Take<std::uint32_t>(data, size) % SDL_NUM_SCANCODES);
  const auto sym = static_cast<SDL_Keycode>(Take<std::int32_t>(data, size));
  const auto mod = Take<std::uint16_t>(data, size);

  const auto key = xyscope::sdl::TranslateKeyDown(scancode, sym, mod);
  if (key) {
    switch (key->kind) {
      case KeyPress::Kind::Character:
        Check(key->code != 0);  // 0 would start an extended key
        break;
      case KeyPress::Kind::Extended: Check(key->code != 0); break;
      case KeyPress::Kind::Break: Check(scancode == SDL_SCANCODE_PAUSE && (mod & KMOD_CTRL) != 0); break;
    }
  }

  // The rest is the text of a text-input event.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<KeyPress> keys;
  xyscope::sdl::TranslateText(text, keys);
  Check(keys.size() <= text.size());
  for (const KeyPress& k : keys) Check(k.kind == KeyPress::Kind::Character && k.code != 0);
  return 0;
}
