// The key translation table.
#include "platform/win32/keymap.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <array>

#include "platform/core/cp866.h"
#include "platform/core/pc_keys.h"

namespace xyscope::win32 {

namespace {

struct Row {
  unsigned virtual_key;
  KeyPress key;
};

// Keys without text give 0 and then the PC scan code; the character keys
// here give their code from the key-down message, not from WM_CHAR, so
// that Ctrl does not change them.
constexpr std::array kTable = {
    Row{VK_ESCAPE, KeyPress::Char(pc::kEscape)},
    Row{VK_RETURN, KeyPress::Char(pc::kEnter)},  // the keypad's Enter too
    Row{VK_BACK, KeyPress::Char(pc::kBackspace)},
    Row{VK_TAB, KeyPress::Char(pc::kTab)},
    Row{VK_HOME, KeyPress::Scan(pc::kHome)},
    Row{VK_UP, KeyPress::Scan(pc::kUp)},
    Row{VK_PRIOR, KeyPress::Scan(pc::kPageUp)},
    Row{VK_LEFT, KeyPress::Scan(pc::kLeft)},
    Row{VK_RIGHT, KeyPress::Scan(pc::kRight)},
    Row{VK_END, KeyPress::Scan(pc::kEnd)},
    Row{VK_DOWN, KeyPress::Scan(pc::kDown)},
    Row{VK_NEXT, KeyPress::Scan(pc::kPageDown)},
    Row{VK_INSERT, KeyPress::Scan(pc::kInsert)},
    Row{VK_DELETE, KeyPress::Scan(pc::kDelete)},
    Row{VK_F1, KeyPress::Scan(pc::FunctionKey(1))},
    Row{VK_F2, KeyPress::Scan(pc::FunctionKey(2))},
    Row{VK_F3, KeyPress::Scan(pc::FunctionKey(3))},
    Row{VK_F4, KeyPress::Scan(pc::FunctionKey(4))},
    Row{VK_F5, KeyPress::Scan(pc::FunctionKey(5))},
    Row{VK_F6, KeyPress::Scan(pc::FunctionKey(6))},
    Row{VK_F7, KeyPress::Scan(pc::FunctionKey(7))},
    Row{VK_F8, KeyPress::Scan(pc::FunctionKey(8))},
    Row{VK_F9, KeyPress::Scan(pc::FunctionKey(9))},
    Row{VK_F10, KeyPress::Scan(pc::FunctionKey(10))},
    Row{VK_F11, KeyPress::Scan(pc::kF11)},
    Row{VK_F12, KeyPress::Scan(pc::kF12)},
};

}  // namespace

std::optional<KeyPress> TranslateKeyDown(const KeyDown& key) {
  if (key.virtual_key == VK_CANCEL) return KeyPress::CtrlBreak();
  // Alt+F4 closes the window, through the system, as Esc does.
  if (key.alt && !key.ctrl && key.virtual_key == VK_F4) return std::nullopt;
  for (const Row& row : kTable) {
    if (row.virtual_key == key.virtual_key) return row.key;
  }
  // AltGr is Ctrl+Alt on Windows; what it types comes as a character.
  if (key.ctrl && !key.alt && key.virtual_key >= 'A' && key.virtual_key <= 'Z') {
    return KeyPress::Char(static_cast<std::uint8_t>(key.virtual_key - 'A' + 1));
  }
  return std::nullopt;
}

bool CtrlMatters(unsigned virtual_key) {
  return (virtual_key >= 'A' && virtual_key <= 'Z') || virtual_key == VK_F4 || virtual_key == VK_RETURN;
}

std::optional<KeyPress> TranslateChar(wchar_t unit) {
  // Every CP866 character lies in the Basic Multilingual Plane, so a
  // surrogate half is never one of them.
  const int byte = cp866::FromUnicode(static_cast<char32_t>(unit));
  if (byte < 32 || byte == 127) return std::nullopt;
  return KeyPress::Char(static_cast<std::uint8_t>(byte));
}

}  // namespace xyscope::win32
