// The key translation table.
#include "platform/sdl/keymap.h"

#include <array>

#include "platform/core/cp866.h"
#include "platform/core/pc_keys.h"

namespace xyscope::sdl {

namespace {

struct Row {
  SDL_Scancode scancode;
  KeyPress key;
};

// Keys without text. Character keys give their code; the rest give 0 and
// then the PC scan code.
constexpr std::array kTable = {
    Row{SDL_SCANCODE_ESCAPE, KeyPress::Char(pc::kEscape)},
    Row{SDL_SCANCODE_RETURN, KeyPress::Char(pc::kEnter)},
    Row{SDL_SCANCODE_KP_ENTER, KeyPress::Char(pc::kEnter)},
    Row{SDL_SCANCODE_BACKSPACE, KeyPress::Char(pc::kBackspace)},
    Row{SDL_SCANCODE_TAB, KeyPress::Char(pc::kTab)},
    Row{SDL_SCANCODE_HOME, KeyPress::Scan(pc::kHome)},
    Row{SDL_SCANCODE_UP, KeyPress::Scan(pc::kUp)},
    Row{SDL_SCANCODE_PAGEUP, KeyPress::Scan(pc::kPageUp)},
    Row{SDL_SCANCODE_LEFT, KeyPress::Scan(pc::kLeft)},
    Row{SDL_SCANCODE_RIGHT, KeyPress::Scan(pc::kRight)},
    Row{SDL_SCANCODE_END, KeyPress::Scan(pc::kEnd)},
    Row{SDL_SCANCODE_DOWN, KeyPress::Scan(pc::kDown)},
    Row{SDL_SCANCODE_PAGEDOWN, KeyPress::Scan(pc::kPageDown)},
    Row{SDL_SCANCODE_INSERT, KeyPress::Scan(pc::kInsert)},
    Row{SDL_SCANCODE_DELETE, KeyPress::Scan(pc::kDelete)},
    Row{SDL_SCANCODE_F1, KeyPress::Scan(pc::FunctionKey(1))},
    Row{SDL_SCANCODE_F2, KeyPress::Scan(pc::FunctionKey(2))},
    Row{SDL_SCANCODE_F3, KeyPress::Scan(pc::FunctionKey(3))},
    Row{SDL_SCANCODE_F4, KeyPress::Scan(pc::FunctionKey(4))},
    Row{SDL_SCANCODE_F5, KeyPress::Scan(pc::FunctionKey(5))},
    Row{SDL_SCANCODE_F6, KeyPress::Scan(pc::FunctionKey(6))},
    Row{SDL_SCANCODE_F7, KeyPress::Scan(pc::FunctionKey(7))},
    Row{SDL_SCANCODE_F8, KeyPress::Scan(pc::FunctionKey(8))},
    Row{SDL_SCANCODE_F9, KeyPress::Scan(pc::FunctionKey(9))},
    Row{SDL_SCANCODE_F10, KeyPress::Scan(pc::FunctionKey(10))},
    Row{SDL_SCANCODE_F11, KeyPress::Scan(pc::kF11)},
    Row{SDL_SCANCODE_F12, KeyPress::Scan(pc::kF12)},
};

// Keypad keys with NumLock off act as their grey twins; with NumLock on
// they type digits through text input.
constexpr std::array kKeypad = {
    Row{SDL_SCANCODE_KP_7, KeyPress::Scan(pc::kHome)},   Row{SDL_SCANCODE_KP_8, KeyPress::Scan(pc::kUp)},
    Row{SDL_SCANCODE_KP_9, KeyPress::Scan(pc::kPageUp)}, Row{SDL_SCANCODE_KP_4, KeyPress::Scan(pc::kLeft)},
    Row{SDL_SCANCODE_KP_6, KeyPress::Scan(pc::kRight)},  Row{SDL_SCANCODE_KP_1, KeyPress::Scan(pc::kEnd)},
    Row{SDL_SCANCODE_KP_2, KeyPress::Scan(pc::kDown)},   Row{SDL_SCANCODE_KP_3, KeyPress::Scan(pc::kPageDown)},
    Row{SDL_SCANCODE_KP_0, KeyPress::Scan(pc::kInsert)}, Row{SDL_SCANCODE_KP_PERIOD, KeyPress::Scan(pc::kDelete)},
};

}  // namespace

std::optional<KeyPress> TranslateKeyDown(SDL_Scancode scancode, SDL_Keycode sym, std::uint16_t mod) {
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  if (scancode == SDL_SCANCODE_PAUSE) {
    if (ctrl) return KeyPress::CtrlBreak();
    return std::nullopt;
  }
  for (const Row& row : kTable) {
    if (row.scancode == scancode) return row.key;
  }
  if ((mod & KMOD_NUM) == 0) {
    for (const Row& row : kKeypad) {
      if (row.scancode == scancode) return row.key;
    }
  }
  // Ctrl+A..Ctrl+Z give 1..26 and no text. The layout's letter decides;
  // where the layout has no Latin letter there, the key's US position does.
  if (ctrl) {
    if (sym >= SDLK_a && sym <= SDLK_z) return KeyPress::Char(static_cast<std::uint8_t>(sym - SDLK_a + 1));
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
      return KeyPress::Char(static_cast<std::uint8_t>(scancode - SDL_SCANCODE_A + 1));
    }
  }
  return std::nullopt;
}

void TranslateText(std::string_view utf8, std::vector<KeyPress>& out) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    const int byte = cp866::FromUnicode(cp866::DecodeUtf8(utf8, pos));
    // Code 0 would start an extended key; no text produces it anyway.
    if (byte > 0) out.push_back(KeyPress::Char(static_cast<std::uint8_t>(byte)));
  }
}

}  // namespace xyscope::sdl
