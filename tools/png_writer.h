// Writes a screen as an indexed 16-colour PNG, without harm to what sits at
// the path: a file appears whole under its name or not at all, and a device
// or pipe is written to, never replaced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xyscope {

// Writes pixels (palette indices, width x height) scaled by scale to path.
// - A regular file, or a path where nothing is yet: through a temporary
//   file beside it, flushed to disk and renamed into place, so a failed
//   write leaves the old file (or nothing) there. A symbolic link is
//   followed, and the file it names is the one replaced; the link stays.
//   The new file keeps an old file's permissions, else gets what the umask
//   allows.
// - "-" is standard output. It, and anything else that is not a regular
//   file (a FIFO, a character device, /dev/stdout), is written straight,
//   with no temporary file. So is a new file under /dev.
// Refused, leaving everything as it was: a file the user may not write, a
// block device, and a terminal.
// Returns an empty string, or one line giving the cause ("Permission
// denied", "File too large"); the caller names the path.
std::string WritePng(const std::string& path, const std::vector<std::uint8_t>& pixels, int width, int height,
                     int scale);

// True when path is where standard output goes ("-", /dev/stdout, or the
// same file by another name).
bool IsStandardOutput(const std::string& path);

}  // namespace xyscope
