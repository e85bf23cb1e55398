// KeyboardEvent fields to PC key codes: the page's one table of key
// translation. Plain C++, so the table is tested on the desktop too.
#pragma once

#include <optional>
#include <string_view>

#include "platform/core/backend.h"

namespace xyscope::web {

// The fields of a keydown event the translation looks at.
struct KeyEvent {
  std::string_view code;  // KeyboardEvent.code: the key's place ("ArrowUp", "Numpad8", "KeyA")
  std::string_view key;   // KeyboardEvent.key, UTF-8: the character typed, or a name ("ArrowUp")
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

// What a keydown means to the program, and whether the browser must not
// act on it too.
struct Translation {
  std::optional<KeyPress> press;  // nothing: the program does not see the key
  bool prevent_default = false;
};

// Translates one keydown. Keys without text give 0 and then the PC scan code;
// the keypad does so while NumLock is off (its key is then a name, not a
// digit). Printable characters give their CP866 code; characters the code
// page lacks give nothing. Ctrl+A..Ctrl+Z give 1..26. Ctrl+Pause is
// Ctrl+Break. The browser keeps what a page user relies on: Tab moves the
// focus, Meta and Alt combinations and Ctrl shortcuts still work, and the
// function keys keep their browser meaning while also reaching the program.
Translation TranslateKeyDown(const KeyEvent& event);

}  // namespace xyscope::web
