// Windows keyboard messages to PC key codes: the window's one table of key
// translation.
#pragma once

#include <optional>

#include "platform/core/backend.h"

namespace xyscope::win32 {

// What WM_KEYDOWN or WM_SYSKEYDOWN says about a key, and the modifiers held.
struct KeyDown {
  unsigned virtual_key = 0;  // wParam: VK_HOME, 'A' ...
  bool ctrl = false;         // a Ctrl key is down
  bool alt = false;          // an Alt key is down (Ctrl+Alt is AltGr)
};

// The key press for a key-down message, or nothing when the key will arrive
// as a character (WM_CHAR) instead or means nothing here. A key that gives a
// press must not be passed to TranslateMessage, so that it does not come
// again as a character. The grey keys, and the keypad while NumLock is off
// (Windows gives both the same virtual keys), give 0 and then the scan code.
// Ctrl+A..Ctrl+Z give 1..26 whatever the layout: Windows names the letter
// keys by their Latin letter in every layout. Ctrl+Pause (VK_CANCEL) is
// Ctrl+Break.
std::optional<KeyPress> TranslateKeyDown(const KeyDown& key);

// Whether Ctrl can change what TranslateKeyDown gives for the key (the
// letters, F4, Enter); for every other key Ctrl's state need not be asked.
bool CtrlMatters(unsigned virtual_key);

// The key press for one UTF-16 unit of WM_CHAR: its CP866 code, or nothing
// for a character the code page lacks and for control characters, which the
// key-down table gives where they mean something.
std::optional<KeyPress> TranslateChar(wchar_t unit);

}  // namespace xyscope::win32
