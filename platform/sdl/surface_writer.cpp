// The frame-to-surface writer: change detection and the scaling loops.
//
// Why not SDL's own blitters: the frame as an 8-bit palette surface blitted
// with SDL_BlitSurface (Blit1to4, a table lookup per pixel) costs about as
// much per source pixel as the loop below at scale 1, and SDL cannot scale
// while it converts: SDL_BlitScaled from 8 to 32 bits falls back to its slow
// per-pixel blitter, so the only SDL route is a 32-bit copy of the frame
// followed by SDL_SoftStretch, which steps a fixed-point source position for
// every window pixel. At scale 2 that alone is several instructions per
// window pixel, far more than the whole-surface SDL_FillRect (under half an
// instruction per pixel) that a present must not exceed. Building each
// source row once at the window's scale and copying it to the other rows
// costs a table lookup per source pixel plus a memcpy per extra row.
#include "platform/sdl/surface_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace xyscope::sdl {

namespace {

constexpr int kW = kScreenWidth;
constexpr int kH = kScreenHeight;

constexpr bool kLittle = std::endian::native == std::endian::little;

static_assert(kW % 8 == 0, "rows are written eight pixels at a time");

// Eight source pixels, `word` being their bytes, at whole scale K into a
// 32-bit surface row. Most of a frame is black and the rest sparse dots, so
// the group is filled black with plain stores (which the compiler makes
// vector stores) and only its other bytes are looked up.
template <int K>
[[gnu::always_inline]] inline void ExpandGroup(std::uint64_t word, const std::uint8_t* src, const std::uint32_t* table,
                                               std::uint32_t* out) {
  const std::uint32_t black = table[0];  // a copy: out might alias table
  for (int j = 0; j < 8 * K; ++j) out[j] = black;
  while (word != 0) {
    // Byte j of the word is src[j], whatever the byte order.
    const int j = (kLittle ? std::countr_zero(word) : std::countl_zero(word)) / 8;
    const std::uint32_t v = table[src[j] & 0x0F];
    for (int c = 0; c < K; ++c) out[j * K + c] = v;
    word &= ~(std::uint64_t{0xFF} << (kLittle ? 8 * j : 56 - 8 * j));
  }
}

// One source row of n pixels (a multiple of 8) at whole scale K into a
// 32-bit surface row.
template <int K>
void ExpandRow(const std::uint8_t* src, int n, const std::uint32_t* table, std::uint32_t* out) {
  for (int i = 0; i < n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, src + i, 8);
    ExpandGroup<K>(word, src + i, table, out + i * K);
  }
}

void ExpandRowAnyScale(const std::uint8_t* src, int n, int k, const std::uint32_t* table, std::uint32_t* out) {
  for (int i = 0; i < n; ++i, out += k) std::fill(out, out + k, table[src[i] & 0x0F]);
}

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
  for (std::size_t i = 0; i < 16; ++i) {
    const std::uint32_t rgb = kPalette[i];
    mapped_[i] =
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
    if (bar.w > 0 && bar.h > 0 && SDL_FillRect(surface, &bar, mapped_[0]) != 0) return false;
  }
  surface_ = surface;
  w_ = surface->w;
  h_ = surface->h;
  format_ = format->format;
  return true;
}

SDL_Rect SurfaceWriter::ToSurface(const SDL_Rect& s) const {
  // Surface column x shows source column x * kW / dest_.w, so the columns
  // showing [s.x, s.x + s.w) start at the ceiling of s.x * dest_.w / kW.
  auto up = [](long a, long size, long whole) { return static_cast<int>((a * size + whole - 1) / whole); };
  const int x0 = up(s.x, dest_.w, kW), x1 = up(s.x + s.w, dest_.w, kW);
  const int y0 = up(s.y, dest_.h, kH), y1 = up(s.y + s.h, dest_.h, kH);
  return SDL_Rect{dest_.x + x0, dest_.y + y0, x1 - x0, y1 - y0};
}

void SurfaceWriter::WriteScaled(const std::uint8_t* frame, const SDL_Rect& s, SDL_Surface* surface, int k) {
  auto* base = static_cast<std::uint8_t*>(surface->pixels);
  const std::ptrdiff_t pitch = surface->pitch;
  const std::size_t bytes = static_cast<std::size_t>(s.w) * static_cast<std::size_t>(k) * 4;
  for (int sy = s.y; sy < s.y + s.h; ++sy) {
    std::uint8_t* first = base + (dest_.y + sy * k) * pitch + (dest_.x + s.x * k) * 4;
    auto* out = reinterpret_cast<std::uint32_t*>(first);
    const std::uint8_t* src = frame + sy * kW + s.x;
    if (s.w % 8 != 0) {
      ExpandRowAnyScale(src, s.w, k, mapped_, out);
    } else {
      switch (k) {
        case 1: ExpandRow<1>(src, s.w, mapped_, out); break;
        case 2: ExpandRow<2>(src, s.w, mapped_, out); break;
        case 3: ExpandRow<3>(src, s.w, mapped_, out); break;
        case 4: ExpandRow<4>(src, s.w, mapped_, out); break;
        default: ExpandRowAnyScale(src, s.w, k, mapped_, out); break;
      }
    }
    for (int j = 1; j < k; ++j) std::memcpy(first + j * pitch, first, bytes);
  }
}

void SurfaceWriter::WriteGeneric(const std::uint8_t* frame, const SDL_Rect& s, SDL_Surface* surface) {
  const SDL_Rect d = ToSurface(s);
  const int bpp = surface->format->BytesPerPixel;
  auto* base = static_cast<std::uint8_t*>(surface->pixels);
  const std::ptrdiff_t pitch = surface->pitch;
  const std::size_t bytes = static_cast<std::size_t>(d.w) * static_cast<std::size_t>(bpp);
  int built = -1;
  for (int y = d.y; y < d.y + d.h; ++y) {
    const int sy = static_cast<int>(static_cast<long>(y - dest_.y) * kH / dest_.h);
    if (sy != built) {
      const std::uint8_t* src = frame + sy * kW;
      std::uint8_t* out = row_.data();
      for (int x = d.x - dest_.x; x < d.x - dest_.x + d.w; ++x, out += bpp) {
        StorePixel(out, mapped_[src[source_column_[static_cast<std::size_t>(x)]] & 0x0F], bpp);
      }
      built = sy;
    }
    std::memcpy(base + y * pitch + d.x * bpp, row_.data(), bytes);
  }
}

namespace {

// Each dot at whole scale K into a 32-bit surface whose frame starts at base,
// in the colour colour(dot) gives.
template <int K, typename Colour>
void ScaledDotsIn(Colour colour, std::span<const std::uint32_t> dots, const std::uint32_t* table, std::uint8_t* base,
                  std::ptrdiff_t pitch) {
  if (K == 1 && pitch == std::ptrdiff_t{kW} * 4) {
    // Rows follow each other as in the frame: a dot's place is its offset.
    // Four at a time, as the loop's own count and test would otherwise be
    // a third of the work.
    const auto one = [&](std::uint32_t d) { std::memcpy(base + 4 * DotIndex(d), &table[colour(d)], 4); };
    std::size_t i = 0;
    for (; i + 4 <= dots.size(); i += 4) {
      one(dots[i]);
      one(dots[i + 1]);
      one(dots[i + 2]);
      one(dots[i + 3]);
    }
    for (; i < dots.size(); ++i) one(dots[i]);
    return;
  }
  for (const std::uint32_t d : dots) {
    const std::uint32_t v = table[colour(d)];
    std::uint8_t* row = base + static_cast<std::ptrdiff_t>(DotY(d) * K) * pitch + DotX(d) * K * 4;
    for (int r = 0; r < K; ++r, row += pitch) {
      for (int c = 0; c < K; ++c) std::memcpy(row + 4 * c, &v, 4);
    }
  }
}

// The same, each dot in its colour in frame, or (frame null) in the one its
// record gives.
template <int K>
void ScaledDots(const std::uint8_t* frame, std::span<const std::uint32_t> dots, const std::uint32_t* table,
                std::uint8_t* base, std::ptrdiff_t pitch) {
  if (frame == nullptr) {
    ScaledDotsIn<K>([](std::uint32_t d) { return DotColour(d); }, dots, table, base, pitch);
  } else {
    ScaledDotsIn<K>([frame](std::uint32_t d) { return frame[DotIndex(d)] & 0x0F; }, dots, table, base, pitch);
  }
}

}  // namespace

void SurfaceWriter::FillSource(const SDL_Rect& source, std::uint8_t colour, SDL_Surface* surface) {
  const SDL_Rect d = ToSurface(source);
  const int bpp = surface->format->BytesPerPixel;
  auto* base = static_cast<std::uint8_t*>(surface->pixels);
  for (int y = d.y; y < d.y + d.h; ++y) {
    for (int x = d.x; x < d.x + d.w; ++x) StorePixel(base + y * surface->pitch + x * bpp, mapped_[colour & 0x0F], bpp);
  }
}

void SurfaceWriter::WriteDots(const std::uint8_t* frame, std::span<const std::uint32_t> dots, SDL_Surface* surface) {
  auto* base = static_cast<std::uint8_t*>(surface->pixels) + dest_.y * surface->pitch + dest_.x * 4;
  switch (scale_) {
    case 1: return ScaledDots<1>(frame, dots, mapped_, base, surface->pitch);
    case 2: return ScaledDots<2>(frame, dots, mapped_, base, surface->pitch);
    case 3: return ScaledDots<3>(frame, dots, mapped_, base, surface->pitch);
    case 4: return ScaledDots<4>(frame, dots, mapped_, base, surface->pitch);
    default:
      for (const std::uint32_t d : dots) {
        const SDL_Rect one{DotX(d), DotY(d), 1, 1};
        if (frame == nullptr) {
          FillSource(one, DotColour(d), surface);
        } else if (scale_ != 0) {
          WriteScaled(frame, one, surface, scale_);
        } else {
          WriteGeneric(frame, one, surface);
        }
      }
  }
}

bool SurfaceWriter::Write(const Drawn& frame, SDL_Surface* surface) {
  rects_.clear();
  full_ = !valid_ || surface != surface_ || surface->w != w_ || surface->h != h_ || surface->format->format != format_;
  if (full_) shown_.Invalidate();
  full_ = !shown_.Take(frame);
  if (full_ && !Prepare(surface)) {
    shown_.Invalidate();
    return false;
  }
  if (!full_ && shown_.spans().empty() && shown_.before_dots().empty() && shown_.after_dots().empty()) return true;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    valid_ = false;
    return false;
  }
  if (full_) {
    const SDL_Rect all{0, 0, kW, kH};
    if (scale_ != 0) {
      WriteScaled(frame.pixels, all, surface, scale_);
    } else {
      WriteGeneric(frame.pixels, all, surface);
    }
    WriteDots(nullptr, frame.dots_over(), surface);
    rects_.push_back(SDL_Rect{0, 0, surface->w, surface->h});
  } else {
    for (const Span& s : shown_.spans()) {
      const SDL_Rect r{s.x, s.y, s.w, 1};
      if (scale_ != 0) {
        WriteScaled(frame.pixels, r, surface, scale_);
      } else {
        WriteGeneric(frame.pixels, r, surface);
      }
    }
    // The dots not in the frame's pixels come last, over the rest.
    const ListedDots dots = ListedDotsOf(shown_, frame);
    WriteDots(frame.pixels, dots.before, surface);
    WriteDots(frame.pixels, dots.in_pixels, surface);
    WriteDots(nullptr, dots.over, surface);
    for (const Box& b : shown_.boxes())
      rects_.push_back(ToSurface(SDL_Rect{b.left, b.top, b.right - b.left, b.bottom - b.top}));
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  valid_ = true;
  return true;
}

}  // namespace xyscope::sdl
