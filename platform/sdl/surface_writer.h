// Writes the indexed 640x480 frame into an SDL surface of any size and pixel
// format, scaled to fit; after the first write, only what the core's change
// finder says changed.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/core/frame_changes.h"
#include "platform/core/graphics.h"
#include "platform/core/palette.h"

namespace xyscope::sdl {

// Where the frame goes in a w x h surface: at the largest whole scale that
// fits, else the largest rectangle of the frame's aspect; centred, the rest
// is black bars. Never empty.
SDL_Rect FitRect(int w, int h);

class SurfaceWriter {
 public:
  // The next Write is a full one, whatever the surface.
  void Invalidate() { valid_ = false; }

  // Writes the frame into surface, locking it when it must be locked. On a
  // surface other than the last one, of another size, or after Invalidate,
  // writes all of it, bars included, and full() becomes true; otherwise
  // writes only what changed since the last write. rects() then holds the
  // surface rectangles to show (none when nothing changed). Returns false,
  // with SDL_GetError() set, when SDL refused the surface; the next write is
  // then a full one.
  bool Write(const Screen& screen, SDL_Surface* surface);

  bool full() const { return full_; }
  const std::vector<SDL_Rect>& rects() const { return rects_; }

 private:
  bool Prepare(SDL_Surface* surface);
  SDL_Rect ToSurface(const Box& source) const;
  // Any depth and any scale, a source pixel per surface pixel looked up.
  void WriteGeneric(const Screen::Pixels& frame, const Box& source, SDL_Surface* surface);

  bool valid_ = false;
  bool full_ = false;
  const SDL_Surface* surface_ = nullptr;
  int w_ = 0;
  int h_ = 0;
  Uint32 format_ = 0;
  SDL_Rect dest_{};
  // The whole scale of dest_ on a 32-bit surface, or 0: the generic path.
  int scale_ = 0;
  NativeColours colours_{};
  std::vector<int> source_column_;
  std::vector<std::uint8_t> row_;
  std::vector<SDL_Rect> rects_;
  ChangeFinder changes_;
};

}  // namespace xyscope::sdl
