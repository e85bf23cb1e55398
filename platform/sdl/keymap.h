// SDL key events to PC key codes: the one table of key translation.
#pragma once

#include <SDL.h>

#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/backend.h"

namespace xyscope::sdl {

// The key press for a key-down event, or nothing when the key will arrive as
// text instead (letters, digits, punctuation) or means nothing here.
// Ctrl+Pause is Ctrl+Break.
std::optional<KeyPress> TranslateKeyDown(SDL_Scancode scancode, SDL_Keycode sym, std::uint16_t mod);

// Appends one key press per character of a text-input event, in CP866.
// Characters the code page lacks are dropped.
void TranslateText(std::string_view utf8, std::vector<KeyPress>& out);

}  // namespace xyscope::sdl
