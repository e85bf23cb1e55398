// The keyboard layer: a blocking read of one key code with the PC two-read
// protocol for keys that have no character.
#pragma once

#include <cstdint>

namespace xyscope {

// Blocks until a key is queued and returns one code; sleeps, never polls.
// A key with a character code gives that code. A key without one (cursor
// keys, Home, End, F1 ...) gives 0, and the next call gives its PC scan code.
// Ctrl+Break empties the queue, writes "^C" on the console and ends the
// process with exit code 255.
std::uint8_t ReadKey();

}  // namespace xyscope
