// The 8x8 bitmap font of the graphics layer, indexed by CP866 byte.
// Row 0 is the top; bit 7 of a row is the leftmost pixel.
#pragma once

#include <array>
#include <cstdint>

namespace xyscope {

using Glyph = std::array<std::uint8_t, 8>;

// 256 glyphs, one per CP866 byte.
extern const std::array<Glyph, 256> kFont8x8;

}  // namespace xyscope
