// The frame-to-surface writer.
//
// Why not SDL's own blitters: SDL cannot scale while it converts
// (SDL_BlitScaled from 8 to 32 bits falls back to its slow per-pixel
// blitter), so the only SDL route would be a 32-bit copy of the frame and
// then SDL_SoftStretch, which steps a fixed-point source position for every
// window pixel. The core's conversion builds each source row once at the
// window's scale and copies it to the row's other lines.
#include "platform/sdl/surface_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace xyscope::sdl {

namespace {

constexpr int kW = kScreenWidth;
constexpr int kH = kScreenHeight;

constexpr bool kLittle = std::endian::native == std::endian::little;

// One pixel of bpp bytes, in the byte order SDL uses for that depth.
void StorePixel(std::uint8_t* p, std::uint32_t v, int bpp) {
  switch (bpp) {
    case 1: *p = static_cast<std::uint8_t>(v); break;
    case 2: {
      const auto h = static_cast<std::uint16_t>(v);
      std::memcpy(p, &h, 2);
      break;
    }
    case 3:
      if constexpr (kLittle) {
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        p[2] = static_cast<std::uint8_t>(v >> 16);
      } else {
        p[0] = static_cast<std::uint8_t>(v >> 16);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        p[2] = static_cast<std::uint8_t>(v);
      }
      break;
    default: std::memcpy(p, &v, 4); break;
  }
}

}  // namespace

SDL_Rect FitRect(int w, int h) {
  int dw, dh;
  const int k = std::min(w / kW, h / kH);
  if (k >= 1) {
    dw = kW * k;
    dh = kH * k;
  } else if (static_cast<long>(w) * kH <= static_cast<long>(h) * kW) {
    dw = w;
    dh = static_cast<int>(static_cast<long>(w) * kH / kW);
  } else {
    dh = h;
    dw = static_cast<int>(static_cast<long>(h) * kW / kH);
  }
  return SDL_Rect{(w - dw) / 2, (h - dh) / 2, std::max(dw, 1), std::max(dh, 1)};
}

bool SurfaceWriter::Prepare(SDL_Surface* surface) {
  valid_ = false;
  const SDL_PixelFormat* format = surface->format;
  // SDL maps to a colour-mapped surface's own cells; a direct-colour one
  // is only shifts.
  for (std::size_t i = 0; i < colours_.size(); ++i) {
    const std::uint32_t rgb = kPalette[i];
    colours_[i] =
        SDL_MapRGB(format, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb));
  }
  dest_ = FitRect(surface->w, surface->h);
  const int k = dest_.w / kW;
  const int bpp = format->BytesPerPixel;
  scale_ = (bpp == 4 && k >= 1 && dest_.w == kW * k && dest_.h == kH * k) ? k : 0;
  if (scale_ == 0) {
    source_column_.resize(static_cast<std::size_t>(dest_.w));
    for (int x = 0; x < dest_.w; ++x) {
      source_column_[static_cast<std::size_t>(x)] = static_cast<int>(static_cast<long>(x) * kW / dest_.w);
    }
    row_.assign(static_cast<std::size_t>(dest_.w) * static_cast<std::size_t>(bpp), 0);
  }
  // The bars around the picture; the picture itself is written next.
  const int below = dest_.y + dest_.h;
  const int right = dest_.x + dest_.w;
  const SDL_Rect bars[] = {
      {0, 0, surface->w, dest_.y},
      {0, below, surface->w, surface->h - below},
      {0, dest_.y, dest_.x, dest_.h},
      {right, dest_.y, surface->w - right, dest_.h},
  };
  for (const SDL_Rect& bar : bars) {
    if (bar.w > 0 && bar.h > 0 && SDL_FillRect(surface, &bar, colours_[0]) != 0) return false;
  }
  surface_ = surface;
  w_ = surface->w;
  h_ = surface->h;
  format_ = format->format;
  return true;
}

SDL_Rect SurfaceWriter::ToSurface(const Box& b) const {
  const SDL_Rect s{b.left, b.top, b.right - b.left, b.bottom - b.top};
  // Surface column x shows source column x * kW / dest_.w, so the columns
  // showing [s.x, s.x + s.w) start at the ceiling of s.x * dest_.w / kW.
  auto up = [](long a, long size, long whole) { return static_cast<int>((a * size + whole - 1) / whole); };
  const int x0 = up(s.x, dest_.w, kW), x1 = up(s.x + s.w, dest_.w, kW);
  const int y0 = up(s.y, dest_.h, kH), y1 = up(s.y + s.h, dest_.h, kH);
  return SDL_Rect{dest_.x + x0, dest_.y + y0, x1 - x0, y1 - y0};
}

void SurfaceWriter::WriteGeneric(const Screen::Pixels& frame, const Box& source, SDL_Surface* surface) {
  const SDL_Rect d = ToSurface(source);
  const int bpp = surface->format->BytesPerPixel;
  auto* base = static_cast<std::uint8_t*>(surface->pixels);
  const std::ptrdiff_t pitch = surface->pitch;
  const std::size_t bytes = static_cast<std::size_t>(d.w) * static_cast<std::size_t>(bpp);
  int built = -1;
  for (int y = d.y; y < d.y + d.h; ++y) {
    const int sy = static_cast<int>(static_cast<long>(y - dest_.y) * kH / dest_.h);
    if (sy != built) {
      const std::uint8_t* src = &frame[static_cast<std::size_t>(sy * kW)];
      std::uint8_t* out = row_.data();
      for (int x = d.x - dest_.x; x < d.x - dest_.x + d.w; ++x, out += bpp) {
        StorePixel(out, colours_[src[source_column_[static_cast<std::size_t>(x)]] & 0x0F], bpp);
      }
      built = sy;
    }
    std::memcpy(base + y * pitch + d.x * bpp, row_.data(), bytes);
  }
}

bool SurfaceWriter::Write(const Screen& screen, SDL_Surface* surface) {
  rects_.clear();
  full_ = !valid_ || surface != surface_ || surface->w != w_ || surface->h != h_ || surface->format->format != format_;
  if (full_) {
    changes_.Invalidate();
    if (!Prepare(surface)) return false;
  }
  const std::vector<Box>& boxes = changes_.Find(screen);
  if (boxes.empty()) return true;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    valid_ = false;
    return false;
  }
  const std::size_t pitch = static_cast<std::size_t>(surface->pitch) / 4;
  auto* picture = static_cast<std::uint8_t*>(surface->pixels) + dest_.y * surface->pitch + dest_.x * 4;
  for (const Box& b : boxes) {
    if (scale_ != 0) {
      ConvertBox(screen.pixels(), b, colours_, reinterpret_cast<std::uint32_t*>(picture), pitch, scale_);
    } else {
      WriteGeneric(screen.pixels(), b, surface);
    }
    if (!full_) rects_.push_back(ToSurface(b));
  }
  if (full_) rects_.push_back(SDL_Rect{0, 0, surface->w, surface->h});
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  valid_ = true;
  return true;
}

}  // namespace xyscope::sdl
