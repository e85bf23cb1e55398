// Writes the indexed 640x480 frame into an SDL surface of any size and pixel
// format, scaled to fit; after the first write, only what changed since the
// last (as the platform core's ShownFrame finds it).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/core/frame_changes.h"
#include "platform/core/graphics.h"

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
  // surface other than the last one, of another size, after Invalidate, or
  // when the frame's record is not complete, writes all of it, bars
  // included, and full() becomes true; otherwise writes only what changed
  // since the last write. rects() then holds the surface rectangles to
  // show (none when nothing changed). Returns false, with SDL_GetError()
  // set, when SDL refused the surface; the next write is then a full one.
  bool Write(const Drawn& frame, SDL_Surface* surface);

  bool full() const { return full_; }
  const std::vector<SDL_Rect>& rects() const { return rects_; }

 private:
  bool Prepare(SDL_Surface* surface);
  SDL_Rect ToSurface(const SDL_Rect& source) const;
  void WriteScaled(const std::uint8_t* frame, const SDL_Rect& source, SDL_Surface* surface, int k);
  // Each dot in its colour in frame, or (frame null) in the colour its
  // record gives.
  void WriteDots(const std::uint8_t* frame, std::span<const std::uint32_t> dots, SDL_Surface* surface);
  void FillSource(const SDL_Rect& source, std::uint8_t colour, SDL_Surface* surface);
  void WriteGeneric(const std::uint8_t* frame, const SDL_Rect& source, SDL_Surface* surface);

  bool valid_ = false;
  bool full_ = false;
  const SDL_Surface* surface_ = nullptr;
  int w_ = 0;
  int h_ = 0;
  Uint32 format_ = 0;
  SDL_Rect dest_{};
  // Whole scale of dest_ on a 32-bit surface, 0 when the generic path runs.
  int scale_ = 0;
  std::uint32_t mapped_[16] = {};
  std::vector<int> source_column_;
  std::vector<std::uint8_t> row_;
  std::vector<SDL_Rect> rects_;
  ShownFrame shown_;
};

}  // namespace xyscope::sdl
