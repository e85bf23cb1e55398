// The standard descriptors 0-2 at start-up. A program started with one of
// them closed (`prog <&- >&- 2>&-`) would hand that number to the next file
// it opens - an X socket, a PNG - and then write console text into it.
#pragma once

namespace xyscope {

// Opens /dev/null onto each of fds 0, 1 and 2 that is closed. Call it first
// thing in main, before anything opens a file. Returns the closed ones as a
// bit set (bit n for fd n), so a caller can still tell that, say, standard
// output was closed. A descriptor /dev/null cannot be opened onto stays
// closed.
unsigned OpenClosedStandardFds();

}  // namespace xyscope
