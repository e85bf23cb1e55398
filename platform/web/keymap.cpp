// The page's key translation table.
#include "platform/web/keymap.h"

#include <array>

#include "platform/core/cp866.h"
#include "platform/core/pc_keys.h"

namespace xyscope::web {

namespace {

struct Row {
  std::string_view code;
  KeyPress key;
};

// Keys without text, by KeyboardEvent.code.
constexpr std::array kTable = {
    Row{"Escape", KeyPress::Char(pc::kEscape)},     Row{"Enter", KeyPress::Char(pc::kEnter)},
    Row{"NumpadEnter", KeyPress::Char(pc::kEnter)}, Row{"Backspace", KeyPress::Char(pc::kBackspace)},
    Row{"Home", KeyPress::Scan(pc::kHome)},         Row{"ArrowUp", KeyPress::Scan(pc::kUp)},
    Row{"PageUp", KeyPress::Scan(pc::kPageUp)},     Row{"ArrowLeft", KeyPress::Scan(pc::kLeft)},
    Row{"ArrowRight", KeyPress::Scan(pc::kRight)},  Row{"End", KeyPress::Scan(pc::kEnd)},
    Row{"ArrowDown", KeyPress::Scan(pc::kDown)},    Row{"PageDown", KeyPress::Scan(pc::kPageDown)},
    Row{"Insert", KeyPress::Scan(pc::kInsert)},     Row{"Delete", KeyPress::Scan(pc::kDelete)},
};

// Keypad keys with NumLock off act as their grey twins; with NumLock on
// their key is a digit and they type it.
constexpr std::array kKeypad = {
    Row{"Numpad7", KeyPress::Scan(pc::kHome)},   Row{"Numpad8", KeyPress::Scan(pc::kUp)},
    Row{"Numpad9", KeyPress::Scan(pc::kPageUp)}, Row{"Numpad4", KeyPress::Scan(pc::kLeft)},
    Row{"Numpad6", KeyPress::Scan(pc::kRight)},  Row{"Numpad1", KeyPress::Scan(pc::kEnd)},
    Row{"Numpad2", KeyPress::Scan(pc::kDown)},   Row{"Numpad3", KeyPress::Scan(pc::kPageDown)},
    Row{"Numpad0", KeyPress::Scan(pc::kInsert)}, Row{"NumpadDecimal", KeyPress::Scan(pc::kDelete)},
};

std::optional<KeyPress> Find(const auto& table, std::string_view code) {
  for (const Row& row : table) {
    if (row.code == code) return row.key;
  }
  return std::nullopt;
}

// "F1".."F12" to the function key's number, else 0.
int FunctionKeyNumber(std::string_view code) {
  if (code.size() < 2 || code.size() > 3 || code[0] != 'F') return 0;
  int n = 0;
  for (char c : code.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 12 && code[1] != '0' ? n : 0;
}

// The one code point a printable key types, or nothing for a key name
// ("Shift", "Dead", "Unidentified") or an empty key.
std::optional<char32_t> SingleCharacter(std::string_view key) {
  if (key.empty()) return std::nullopt;
  std::size_t pos = 0;
  const char32_t cp = cp866::DecodeUtf8(key, pos);
  if (pos != key.size() || cp == 0xFFFD) return std::nullopt;
  return cp;
}

// Ctrl+letter by the layout's Latin letter, or else by the key's US place.
std::optional<std::uint8_t> ControlCode(const KeyEvent& event) {
  if (event.key.size() == 1) {
    const char c = event.key[0];
    if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a' + 1);
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint8_t>(c - 'A' + 1);
  }
  if (event.code.size() == 4 && event.code.starts_with("Key") && event.code[3] >= 'A' && event.code[3] <= 'Z') {
    return static_cast<std::uint8_t>(event.code[3] - 'A' + 1);
  }
  return std::nullopt;
}

}  // namespace

Translation TranslateKeyDown(const KeyEvent& event) {
  // Ctrl+Pause reads as "Cancel" on some systems; either way it is Ctrl+Break.
  if (event.code == "Pause" || event.key == "Pause" || event.key == "Cancel") {
    if (event.ctrl || event.key == "Cancel") return {KeyPress::CtrlBreak(), true};
    return {};
  }
  // Meta combinations are the system's and the browser's.
  if (event.meta) return {};
  if (const int f = FunctionKeyNumber(event.code); f != 0) return {KeyPress::Scan(pc::FunctionKey(f)), false};
  // Alt without Ctrl: the browser keeps Alt+arrows (history) and its menus;
  // a character it types (Option+letter on a Mac) still reaches the program.
  if (event.alt && !event.ctrl) {
    if (const auto typed = SingleCharacter(event.key); typed && *typed >= 0x20) {
      const int byte = cp866::FromUnicode(*typed);
      if (byte > 0) return {KeyPress::Char(static_cast<std::uint8_t>(byte)), false};
    }
    return {};
  }
  if (const auto key = Find(kTable, event.code)) return {*key, true};
  const auto typed = SingleCharacter(event.key);
  if (!typed) {
    if (const auto key = Find(kKeypad, event.code)) return {*key, true};
  }
  // Ctrl without Alt: a control code; the browser keeps its shortcuts.
  // Ctrl+Alt is AltGr on Windows, which types a character.
  if (event.ctrl && !event.alt) {
    if (const auto control = ControlCode(event)) return {KeyPress::Char(*control), false};
    return {};
  }
  if (typed && *typed >= 0x20) {
    const int byte = cp866::FromUnicode(*typed);
    // Code 0 would start an extended key; no character produces it anyway.
    if (byte > 0) return {KeyPress::Char(static_cast<std::uint8_t>(byte)), true};
  }
  return {};
}

}  // namespace xyscope::web
