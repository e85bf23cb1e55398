// The PC key codes the keyboard delivers: the character codes of the keys
// that have one without text, and the scan codes that follow a 0 for the
// keys that have none. Every key table (the window's, the page's, the
// renderer's key names) speaks in these.
#pragma once

#include <cstdint>

namespace xyscope::pc {

// Character codes.
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEscape = 27;

// Scan codes of the extended keys.
inline constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t kF10 = 68;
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

}  // namespace xyscope::pc
