// Writes a screen as an indexed 16-colour PNG, safely: the file appears
// whole under its name or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xyscope {

// Writes pixels (palette indices, width x height) scaled by scale to path,
// through a temporary file beside it that is renamed into place. Returns an
// empty string, or one line saying what went wrong.
std::string WritePng(const std::string& path, const std::vector<std::uint8_t>& pixels, int width, int height,
                     int scale);

}  // namespace xyscope
