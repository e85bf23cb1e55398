// Writes the indexed 640x480 frame into an SDL surface of any size and pixel
// format, scaled to fit, and keeps the frame it last wrote so that the next
// write touches only the rectangles that changed.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/graphics.h"

namespace xyscope::sdl {

// The changed parts of a frame: for each run of changed rows (runs a few
// rows apart are joined) one rectangle spanning the changed columns of those
// rows, widened to whole groups of eight columns. At most kMaxChangedRects;
// rectangles never overlap. Empty when the frames are equal. Both frames are
// kScreenWidth x kScreenHeight indices; the rectangles, in frame pixels,
// replace the contents of out. Only pixels inside `within` are compared: the
// caller knows the frames are equal outside it (both black, outside the
// union of their ink boxes).
inline constexpr int kMaxChangedRects = 8;
void ChangedRects(const std::uint8_t* now, const std::uint8_t* before, std::vector<SDL_Rect>& out,
                  const Box& within = Box{0, 0, kScreenWidth, kScreenHeight});

// Where the frame goes in a w x h surface: at the largest whole scale that
// fits, else the largest rectangle of the frame's aspect; centred, the rest
// is black bars. Never empty.
SDL_Rect FitRect(int w, int h);

class SurfaceWriter {
 public:
  // The next Write is a full one, whatever the surface.
  void Invalidate() { valid_ = false; }

  // Writes frame (kScreenWidth x kScreenHeight palette indices, black
  // outside the box `ink`) into surface, locking it when it must be locked. On a surface other than the
  // last one, of another size, or after Invalidate, writes all of it, bars
  // included, and full() becomes true; otherwise writes only what changed
  // since the last write. rects() then holds the surface rectangles written
  // (none when nothing changed). Returns false, with SDL_GetError() set,
  // when SDL refused the surface; the next write is then a full one.
  bool Write(const std::uint8_t* frame, const Box& ink, SDL_Surface* surface);

  bool full() const { return full_; }
  const std::vector<SDL_Rect>& rects() const { return rects_; }

 private:
  bool Prepare(SDL_Surface* surface);
  SDL_Rect ToSurface(const SDL_Rect& source) const;
  void WriteScaled(const std::uint8_t* frame, const SDL_Rect& source, SDL_Surface* surface, int k);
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
  std::vector<SDL_Rect> source_;
  std::vector<SDL_Rect> rects_;
  std::array<std::uint8_t, kScreenWidth * kScreenHeight> last_{};
  Box last_ink_{};
};

}  // namespace xyscope::sdl
