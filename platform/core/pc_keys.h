// The PC key codes the keyboard delivers: the character codes of the keys
// that have one without text, and the scan codes that follow a 0 for the
// keys that have none, and the list of the keys by name. Every key table
// (the window's, the page's, xyscope.exe's, the renderer's key names)
// speaks in these.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/core/backend.h"

namespace xyscope::pc {

// Character codes.
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEscape = 27;

// Scan codes of the extended keys.
inline constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPageUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPageDown = 81;
inline constexpr std::uint8_t kInsert = 82;
inline constexpr std::uint8_t kDelete = 83;
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;

// The scan code of function key Fn, n from 1 to 12.
constexpr std::uint8_t FunctionKey(int n) {
  return n <= 10 ? static_cast<std::uint8_t>(kF1 + n - 1) : static_cast<std::uint8_t>(kF11 + n - 11);
}

// A key as the program reads it, by the name xyscope-render and xdotool give
// it.
struct NamedKey {
  std::string_view name;
  KeyPress press;
};

// The program's keys: every front end's key table maps its own keys to these.
inline constexpr std::array kKeys = {
    NamedKey{"Home", KeyPress::Scan(pc::kHome)},
    NamedKey{"End", KeyPress::Scan(pc::kEnd)},
    NamedKey{"Left", KeyPress::Scan(pc::kLeft)},
    NamedKey{"Right", KeyPress::Scan(pc::kRight)},
    NamedKey{"Up", KeyPress::Scan(pc::kUp)},
    NamedKey{"Down", KeyPress::Scan(pc::kDown)},
    NamedKey{"PgUp", KeyPress::Scan(pc::kPageUp)},
    NamedKey{"PgDn", KeyPress::Scan(pc::kPageDown)},
    NamedKey{"Ins", KeyPress::Scan(pc::kInsert)},
    NamedKey{"Del", KeyPress::Scan(pc::kDelete)},
    NamedKey{"F1", KeyPress::Scan(pc::FunctionKey(1))},
    NamedKey{"F2", KeyPress::Scan(pc::FunctionKey(2))},
    NamedKey{"F3", KeyPress::Scan(pc::FunctionKey(3))},
    NamedKey{"F4", KeyPress::Scan(pc::FunctionKey(4))},
    NamedKey{"F5", KeyPress::Scan(pc::FunctionKey(5))},
    NamedKey{"F6", KeyPress::Scan(pc::FunctionKey(6))},
    NamedKey{"F7", KeyPress::Scan(pc::FunctionKey(7))},
    NamedKey{"F8", KeyPress::Scan(pc::FunctionKey(8))},
    NamedKey{"F9", KeyPress::Scan(pc::FunctionKey(9))},
    NamedKey{"F10", KeyPress::Scan(pc::FunctionKey(10))},
    NamedKey{"F11", KeyPress::Scan(pc::kF11)},
    NamedKey{"F12", KeyPress::Scan(pc::kF12)},
    NamedKey{"Esc", KeyPress::Char(pc::kEscape)},
    NamedKey{"Enter", KeyPress::Char(pc::kEnter)},
    NamedKey{"Tab", KeyPress::Char(pc::kTab)},
    NamedKey{"Backspace", KeyPress::Char(pc::kBackspace)},
};

}  // namespace xyscope::pc
