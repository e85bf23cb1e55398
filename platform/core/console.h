// The text console: whole lines written after the graphics screen is closed.
#pragma once

#include <string_view>

namespace xyscope {

// Writes CP866 text and a line break on the user's terminal.
void WriteLine(std::string_view cp866);

// Ends the process with the given exit code.
[[noreturn]] void Halt(int code);

}  // namespace xyscope
